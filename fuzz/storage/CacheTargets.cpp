// The payloads of the footprint candle cache, a file a user can copy between computers.
#include "FuzzTarget.h"
#include "storage/FootprintCandleCache.h"

namespace vc::storage {
namespace {

VC_FUZZ_TARGET(FootprintCachePayload) {
  if (const auto candle = FootprintCandleCache::Decode(1.7e9, bytes, 0.25)) {
    FootprintCandleCache::Encode(*candle);
  }
}

}  // namespace
}  // namespace vc::storage
