/*
 * Reads and edits settings records without knowing their C++ type, through the record table that
 * describes them. FieldsOf lists the described properties, a SettingsDraft copies a record,
 * SettingProperty::Write changes that copy and Build turns it into new settings.
 */
#include "core/indicators/SettingsReflection.h"

#include "core/util/Errors.h"
#include "core/util/RecordText.h"

namespace vc::core {
namespace {

[[noreturn]] void RefuseType(const RecordTable* given, const RecordTable& wanted) {
  throw InvalidCastError("Los ajustes " + (given ? std::string(given->Name()) : "ausentes") +
                         " no son " + std::string(wanted.Name()));
}

}  // namespace

MemberValue SettingProperty::Read(const IndicatorSettings& settings) const {
  // Types are matched by the address of their table. This check must come before the access,
  // because the record is passed on as an untyped pointer. Absent settings have a null type and
  // are refused here as well.
  if (settings.type_ != type_) RefuseType(settings.type_, *type_);
  return type_->ErasedGet(settings.value_.get(), index_);
}

void SettingProperty::Write(SettingsDraft& draft, const MemberValue& value) const {
  if (draft.type_ != type_) RefuseType(draft.type_, *type_);
  type_->ErasedSet(draft.record_.get(), index_, value);
}

SettingsDraft::SettingsDraft(const IndicatorSettings& start) : type_(start.type_) {
  if (!type_) throw InvalidOperationError("No hay ajustes que editar");
  record_ = type_->ErasedCopy(start.value_.get());
}

IndicatorSettings SettingsDraft::Build() const {
  // Copies the record again, so later writes to the draft leave the built settings unchanged.
  return IndicatorSettings(type_, type_->ErasedCopy(record_.get()));
}

std::string ToString(const SettingField& field) {
  return RecordText("SettingField")
      .Field("Property", field.Property.Name())
      .Field("Info", ToString(field.Info))
      .Str();
}

std::vector<SettingField> SettingsReflection::FieldsOf(const RecordTable& type) {
  std::vector<SettingField> fields;
  for (size_t i = 0; i < type.MemberCount(); ++i) {
    if (const auto& description = type.MemberDescription(i)) {
      fields.push_back(SettingField{SettingProperty(type, i), *description});
    }
  }
  return fields;
}

}  // namespace vc::core
