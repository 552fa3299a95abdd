/*
 * Formats the stored throw location for the log, cutting the file path after its last slash of
 * either kind: src/core/a.cpp becomes a.cpp.
 */
#include "core/util/ThrowSite.h"

#include <string_view>

namespace vc::core {

std::string ThrowSite::WhereText() const {
  std::string_view file = where_.file_name();
  if (const size_t slash = file.find_last_of("/\\"); slash != std::string_view::npos) {
    file.remove_prefix(slash + 1);
  }
  return "en " + std::string(where_.function_name()) + " (" + std::string(file) + ":" +
         std::to_string(where_.line()) + ")";
}

}  // namespace vc::core
