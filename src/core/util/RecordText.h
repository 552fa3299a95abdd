#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::core {

namespace record_text_detail {
template <class V>
struct Optional : std::false_type {};
template <class V>
struct Optional<std::optional<V>> : std::true_type {};
template <class V>
struct List : std::false_type {};
template <class V>
struct List<std::vector<V>> : std::true_type {};
}  // namespace record_text_detail

// Whether a value has a text inside a record text form: the scalar kinds, an optional or a list
// of such values, or a record with its own ToString.
template <class V>
constexpr bool HasRecordText() {
  if constexpr (std::is_same_v<V, bool> || std::is_same_v<V, int32_t> ||
                std::is_same_v<V, double> || std::is_same_v<V, float> ||
                std::is_same_v<V, std::string>) {
    return true;
  } else if constexpr (record_text_detail::Optional<V>::value ||
                       record_text_detail::List<V>::value) {
    return HasRecordText<typename V::value_type>();
  } else {
    return requires(const V& value) {
      { ToString(value) } -> std::convertible_to<std::string>;
    };
  }
}

// The text of one value in a record text form: numbers in their shortest invariant form (a float
// as the float reads), True or False, a text as it is, a null value as nothing, a list as
// "[a, b]" and a nested record by its own text form.
template <class V>
requires(HasRecordText<V>()) std::string RecordValueText(const V& value) {
  if constexpr (std::is_same_v<V, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_same_v<V, int32_t>) {
    return std::to_string(value);
  } else if constexpr (std::is_same_v<V, double>) {
    return NumberFormat::General(value);
  } else if constexpr (std::is_same_v<V, float>) {
    return NumberFormat::General(FloatToDecimalDouble(value));
  } else if constexpr (std::is_same_v<V, std::string>) {
    return value;
  } else if constexpr (record_text_detail::Optional<V>::value) {
    return value ? RecordValueText(*value) : std::string();
  } else if constexpr (record_text_detail::List<V>::value) {
    std::string text = "[";
    for (const auto& item : value) {
      if (text.size() > 1) text += ", ";
      text += RecordValueText(item);
    }
    return text + "]";
  } else {
    return ToString(value);
  }
}

// Builds the text form of a value record: "Name { A = 1, B = x }".
class RecordText {
 public:
  explicit RecordText(std::string_view name) : text_(name) { text_ += " { "; }
  RecordText& Field(std::string_view name, double value) {
    return Raw(name, RecordValueText(value));
  }
  RecordText& Field(std::string_view name, float value) {
    return Raw(name, RecordValueText(value));
  }
  RecordText& Field(std::string_view name, const std::optional<double>& value) {
    return Raw(name, RecordValueText(value));
  }
  // A number in the user's current locale, for records whose text form shows it so.
  RecordText& LocalField(std::string_view name, double value) {
    return Raw(name, LocaleNumber::General(value));
  }
  RecordText& Field(std::string_view name, int value) { return Raw(name, RecordValueText(value)); }
  RecordText& Field(std::string_view name, bool value) { return Raw(name, RecordValueText(value)); }
  RecordText& Field(std::string_view name, std::string_view value) { return Raw(name, value); }
  RecordText& Field(std::string_view name, const std::string& value) { return Raw(name, value); }
  // A null text shows as nothing, as the record text forms print null.
  RecordText& Field(std::string_view name, const std::optional<std::string>& value) {
    return Raw(name, RecordValueText(value));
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
