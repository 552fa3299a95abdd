#pragma once

#include <string_view>
#include <vector>

// One fuzz target: a function that hands arbitrary bytes to one parser of outside input. It may
// throw the parser's documented exceptions (a clear error is the sound answer to bad bytes) but
// must never crash, hang, leak or trip a sanitizer.
namespace vc::fuzz {

using TargetFunction = void (*)(std::string_view bytes);

struct Target {
  std::string_view Name;
  TargetFunction Run;
};

// Every target linked into the executable, in the order they registered.
std::vector<Target>& Targets();
const Target* FindTarget(std::string_view name);

// Runs the target on the bytes, swallowing std::exception: only a fault escapes. Running out
// of memory aborts, since a parser must bound what an input makes it allocate.
void RunOnce(const Target& target, std::string_view bytes);

struct Registration {
  Registration(std::string_view name, TargetFunction run) { Targets().push_back({name, run}); }
};

}  // namespace vc::fuzz

// Defines a target: VC_FUZZ_TARGET(UpdateManifest) { UpdateManifest::Parse(bytes); }
#define VC_FUZZ_TARGET(name)                                                         \
  static void Fuzz##name(std::string_view bytes);                                    \
  static const ::vc::fuzz::Registration fuzz_registration_##name(#name, Fuzz##name); \
  static void Fuzz##name(std::string_view bytes)
