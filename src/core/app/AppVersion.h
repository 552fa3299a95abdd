#pragma once

#include <QDate>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

// The version and build date the about box, the splash and the update check show, as stamped
// into the program when it was built.
class AppVersion {
 public:
  // "1.17.1" for a build stamped "1.17.1+abc1234".
  static const std::string& Current();
  // None when the build carries no date.
  static std::optional<QDate> BuildDate();

  // The shown version of a build: the informational version up to its first "+" (what follows
  // is the source revision); without one, the numeric version's major, minor and build numbers;
  // without either, "?".
  static std::string CurrentFrom(std::optional<std::string_view> informational,
                                 std::optional<std::string_view> numeric);
  // A date written exactly as "yyyy-MM-dd"; none for anything else.
  static std::optional<QDate> BuildDateFrom(std::optional<std::string_view> text);
};

}  // namespace vc::core
