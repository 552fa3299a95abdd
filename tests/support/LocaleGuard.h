#pragma once

#include <QLocale>

namespace vc::test {

// Makes a locale the default (the "current culture") for the life of the object.
class LocaleGuard {
 public:
  explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
  ~LocaleGuard() { QLocale::setDefault(saved_); }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

 private:
  QLocale saved_;
};

}  // namespace vc::test
