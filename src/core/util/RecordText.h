#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::core {

// Builds the text form of a value record: "Name { A = 1, B = x }".
class RecordText {
 public:
  explicit RecordText(std::string_view name) : text_(name) { text_ += " { "; }
  RecordText& Field(std::string_view name, double value) {
    return Raw(name, NumberFormat::General(value));
  }
  RecordText& Field(std::string_view name, const std::optional<double>& value) {
    return Raw(name, value ? NumberFormat::General(*value) : std::string());
  }
  // A number in the user's current locale, for records whose text form shows it so.
  RecordText& LocalField(std::string_view name, double value) {
    return Raw(name, LocaleNumber::General(value));
  }
  RecordText& Field(std::string_view name, int value) { return Raw(name, std::to_string(value)); }
  RecordText& Field(std::string_view name, bool value) {
    return Raw(name, value ? "True" : "False");
  }
  RecordText& Field(std::string_view name, std::string_view value) { return Raw(name, value); }
  RecordText& Field(std::string_view name, const std::string& value) { return Raw(name, value); }
  // A null text shows as nothing, as the record text forms print null.
  RecordText& Field(std::string_view name, const std::optional<std::string>& value) {
    return Raw(name, value ? std::string_view(*value) : std::string_view());
  }
  RecordText& Field(std::string_view name, const char* value) {
    return Raw(name, std::string_view(value));
  }
  RecordText& Raw(std::string_view name, std::string_view value) {
    if (!first_) text_ += ", ";
    first_ = false;
    text_ += name;
    text_ += " = ";
    text_ += value;
    return *this;
  }
  std::string Str() const { return text_ + (first_ ? "}" : " }"); }

 private:
  std::string text_;
  bool first_ = true;
};

}  // namespace vc::core
