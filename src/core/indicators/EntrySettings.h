#pragma once

#include <optional>
#include <string_view>

#include "core/indicators/ActiveIndicators.h"

namespace vc::core {

// Which entries of a list give their settings to a chart input.
enum class EntryVisibility { Any, VisibleOnly };

// The settings of the list's first entry of `key` when they are a T and, with VisibleOnly, the
// entry is visible; none otherwise. Settings of another type count as absent.
template <TabledRecord T>
std::optional<T> EntrySettings(const ActiveIndicators& list, std::string_view key,
                               EntryVisibility visibility) {
  for (const ActiveIndicator& item : list.Items()) {
    if (item.Key != key) continue;
    const T* settings = item.Settings.As<T>();
    if (settings == nullptr || (visibility == EntryVisibility::VisibleOnly && !item.Visible)) {
      return std::nullopt;
    }
    return *settings;
  }
  return std::nullopt;
}

}  // namespace vc::core
