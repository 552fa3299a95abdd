#pragma once

#include <string_view>

#include "core/util/Json.h"

namespace vc::core {

// Whether the reader of a settings file would take its content as the user's settings, rather
// than give up on it and start from empty or default values. An import or a mirror copy
// replaces a file only with content its reader accepts, so a damaged copy never wipes out
// working settings.
struct SettingsFileReaders {
  // `name` is the bare file name; `content` the parsed document. Files that no reader of
  // the program reads accept any value but null.
  static bool Accepts(std::string_view name, const Json& content);
};

}  // namespace vc::core
