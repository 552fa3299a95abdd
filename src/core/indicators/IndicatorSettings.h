#pragma once

#include <memory>
#include <string>
#include <utility>

#include "core/util/FieldTable.h"

namespace vc::core {

// The settings record of one indicator instance, whatever its type: immutable, shared by every
// copy, typed by its record type's field table and compared through it (a new value equal to the
// old one is the same settings). Empty when absent.
class IndicatorSettings {
 public:
  IndicatorSettings() = default;

  template <TabledRecord T>
  static IndicatorSettings Of(T value) {
    return IndicatorSettings(&T::Table(), std::make_shared<const T>(std::move(value)));
  }

  bool HasValue() const { return value_ != nullptr; }
  // The field table of the record's type; null when absent.
  const RecordTable* Type() const { return type_; }

  // The record when it is a T, else nullptr.
  template <TabledRecord T>
  const T* As() const {
    return type_ == &T::Table() ? static_cast<const T*>(value_.get()) : nullptr;
  }

  // Records of one type compare by value; absent settings equal only absent settings.
  bool operator==(const IndicatorSettings& other) const;

 private:
  friend class IndicatorSettingsJson;
  friend class SettingsDraft;
  friend class SettingProperty;
  friend std::string ToString(const IndicatorSettings& settings);

  IndicatorSettings(const RecordTable* type, std::shared_ptr<const void> value)
      : type_(type), value_(std::move(value)) {}

  const RecordTable* type_ = nullptr;
  std::shared_ptr<const void> value_;
};

// The record's text form; empty when absent, as a null record prints.
std::string ToString(const IndicatorSettings& settings);

}  // namespace vc::core
