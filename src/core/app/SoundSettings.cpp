/*
 * Maps event keys to sound choices in a small vector searched from the front, which keeps
 * insertion order. Additions and changes go through Set, so a key occurs at most once; operator==
 * depends on that.
 */
#include "core/app/SoundSettings.h"

#include "core/util/Utf8.h"

namespace vc::core {

// The returned view points into the constant table and so stays valid for the whole run.
std::optional<std::string_view> SoundEvents::DefaultFor(std::string_view key) {
  for (const SoundEvent& event : All) {
    if (event.Key == key) return event.DefaultSound;
  }
  return std::nullopt;
}

SoundSettings::SoundSettings(const std::vector<Entry>& by_event) {
  for (const auto& [key, choice] : by_event) Set(key, choice);
}

const SoundSettings& SoundSettings::Default() {
  // Built on the first call and shared afterwards; callers get a reference and use With for a
  // changed copy.
  static const SoundSettings defaults = [] {
    SoundSettings settings;
    for (const SoundEvent& event : SoundEvents::All) {
      settings.Set(event.Key, std::string(event.DefaultSound));
    }
    return settings;
  }();
  return defaults;
}

std::string SoundSettings::For(std::string_view key) const {
  const std::string* choice = Find(key);
  return choice ? *choice : std::string(NoSound);
}

SoundSettings SoundSettings::With(std::string_view key, std::string choice) const {
  SoundSettings copy = *this;
  copy.Set(key, std::move(choice));
  return copy;
}

SoundSettings SoundSettings::Completed() const {
  SoundSettings completed;
  for (const SoundEvent& event : SoundEvents::All) {
    const std::string* choice = Find(event.Key);
    // A blank choice counts as missing here, whereas For returns it as stored. The pointer from
    // Find stays valid because Set changes the new object, not this one.
    completed.Set(event.Key,
                  choice && !IsBlank(*choice) ? *choice : std::string(event.DefaultSound));
  }
  return completed;
}

bool SoundSettings::operator==(const SoundSettings& other) const {
  // With equal sizes and unique keys, finding each of our keys in the other object is enough; no
  // search the other way is needed.
  if (by_event_.size() != other.by_event_.size()) return false;
  for (const auto& [key, choice] : by_event_) {
    const std::string* theirs = other.Find(key);
    if (!theirs || *theirs != choice) return false;
  }
  return true;
}

// The pointer refers into by_event_ and may dangle after a Set that adds an entry.
const std::string* SoundSettings::Find(std::string_view key) const {
  for (const auto& [k, choice] : by_event_) {
    if (k == key) return &choice;
  }
  return nullptr;
}

void SoundSettings::Set(std::string_view key, std::string choice) {
  for (auto& [k, existing] : by_event_) {
    if (k == key) {
      // Replacing a choice leaves the entry in its original position.
      existing = std::move(choice);
      return;
    }
  }
  by_event_.emplace_back(std::string(key), std::move(choice));
}

std::string ToString(const SoundSettings& settings) {
  std::string text = "SoundSettings { ";
  bool first = true;
  for (const auto& [key, choice] : settings.ByEvent()) {
    if (!first) text += ", ";
    first = false;
    text += key + " = " + choice;
  }
  // The opening text already ends in a space, so no entries gives "SoundSettings { }" and one
  // gives "SoundSettings { line_alarm = none }".
  return text + (first ? "}" : " }");
}

}  // namespace vc::core
