#pragma once

#include <QString>

namespace vc::render {

// Texts of the numbers a frame draws most: footprint volumes and deltas are whole contracts
// below 10,000, so their texts come from tables filled once and cost no allocation per cell.
// Other values are formatted in the invariant culture. Any thread.
class NumberText {
 public:
  static constexpr int TableSize = 10000;

  // 0 … 9999 from the table, anything else as the default double text ("12.5", "10000").
  static QString Plain(double value);
  // Whole numbers of magnitude below 10,000 with their sign ("+0", "+12", "-7"), anything else
  // as "+0.##;-0.##;+0".
  static QString Signed(double value);
};

}  // namespace vc::render
