/*
 * Hands out one shared empty workspace by const reference, built on first use.
 */
#include "core/settings/WindowLayout.h"

namespace vc::core {

const WorkspaceLayout& WorkspaceLayout::Empty() {
  static const WorkspaceLayout empty;
  return empty;
}

}  // namespace vc::core
