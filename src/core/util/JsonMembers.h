#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/Json.h"

// The JSON form of a record as one table of its members, in written order, read strictly:
//
//   constexpr JsonMember<HedgeSettings> kMembers[] = {
//       Member<&HedgeSettings::Contracts>("Contracts"), ...};
//   Json ToJsonValue(const HedgeSettings& v) { return WriteMembers(v, kMembers); }
//   void ReadJsonValue(const Json& j, HedgeSettings& v, std::string_view what) {
//     v = ReadMembers(j, kMembers, AbsentMember::RecordDefault, what);
//   }
//
// Member value kinds: int32_t (integer text within 32 bits), double (any finite number),
// bool, std::string, std::optional<V> (JSON null when absent; null reads as none),
// std::vector<V> (array), and any record with its own ToJsonValue/ReadJsonValue pair.
// A null read into a number or boolean is an error; a null element of a list of texts is
// skipped, of any other list an error.
namespace vc::core {

// What a member missing from the text gets when a record is read.
enum class AbsentMember {
  Empty,          // its type's empty value: none for texts, records and lists, 0, false
  RecordDefault,  // the value a default-constructed record holds
};

template <class T>
struct JsonMember {
  std::string_view Name;
  Json (*Write)(const T& record);
  // Null for a computed member: written, skipped when read.
  void (*Read)(const Json& value, T& record, std::string_view name);
  void (*Clear)(T& record);
};

inline Json ToJsonValue(int32_t value) { return value; }
inline Json ToJsonValue(double value) { return value; }
inline Json ToJsonValue(bool value) { return value; }
inline Json ToJsonValue(const std::string& value) { return value; }

inline void ReadJsonValue(const Json& json, int32_t& value, std::string_view what) {
  value = ReadInt32(json, what);
}
inline void ReadJsonValue(const Json& json, double& value, std::string_view what) {
  value = ReadDouble(json, what);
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
}  // namespace json_members_detail

// A stored member of the record.
template <auto Field>
constexpr JsonMember<typename json_members_detail::FieldOf<Field>::Record> Member(
    std::string_view name) {
  using T = typename json_members_detail::FieldOf<Field>::Record;
  using V = typename json_members_detail::FieldOf<Field>::Value;
  return {name, [](const T& record) { return ToJsonValue(record.*Field); },
          [](const Json& value, T& record, std::string_view member_name) {
            ReadJsonValue(value, record.*Field, member_name);
          },
          [](T& record) { record.*Field = V{}; }};
}

// A member computed from the others (a function or const member function of the record).
template <class T, auto Getter>
constexpr JsonMember<T> ComputedMember(std::string_view name) {
  return {name, [](const T& record) { return ToJsonValue(std::invoke(Getter, record)); }, nullptr,
          nullptr};
}

template <class T, size_t N>
Json WriteMembers(const T& record, const JsonMember<T> (&members)[N]) {
  Json object = Json::object();
  for (const JsonMember<T>& member : members) {
    object[std::string(member.Name)] = member.Write(record);
  }
  return object;
}

// Reads an object: members matched by exact name, unlisted and computed ones skipped.
template <class T, size_t N>
T ReadMembers(const Json& json, const JsonMember<T> (&members)[N], AbsentMember absent,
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

}  // namespace vc::core
