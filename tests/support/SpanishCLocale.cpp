#include "support/SpanishCLocale.h"

#include <QFile>
#include <QProcess>
#include <clocale>

namespace vc::test {

namespace {

constexpr const char* kName = "es_ES.UTF-8";

}  // namespace

SpanishCLocale::SpanishCLocale()
    : previous_locale_(std::setlocale(LC_ALL, nullptr)),
      previous_locpath_(qgetenv("LOCPATH")),
      had_locpath_(qEnvironmentVariableIsSet("LOCPATH")) {
  const QString target = dir_.filePath(QString::fromLatin1(kName));
  QProcess localedef;
  localedef.setProcessChannelMode(QProcess::MergedChannels);
  localedef.start(QStringLiteral("localedef"),
                  {QStringLiteral("-i"), QStringLiteral("es_ES"), QStringLiteral("-f"),
                   QStringLiteral("UTF-8"), target});
  // localedef also ends with status 1 for warnings; what counts is the data it wrote.
  if (!localedef.waitForFinished(120000) ||
      !QFile::exists(target + QStringLiteral("/LC_NUMERIC"))) {
    error_ = "localedef could not build " + std::string(kName) +
             " (is the Debian package \"locales\" installed? scripts/install-deps.sh installs "
             "it): " +
             localedef.readAll().toStdString() + localedef.errorString().toStdString();
    return;
  }
  qputenv("LOCPATH", dir_.path().toLocal8Bit());
  if (std::setlocale(LC_ALL, kName) == nullptr) {
    error_ =
        "setlocale refused the " + std::string(kName) + " built in " + dir_.path().toStdString();
  }
}

SpanishCLocale::~SpanishCLocale() {
  std::setlocale(LC_ALL, previous_locale_.c_str());
  if (had_locpath_) {
    qputenv("LOCPATH", previous_locpath_);
  } else {
    qunsetenv("LOCPATH");
  }
}

}  // namespace vc::test
