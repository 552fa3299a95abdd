#pragma once

#include <optional>
#include <string>

#include "core/options/ChainQuote.h"

namespace vc::core {

// One strike of a published chain; a side is none when the chain holds no quote for it.
struct ChainRow {
  double Strike = 0;
  std::optional<ChainQuoteView> Call;
  std::optional<ChainQuoteView> Put;

  bool operator==(const ChainRow& other) const;
};

std::string ToString(const ChainRow& row);

}  // namespace vc::core
