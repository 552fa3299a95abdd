#pragma once

#include <QLocale>
#include <string>

namespace vc::core {

// The separators a locale writes in its short dates ("/" in Spain, "." in Germany) and times
// (":"), which stand for the "/" and ":" of custom date and time patterns.
std::string DateSeparator(const QLocale& locale);
std::string TimeSeparator(const QLocale& locale);

}  // namespace vc::core
