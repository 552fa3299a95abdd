#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/indicators/IndicatorSettings.h"
#include "core/util/FieldTable.h"
#include "core/util/SettingAttribute.h"

namespace vc::core {

class SettingsDraft;

// One property of a settings type: its name, the kind of its value, reading the value from a
// record and setting it on a record being built.
class SettingProperty {
 public:
  SettingProperty(const RecordTable& type, size_t index) : type_(&type), index_(index) {}

  std::string_view Name() const { return type_->MemberName(index_); }
  MemberKind Kind() const { return type_->MemberKindAt(index_); }
  // Throws InvalidCastError for settings that are absent or of another type.
  MemberValue Read(const IndicatorSettings& settings) const;
  // Throws InvalidCastError for a draft of another type, InvalidOperationError for a value of
  // another kind.
  void Write(SettingsDraft& draft, const MemberValue& value) const;

  bool operator==(const SettingProperty&) const = default;

 private:
  const RecordTable* type_;
  size_t index_;
};

// A settings record under construction: a copy of some settings whose properties are then set
// one by one, frozen by Build into new settings. Properties never set keep their values.
class SettingsDraft {
 public:
  // Throws InvalidOperationError for absent settings.
  explicit SettingsDraft(const IndicatorSettings& start);

  const RecordTable& Type() const { return *type_; }
  // New settings holding the draft's values; the draft may still be changed afterwards.
  IndicatorSettings Build() const;

 private:
  friend class SettingProperty;

  const RecordTable* type_;
  std::shared_ptr<void> record_;
};

// A described property of a settings type with its description.
struct SettingField {
  SettingProperty Property;
  SettingAttribute Info;

  bool operator==(const SettingField&) const = default;
};

std::string ToString(const SettingField& field);

class SettingsReflection {
 public:
  // The properties of the settings type that carry a description, in declaration order.
  static std::vector<SettingField> FieldsOf(const RecordTable& type);
};

}  // namespace vc::core
