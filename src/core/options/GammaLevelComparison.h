#pragma once

#include <optional>
#include <string>

namespace vc::core {

// One level of the program's own gamma levels beside RuvuroTrade's, in index points.
struct GammaLevelComparison {
  std::string
      Label;  // "Muro de calls (C1)", "Pivote (HVL)", "Muro de puts (P1)", "Abs Gamma (Ab1)"
  std::optional<double> Own;
  std::optional<double> Ruvuro;

  // Ruvuro − Own when both are present.
  std::optional<double> Difference() const;

  bool operator==(const GammaLevelComparison& other) const;
};

std::string ToString(const GammaLevelComparison& comparison);

}  // namespace vc::core
