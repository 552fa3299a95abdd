#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/settings/Connection.h"

namespace vc::core {

// What a saved connection must satisfy before the store keeps it.
struct ConnectionRules {
  // The built-in simulated connection, which is never stored.
  static constexpr std::string_view SimulatedName = "Simulado";

  // The Spanish messages of every rule the connection breaks, in a fixed order; empty when it is
  // valid. other_names are the names of the other saved connections.
  static std::vector<std::string> Validate(const Connection& connection,
                                           const std::vector<std::string>& other_names);
  // Throws ArgumentError with the messages joined by one space when there are any.
  static void ThrowIfInvalid(const Connection& connection,
                             const std::vector<std::string>& other_names);
};

// Names compare ignoring letter case, character by character by the invariant rules.
bool SameConnectionName(std::string_view a, std::string_view b);

}  // namespace vc::core
