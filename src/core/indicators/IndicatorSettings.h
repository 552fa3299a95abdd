#pragma once

#include <memory>
#include <typeinfo>
#include <utility>

namespace vc::core {

// The settings record of one indicator instance, whatever its type: immutable, shared by every
// copy, and compared by the record type's own operator== (a new value equal to the old one is
// the same settings). Empty when absent.
class IndicatorSettings {
 public:
  IndicatorSettings() = default;

  template <typename T>
  static IndicatorSettings Of(T value) {
    IndicatorSettings settings;
    settings.value_ = std::make_shared<const T>(std::move(value));
    settings.type_ = &typeid(T);
    settings.equals_ = [](const void* a, const void* b) {
      return *static_cast<const T*>(a) == *static_cast<const T*>(b);
    };
    return settings;
  }

  bool HasValue() const { return value_ != nullptr; }
  // The record when it is a T, else nullptr.
  template <typename T>
  const T* As() const {
    return type_ && *type_ == typeid(T) ? static_cast<const T*>(value_.get()) : nullptr;
  }

  bool operator==(const IndicatorSettings& other) const {
    if (value_ == other.value_) return true;
    if (!value_ || !other.value_ || *type_ != *other.type_) return false;
    return equals_(value_.get(), other.value_.get());
  }

 private:
  std::shared_ptr<const void> value_;
  const std::type_info* type_ = nullptr;
  bool (*equals_)(const void*, const void*) = nullptr;
};

}  // namespace vc::core
