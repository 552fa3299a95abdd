#pragma once

#include <cstdint>
#include <string>

namespace vc::core {

template <class T>
class FieldTable;

// Settings of the "stacked" indicator; a new value holds the defaults.
struct StackedImbalanceSettings {
  // imbalance ratio: one side's volume at a price against the other side's volume one tick
  // diagonally away (taken as at least 1), times
  double Ratio = 3;
  // minimum volume of the imbalanced side at that price, contracts
  double MinVolume = 5;
  // minimum number of consecutive imbalanced prices that make a stack
  int32_t StackedLevels = 3;

  static const FieldTable<StackedImbalanceSettings>& Table();
  bool operator==(const StackedImbalanceSettings& other) const;
};

std::string ToString(const StackedImbalanceSettings& settings);

}  // namespace vc::core
