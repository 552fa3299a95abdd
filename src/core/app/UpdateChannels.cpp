/*
 * Reduces a channel text to one of two constants; the length test comes first, so the letter loop
 * never indexes past the end of Beta.
 */
#include "core/app/UpdateChannels.h"

#include <string>

#include "core/util/Utf8.h"

namespace vc::core::UpdateChannels {

std::string_view Normalize(std::string_view channel) {
  const std::string trimmed = TrimWhiteSpace(channel);
  if (trimmed.size() != Beta.size()) return Stable;
  for (size_t i = 0; i < trimmed.size(); ++i) {
    const char c = trimmed[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != Beta[i]) return Stable;
  }
  return Beta;
}

}  // namespace vc::core::UpdateChannels
