#pragma once

#include <concepts>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/util/JsonMembers.h"

namespace vc::core {

// The field table of one record type seen without the type: its name, its members in declaration
// order and what a holder of records of unknown type needs of them. Each record type has exactly
// one, a FieldTable<T>, whose address identifies the type.
class RecordTable {
 public:
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  // The record type's short name, which also opens its text form.
  std::string_view Name() const { return name_; }

  // Every member, computed ones included.
  virtual size_t MemberCount() const = 0;
  virtual std::string_view MemberName(size_t index) const = 0;
  virtual MemberKind MemberKindAt(size_t index) const = 0;
  virtual const std::optional<SettingAttribute>& MemberDescription(size_t index) const = 0;

  // The same operations on records given by address; each address must be of a record of this
  // table's type.
  virtual bool ErasedEqual(const void* a, const void* b) const = 0;
  virtual std::string ErasedText(const void* record) const = 0;
  virtual std::shared_ptr<void> ErasedCopy(const void* record) const = 0;
  // A record holding the type's defaults.
  virtual std::shared_ptr<void> ErasedDefault() const = 0;
  virtual Json ErasedWrite(const void* record) const = 0;
  // Throws JsonError as Read of FieldTable does; no record is made then.
  virtual std::shared_ptr<void> ErasedRead(const Json& json, AbsentMember absent) const = 0;
  // Throws InvalidOperationError for a member that is not of a scalar kind, or that is computed
  // (Set), or a value of another kind (Set).
  virtual MemberValue ErasedGet(const void* record, size_t index) const = 0;
  virtual void ErasedSet(void* record, size_t index, const MemberValue& value) const = 0;

 protected:
  constexpr explicit RecordTable(std::string_view name) : name_(name) {}
  ~RecordTable() = default;

 private:
  std::string_view name_;
};

// The one field table of the record type T, over its constant member rows:
//
//   struct RsiSettings {
//     int32_t Period = 14;
//     static const FieldTable<RsiSettings>& Table();
//     bool operator==(const RsiSettings& other) const { return Table().Equal(*this, other); }
//   };
//   constexpr JsonMember<RsiSettings> kRsiMembers[] = {Member<&RsiSettings::Period>("Period")};
//   constexpr FieldTable<RsiSettings> kRsiTable("RsiSettings", kRsiMembers);
//   const FieldTable<RsiSettings>& RsiSettings::Table() { return kRsiTable; }
template <class T>
class FieldTable final : public RecordTable {
 public:
  template <size_t N>
  constexpr FieldTable(std::string_view name, const JsonMember<T> (&members)[N])
      : RecordTable(name), members_(members) {}

  std::span<const JsonMember<T>> Members() const { return members_; }

  bool Equal(const T& a, const T& b) const { return MembersEqual(a, b, members_); }
  std::string Text(const T& record) const { return MembersText(record, Name(), members_); }
  Json Write(const T& record) const { return WriteMembers(record, members_); }
  T Read(const Json& json, AbsentMember absent) const {
    return ReadMembers(json, members_, absent, Name());
  }

  size_t MemberCount() const override { return members_.size(); }
  std::string_view MemberName(size_t index) const override { return members_[index].Name; }
  MemberKind MemberKindAt(size_t index) const override { return members_[index].Kind; }
  const std::optional<SettingAttribute>& MemberDescription(size_t index) const override {
    return members_[index].Description;
  }

  bool ErasedEqual(const void* a, const void* b) const override {
    return Equal(*static_cast<const T*>(a), *static_cast<const T*>(b));
  }
  std::string ErasedText(const void* record) const override {
    return Text(*static_cast<const T*>(record));
  }
  std::shared_ptr<void> ErasedCopy(const void* record) const override {
    return std::make_shared<T>(*static_cast<const T*>(record));
  }
  std::shared_ptr<void> ErasedDefault() const override { return std::make_shared<T>(); }
  Json ErasedWrite(const void* record) const override {
    return Write(*static_cast<const T*>(record));
  }
  std::shared_ptr<void> ErasedRead(const Json& json, AbsentMember absent) const override {
    return std::make_shared<T>(Read(json, absent));
  }
  MemberValue ErasedGet(const void* record, size_t index) const override {
    const JsonMember<T>& member = members_[index];
    if (!member.Get) Refuse(member, "no se puede leer como valor");
    return member.Get(*static_cast<const T*>(record));
  }
  void ErasedSet(void* record, size_t index, const MemberValue& value) const override {
    const JsonMember<T>& member = members_[index];
    if (!member.Set) Refuse(member, "no se puede asignar");
    if (KindOfValue(value) != member.Kind) Refuse(member, "no admite un valor de otro tipo");
    member.Set(*static_cast<T*>(record), value);
  }

 private:
  [[noreturn]] void Refuse(const JsonMember<T>& member, std::string_view why) const {
    throw InvalidOperationError(std::string(Name()) + "." + std::string(member.Name) + " " +
                                std::string(why));
  }

  std::span<const JsonMember<T>> members_;
};

// A record type with its field table.
template <class T>
concept TabledRecord = requires {
  { T::Table() } -> std::same_as<const FieldTable<T>&>;
};

}  // namespace vc::core
