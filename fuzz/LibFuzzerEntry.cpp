// The libFuzzer entry of a fuzz executable: VC_FUZZ_TARGET names the target to run ("list"
// prints the names).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "FuzzTarget.h"

namespace {

// Set before the first input by LLVMFuzzerInitialize, which exits rather than leave it null, so
// LLVMFuzzerTestOneInput dereferences it unchecked.
const vc::fuzz::Target* selected = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* name = std::getenv("VC_FUZZ_TARGET");
  if (name && std::string_view(name) == "list") {
    for (const vc::fuzz::Target& target : vc::fuzz::Targets()) {
      std::printf("%.*s\n", static_cast<int>(target.Name.size()), target.Name.data());
    }
    std::exit(0);
  }
  selected = name ? vc::fuzz::FindTarget(name) : nullptr;
  // An unset variable and an unknown name both end here, with status 2.
  if (!selected) {
    std::fprintf(stderr, "VC_FUZZ_TARGET must name one of:");
    for (const vc::fuzz::Target& target : vc::fuzz::Targets()) {
      std::fprintf(stderr, " %.*s", static_cast<int>(target.Name.size()), target.Name.data());
    }
    std::fprintf(stderr, "\n");
    std::exit(2);
  }
  return 0;
}

// Refused inputs also return 0, since RunOnce swallows their exceptions, so libFuzzer may still
// keep them in the corpus for the coverage they reach.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vc::fuzz::RunOnce(*selected, std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
