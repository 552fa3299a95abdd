/*
 * Runs each keyring read or write as an asynchronous QtKeychain job and hands its outcome to the
 * caller's callback as a KeyringAnswer. Both methods build the job with the same settings, connect
 * its finished signal and only then start it.
 */
#include "VelmorinCharts.App/connections/SystemKeyring.h"

#include <qt6keychain/keychain.h>

#include <utility>

namespace vc::app {

namespace {

const QString kService = QStringLiteral("VelmorinCharts");

KeyringAnswer AnswerOf(const QKeychain::Job& job, QString secret) {
  switch (job.error()) {
    case QKeychain::NoError:
      return {.Status = KeyringStatus::Ok, .Secret = std::move(secret)};
    case QKeychain::EntryNotFound:
      return {.Status = KeyringStatus::NotFound};
    // Any other error, such as a denied access or a missing backend, must not pass for NotFound,
    // the status on which FetchSealingKey makes a new key.
    default:
      return {.Status = KeyringStatus::Failed, .Error = job.errorString()};
  }
}

// An unfinished job is never deleted: a keyring backend may still call back into it. It deletes
// itself once it has finished.
template <class JobType>
JobType* NewJob(const QString& key) {
  auto* job = new JobType(kService);
  job->setAutoDelete(true);
  job->setInsecureFallback(false);
  job->setKey(key);
  return job;
}

}  // namespace

void SystemKeyring::Read(const QString& key, QObject* context, Done done) {
  auto* job = NewJob<QKeychain::ReadPasswordJob>(key);
  // With context as the receiver, destroying it drops the callback, while the job itself runs on
  // to its end.
  QObject::connect(job, &QKeychain::Job::finished, context,
                   [done = std::move(done)](QKeychain::Job* finished) {
                     auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
                     done(AnswerOf(*read, read->textData()));
                   });
  job->start();
}

void SystemKeyring::Write(const QString& key, const QString& secret, QObject* context, Done done) {
  auto* job = NewJob<QKeychain::WritePasswordJob>(key);
  job->setTextData(secret);
  QObject::connect(
      job, &QKeychain::Job::finished, context,
      [done = std::move(done)](QKeychain::Job* finished) { done(AnswerOf(*finished, {})); });
  job->start();
}

}  // namespace vc::app
