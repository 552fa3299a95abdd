#pragma once

#include <QByteArray>
#include <QTemporaryDir>
#include <string>

namespace vc::test {

// Switches the C library's locale to es_ES.UTF-8 (a comma as decimal point) for the life of the
// object, and back afterwards. The locale data is built into a temporary folder with localedef
// and found through LOCPATH, so the test does not depend on the locales the machine has
// generated; only the definitions of the "locales" package must be installed.
class SpanishCLocale {
 public:
  SpanishCLocale();
  ~SpanishCLocale();
  SpanishCLocale(const SpanishCLocale&) = delete;
  SpanishCLocale& operator=(const SpanishCLocale&) = delete;

  bool Active() const { return error_.empty(); }
  // Why the locale could not be switched; empty when it was.
  const std::string& Error() const { return error_; }

 private:
  QTemporaryDir dir_;
  std::string previous_locale_;
  QByteArray previous_locpath_;
  bool had_locpath_ = false;
  std::string error_;
};

}  // namespace vc::test
