/*
 * Gives a kind's text, checking the range first because DrawingKinds::Name answers "Rectangle" for
 * an unknown number.
 */
#include "core/drawings/DrawingKind.h"

#include "core/drawings/DrawingKinds.h"

namespace vc::core {

std::string ToString(DrawingKind kind) {
  const auto number = static_cast<int32_t>(kind);
  if (number < 0 || number >= static_cast<int32_t>(DrawingKinds::All.size())) {
    return std::to_string(number);
  }
  return std::string(DrawingKinds::Name(kind));
}

}  // namespace vc::core
