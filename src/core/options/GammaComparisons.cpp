/*
 * Pairs four own levels with those of one expiry, each row labelled by its index in LabelOrder.
 */
#include "core/options/GammaComparisons.h"

namespace vc::core::GammaComparisons {

std::vector<GammaLevelComparison> Compare(const GammaLevels& levels, const RuvuroExpiry& expiry) {
  const RuvuroLevelMap& secondary = expiry.SecondaryLevels();
  // Ab1 is looked up by name; without it the row remains, with an empty second value.
  const auto absolute = secondary.find("Ab1");
  return {
      {std::string(LabelOrder[0]), levels.CallWall, expiry.CallWall},
      {std::string(LabelOrder[1]), levels.ZeroGamma, expiry.ZeroGamma},
      {std::string(LabelOrder[2]), levels.PutWall, expiry.PutWall},
      {std::string(LabelOrder[3]), levels.AbsoluteGamma,
       absolute != secondary.end() ? std::optional<double>(absolute->second) : std::nullopt},
  };
}

}  // namespace vc::core::GammaComparisons
