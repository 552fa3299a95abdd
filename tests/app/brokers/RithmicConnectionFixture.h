#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "core/settings/Connection.h"
#include "core/util/AppLog.h"
#include "core/util/DataFolder.h"
#include "rithmic/transport/RithmicCertificates.h"
#include "support/FutureWait.h"
#include "support/LogFileReader.h"
#include "support/Polling.h"
#include "support/TempDataFolder.h"
#include "support/rithmic/DemoRithmicProfile.h"
#include "support/rithmic/FakeRithmic.h"

namespace vc::app::test {

using vc::test::FailureOf;
using vc::test::FakeRithmic;
using vc::test::FakeRithmicReceived;
using vc::test::FakeTradingUser;
using vc::test::WaitFinished;

inline constexpr int kTickerPlant = 1;
inline constexpr int kOrderPlant = 2;
inline constexpr int kHistoryPlant = 3;
inline constexpr int kPnlPlant = 4;

// The connection connects as the program does, so the fake's CA reaches it the program's way:
// as the certificate bundle of the data folder, read once per run.
inline void TrustTheFakeGateway() {
  static vc::test::TempDataFolder data_folder;
  static const bool trusted = [] {
    QDir().mkpath(QString::fromStdString(core::DataFolder()));
    return QFile::copy(
               QString::fromStdString(FakeRithmic::TestCaPath()),
               QString::fromStdString(core::DataFile(rithmic::RithmicCertificates::kBundleName))) &&
           !rithmic::RithmicCertificates::Roots().isEmpty();
  }();
  ASSERT_TRUE(trusted);
}

// A fake gateway serving one trading user, the run log in a temporary folder, and one
// connection whose Changed events are counted.
class RithmicConnectionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TrustTheFakeGateway(); }

  RithmicConnectionTest() {
    log_ = core::AppLog::Configure(logs_.filePath("logs").toStdString());
    fake_.ServeTradingUser(FakeTradingUser{});
    QObject::connect(connection_.get(), &RithmicConnection::Changed, [this] { ++changes_; });
  }

  ~RithmicConnectionTest() override {
    connection_.reset();
    core::AppLog::Shutdown();
  }

  core::Connection Profile() const { return vc::test::DemoRithmicProfile(fake_); }

  // What the connect answered; "(sin terminar)" when it did not end in time.
  std::optional<std::string> Connect(const core::Connection& profile) {
    QFuture<std::optional<std::string>> connected = connection_->ConnectAsync(profile);
    if (!WaitFinished(connected)) return "(sin terminar)";
    return connected.result();
  }

  // The recent messages without their times.
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const std::string& message : connection_->RecentMessages()) {
      texts.push_back(message.substr(10));
    }
    return texts;
  }

  int LogLinesWith(const std::string& text) const {
    return vc::test::CountLinesWith(vc::test::ReadLogLines(log_), text);
  }

  QTemporaryDir logs_;
  std::string log_;
  FakeRithmic fake_;
  std::unique_ptr<RithmicConnection> connection_ = std::make_unique<RithmicConnection>();
  std::atomic<int> changes_ = 0;
};

}  // namespace vc::app::test
