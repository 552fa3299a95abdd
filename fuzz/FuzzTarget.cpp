#include "FuzzTarget.h"

#include <cstdlib>
#include <exception>
#include <new>

namespace vc::fuzz {

std::vector<Target>& Targets() {
  static std::vector<Target> targets;
  return targets;
}

const Target* FindTarget(std::string_view name) {
  for (const Target& target : Targets()) {
    if (target.Name == name) return &target;
  }
  return nullptr;
}

void RunOnce(const Target& target, std::string_view bytes) {
  try {
    target.Run(bytes);
  } catch (const std::bad_alloc&) {
    // Memory the input made the parser ask for: a fault, not an answer.
    std::abort();
  } catch (const std::exception&) {
    // A refused input: the parser said no, which is what it must do.
  }
}

}  // namespace vc::fuzz
