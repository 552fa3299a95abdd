#pragma once

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "core/util/Errors.h"
#include "core/util/Json.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"
#include "core/util/SettingAttribute.h"

// The members of a record as one table, in declaration order, which drives the record's JSON form
// (read strictly), its value equality, its text form and, for settings records, the settings
// editor:
//
//   constexpr JsonMember<HedgeSettings> kMembers[] = {
//       Member<&HedgeSettings::Contracts>("Contracts"), ...};
//   Json ToJsonValue(const HedgeSettings& v) { return WriteMembers(v, kMembers); }
//   void ReadJsonValue(const Json& j, HedgeSettings& v, std::string_view what) {
//     v = ReadMembers(j, kMembers, AbsentMember::RecordDefault, what);
//   }
//
// Member value kinds: int32_t (integer text within 32 bits), double (any finite number), float
// (written with the float's shortest text, read rounded to a float), bool, std::string,
// std::optional<V> (JSON null when absent; null reads as none), std::vector<V> (array), and any
// record with its own ToJsonValue/ReadJsonValue pair. A null read into a number or boolean is an
// error; a null element of a list of texts is skipped, of any other list an error.
//
// A settings record also describes the members its settings editor shows:
//   Member<&RsiSettings::Period>("Period", {.Label = "Periodo", .Group = "Cálculo", .Minimum = 2})
namespace vc::core {

// What a member missing from the text gets when a record is read.
enum class AbsentMember {
  Empty,          // its type's empty value: none for texts, records and lists, 0, false
  RecordDefault,  // the value a default-constructed record holds
};

// What a member holds, as a settings editor tells values apart. A text may be null.
enum class MemberKind { Int32, Double, Float, Bool, Text, Other };

// The value of a member of a scalar kind, read from a record or set on one.
using MemberValue = std::variant<int32_t, double, float, bool, std::optional<std::string>>;

// The kind of member a value fits.
inline MemberKind KindOfValue(const MemberValue& value) {
  static constexpr MemberKind kKinds[] = {MemberKind::Int32, MemberKind::Double, MemberKind::Float,
                                          MemberKind::Bool, MemberKind::Text};
  return kKinds[value.index()];
}

template <class T>
struct JsonMember {
  std::string_view Name;  // the property name, which is also its JSON key
  MemberKind Kind = MemberKind::Other;
  Json (*Write)(const T& record) = nullptr;
  // Null for a computed member: written and printed, skipped when read and compared.
  void (*Read)(const Json& value, T& record, std::string_view name) = nullptr;
  void (*Clear)(T& record) = nullptr;
  // Value equality: texts ordinally, NaN equal to NaN.
  bool (*Equal)(const T& a, const T& b) = nullptr;
  // The value in the record's text form; null for a value without one.
  std::string (*Text)(const T& record) = nullptr;
  // The value of a scalar kind; null for MemberKind::Other. Set is also null when computed.
  MemberValue (*Get)(const T& record) = nullptr;
  void (*Set)(T& record, const MemberValue& value) = nullptr;
  // How a settings editor shows it; none for a member that no editor shows.
  std::optional<SettingAttribute> Description;
};

inline Json ToJsonValue(int32_t value) { return value; }
inline Json ToJsonValue(double value) { return value; }
inline Json ToJsonValue(bool value) { return value; }
inline Json ToJsonValue(float value) { return FloatToDecimalDouble(value); }
inline Json ToJsonValue(const std::string& value) { return value; }

inline void ReadJsonValue(const Json& json, int32_t& value, std::string_view what) {
  value = ReadInt32(json, what);
}
inline void ReadJsonValue(const Json& json, double& value, std::string_view what) {
  value = ReadDouble(json, what);
}
inline void ReadJsonValue(const Json& json, float& value, std::string_view what) {
  const double read = ReadDouble(json, what);
  if (std::isinf(static_cast<float>(read))) {
    throw JsonError("JSON no válido: \"" + std::string(what) +
                    "\" no cabe en un número de precisión simple");
  }
  value = static_cast<float>(read);
}
inline void ReadJsonValue(const Json& json, bool& value, std::string_view what) {
  value = ReadBool(json, what);
}
inline void ReadJsonValue(const Json& json, std::string& value, std::string_view what) {
  if (!json.is_string())
    throw JsonError("JSON no válido: \"" + std::string(what) + "\" debe ser un texto");
  value = json.get<std::string>();
}

// Declared together first so that each can hold the others (an optional list, a list of
// optionals).
template <class V>
Json ToJsonValue(const std::optional<V>& value);
template <class V>
Json ToJsonValue(const std::vector<V>& list);
template <class V>
void ReadJsonValue(const Json& json, std::optional<V>& value, std::string_view what);
template <class V>
void ReadJsonValue(const Json& json, std::vector<V>& list, std::string_view what);

template <class V>
Json ToJsonValue(const std::optional<V>& value) {
  return value ? ToJsonValue(*value) : Json(nullptr);
}

template <class V>
Json ToJsonValue(const std::vector<V>& list) {
  Json array = Json::array();
  for (const V& element : list) array.push_back(ToJsonValue(element));
  return array;
}

template <class V>
void ReadJsonValue(const Json& json, std::optional<V>& value, std::string_view what) {
  if (json.is_null()) {
    value.reset();
    return;
  }
  V read{};
  ReadJsonValue(json, read, what);
  value = std::move(read);
}

template <class V>
void ReadJsonValue(const Json& json, std::vector<V>& list, std::string_view what) {
  RequireArray(json, what);
  list.clear();
  list.reserve(json.size());
  for (const Json& element : json) {
    if (element.is_null()) {
      // A list of texts has no place for a missing text; dropping it keeps the rest usable.
      if constexpr (std::is_same_v<V, std::string>) continue;
      throw JsonError("JSON no válido: \"" + std::string(what) + "\" tiene un elemento null");
    }
    V read{};
    ReadJsonValue(element, read, what);
    list.push_back(std::move(read));
  }
}

namespace json_members_detail {
template <auto Field>
struct FieldOf;
template <class T, class V, V T::*Field>
struct FieldOf<Field> {
  using Record = T;
  using Value = V;
};

template <class V>
constexpr MemberKind KindOf() {
  if constexpr (std::is_same_v<V, int32_t>) {
    return MemberKind::Int32;
  } else if constexpr (std::is_same_v<V, double>) {
    return MemberKind::Double;
  } else if constexpr (std::is_same_v<V, float>) {
    return MemberKind::Float;
  } else if constexpr (std::is_same_v<V, bool>) {
    return MemberKind::Bool;
  } else if constexpr (std::is_same_v<V, std::string> ||
                       std::is_same_v<V, std::optional<std::string>>) {
    return MemberKind::Text;
  } else {
    return MemberKind::Other;
  }
}

template <class V>
bool Same(const V& a, const V& b) {
  if constexpr (std::is_same_v<V, double>) {
    return SameDouble(a, b);
  } else if constexpr (std::is_same_v<V, float>) {
    return SameFloat(a, b);
  } else if constexpr (std::is_same_v<V, std::optional<double>>) {
    return a.has_value() == b.has_value() && (!a || SameDouble(*a, *b));
  } else {
    return a == b;
  }
}

template <class V>
MemberValue ToMemberValue(const V& value) {
  if constexpr (std::is_same_v<V, std::string>) {
    return std::optional<std::string>(value);
  } else {
    return value;
  }
}

// A plain text member takes a null text as the empty text.
template <class V>
V FromMemberValue(const MemberValue& value) {
  using Held = std::conditional_t<std::is_same_v<V, std::string>, std::optional<std::string>, V>;
  const Held* held = std::get_if<Held>(&value);
  if (!held) throw InvalidOperationError("El valor no es del tipo del ajuste");
  if constexpr (std::is_same_v<V, std::string>) {
    return held->value_or(std::string());
  } else {
    return *held;
  }
}

template <auto Field>
constexpr JsonMember<typename FieldOf<Field>::Record> StoredMember(
    std::string_view name, const std::optional<SettingAttribute>& description) {
  using T = typename FieldOf<Field>::Record;
  using V = typename FieldOf<Field>::Value;
  JsonMember<T> member{
      .Name = name,
      .Kind = KindOf<V>(),
      .Write = [](const T& record) { return ToJsonValue(record.*Field); },
      .Read =
          [](const Json& value, T& record, std::string_view member_name) {
            ReadJsonValue(value, record.*Field, member_name);
          },
      .Clear = [](T& record) { record.*Field = V{}; },
      .Equal = [](const T& a, const T& b) { return Same(a.*Field, b.*Field); },
      .Description = description,
  };
  if constexpr (HasRecordText<V>()) {
    member.Text = [](const T& record) { return RecordValueText(record.*Field); };
  }
  if constexpr (KindOf<V>() != MemberKind::Other) {
    member.Get = [](const T& record) { return ToMemberValue(record.*Field); };
    member.Set = [](T& record, const MemberValue& value) {
      record.*Field = FromMemberValue<V>(value);
    };
  }
  return member;
}
}  // namespace json_members_detail

// A stored member of the record that no settings editor shows.
template <auto Field>
constexpr JsonMember<typename json_members_detail::FieldOf<Field>::Record> Member(
    std::string_view name) {
  return json_members_detail::StoredMember<Field>(name, std::nullopt);
}

// A stored member of a settings record with the description its editor shows.
template <auto Field>
constexpr JsonMember<typename json_members_detail::FieldOf<Field>::Record> Member(
    std::string_view name, const SettingAttribute& description) {
  return json_members_detail::StoredMember<Field>(name, description);
}

// A member computed from the others (a function or const member function of the record):
// written and printed, never read, set or compared.
template <class T, auto Getter>
constexpr JsonMember<T> ComputedMember(std::string_view name) {
  using V = std::decay_t<std::invoke_result_t<decltype(Getter), const T&>>;
  JsonMember<T> member{
      .Name = name,
      .Kind = json_members_detail::KindOf<V>(),
      .Write = [](const T& record) { return ToJsonValue(std::invoke(Getter, record)); },
  };
  if constexpr (HasRecordText<V>()) {
    member.Text = [](const T& record) { return RecordValueText(std::invoke(Getter, record)); };
  }
  if constexpr (json_members_detail::KindOf<V>() != MemberKind::Other) {
    member.Get = [](const T& record) {
      return json_members_detail::ToMemberValue(std::invoke(Getter, record));
    };
  }
  return member;
}

template <class T>
Json WriteMembers(const T& record, std::span<const JsonMember<T>> members) {
  Json object = Json::object();
  for (const JsonMember<T>& member : members) {
    object[std::string(member.Name)] = member.Write(record);
  }
  return object;
}

// Reads an object: members matched by exact name, unlisted and computed ones skipped.
template <class T>
T ReadMembers(const Json& json, std::span<const JsonMember<T>> members, AbsentMember absent,
              std::string_view what) {
  RequireObject(json, what);
  T record{};
  if (absent == AbsentMember::Empty) {
    for (const JsonMember<T>& member : members) {
      if (member.Clear) member.Clear(record);
    }
  }
  for (auto it = json.begin(); it != json.end(); ++it) {
    for (const JsonMember<T>& member : members) {
      if (member.Read && member.Name == it.key()) {
        member.Read(it.value(), record, member.Name);
        break;
      }
    }
  }
  return record;
}

template <class T, size_t N>
Json WriteMembers(const T& record, const JsonMember<T> (&members)[N]) {
  return WriteMembers(record, std::span<const JsonMember<T>>(members));
}

template <class T, size_t N>
T ReadMembers(const Json& json, const JsonMember<T> (&members)[N], AbsentMember absent,
              std::string_view what) {
  return ReadMembers(json, std::span<const JsonMember<T>>(members), absent, what);
}

// Value equality over the stored members: texts ordinally, NaN equal to NaN.
template <class T>
bool MembersEqual(const T& a, const T& b, std::span<const JsonMember<T>> members) {
  for (const JsonMember<T>& member : members) {
    if (member.Equal && !member.Equal(a, b)) return false;
  }
  return true;
}

// The record text form over every member, computed ones included: "Name { A = 1, B = x }".
template <class T>
std::string MembersText(const T& record, std::string_view name,
                        std::span<const JsonMember<T>> members) {
  RecordText text(name);
  for (const JsonMember<T>& member : members) {
    text.Raw(member.Name, member.Text ? member.Text(record) : std::string());
  }
  return text.Str();
}

}  // namespace vc::core
