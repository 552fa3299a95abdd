#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vc::app {

// One row of a tick server answer: [time, price, size, bid, ask], any element may be null and
// bid and ask may be left out. Elements after the fifth are checked but not kept.
using TickRow = std::vector<std::optional<double>>;
// A null row stays in the list as none.
using TickRows = std::vector<std::optional<TickRow>>;

// Reads the answers of the tick server. The body must be strict JSON: an array of rows, or null
// for none; each row an array or null; each element a number, a string holding exactly a JSON
// number ("5012.25", not " 5012.25", "0x10" or "NaN"), or null. A number beyond the range of a
// double reads as null. Anything else throws JsonError, and so does a row past the number asked
// for (null and empty rows count), as soon as it begins: the rows are read one by one, so an
// answer never holds more than that many. Safe on any bytes.
class TickJson {
 public:
  static TickRows ReadRows(std::string_view body, size_t max_rows);
  // Whether the text is exactly one JSON number: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  static bool IsNumberText(std::string_view text);
};

}  // namespace vc::app
