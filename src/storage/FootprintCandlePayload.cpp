// The payload of one cached footprint candle: a compact JSON object written by hand, because its
// numbers must read as the shortest text that gives the same double, whole values without ".0".
#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"
#include "storage/FootprintCandleCache.h"

namespace vc::storage {
namespace {

using Json = nlohmann::json;

// Appends one number as JSON text. JSON has no spelling for NaN or infinity, so such a value
// throws here and Encode yields no payload.
void AppendNumber(std::string& out, double value) {
  if (!std::isfinite(value)) {
    throw core::InvalidOperationError("La vela tiene un valor que no es un número finito");
  }
  out += core::NumberFormat::General(value);
}

// False when the key is missing or its value is no number, with value left untouched. Whole
// numbers pass too, since Encode writes 5.0 as 5 and the conversion gives the same double back.
bool ReadNumber(const Json& object, const char* key, double& value) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_number()) return false;
  value = it->get<double>();
  return true;
}

// A whole JSON number that fits 32 bits; a fraction or an exponent form is refused.
bool ReadInt32(const Json& object, const char* key, int32_t& value) {
  auto it = object.find(key);
  if (it == object.end()) return false;
  // The parser keeps non-negative whole numbers as unsigned and negative ones as signed, so 150 is
  // taken here and -5 by the branch below. Comparing in 64 bits before the cast refuses 2147483648
  // instead of wrapping it.
  if (it->is_number_unsigned()) {
    const uint64_t number = it->get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    value = static_cast<int32_t>(number);
    return true;
  }
  if (it->is_number_integer()) {
    const int64_t number = it->get<int64_t>();
    if (number < std::numeric_limits<int32_t>::min() ||
        number > std::numeric_limits<int32_t>::max()) {
      return false;
    }
    value = static_cast<int32_t>(number);
    return true;
  }
  return false;
}

// Every entry an array of at least three numbers; the first three are handed over.
template <typename Take>
bool ReadTriples(const Json& object, const char* key, Take take) {
  auto it = object.find(key);
  if (it == object.end() || !it->is_array()) return false;
  for (const Json& entry : *it) {
    if (!entry.is_array() || entry.size() < 3) return false;
    // Elements beyond the third are checked as well: [401,12,1,7] passes with its 7 ignored, while
    // a string in that place refuses the whole list.
    for (const Json& number : entry) {
      if (!number.is_number()) return false;
    }
    // Entries are handed over as they are read. When a later one is malformed, take has already
    // received the earlier ones, so the caller must discard its list on false.
    take(entry[0].get<double>(), entry[1].get<double>(), entry[2].get<double>());
  }
  return true;
}

}  // namespace

std::string FootprintCandleCache::Encode(const core::FootprintCandle& candle) {
  std::string out;
  // A size estimate that saves regrowth, not a limit: 10 levels and 5 top trades reserve 64 + 24 *
  // 15 = 424 bytes.
  out.reserve(64 + 24 * (candle.Levels().size() + candle.TopTrades.size()));
  out += "{\"O\":";
  AppendNumber(out, candle.Open);
  out += ",\"H\":";
  AppendNumber(out, candle.High);
  out += ",\"L\":";
  AppendNumber(out, candle.Low);
  out += ",\"C\":";
  AppendNumber(out, candle.Close);
  out += ",\"N\":";
  out += std::to_string(candle.TradeCount);
  out += ",\"S\":";
  AppendNumber(out, candle.TradeSizeSum);
  out += ",\"Levels\":[";
  bool first = true;
  for (const core::LevelMap::Entry& entry : candle.Levels()) {
    if (!first) out += ',';
    first = false;
    out += '[';
    out += std::to_string(entry.Ticks);
    out += ',';
    AppendNumber(out, entry.Level.BuyVolume);
    out += ',';
    AppendNumber(out, entry.Level.SellVolume);
    out += ']';
  }
  out += "],\"Top\":[";
  first = true;
  for (const core::TopTrade& trade : candle.TopTrades) {
    if (!first) out += ',';
    first = false;
    out += '[';
    out += std::to_string(trade.PriceTicks);
    out += ',';
    AppendNumber(out, trade.Size);
    // A buy of size 12 at tick 401 ends up as [401,12,1]; Decode takes a third number above zero
    // as a buy.
    out += trade.IsBuy ? ",1]" : ",0]";
  }
  out += "]}";
  return out;
}

std::optional<core::FootprintCandle> FootprintCandleCache::Decode(double open_time,
                                                                  std::string_view payload,
                                                                  double tick_size) {
  // With exceptions turned off, malformed text comes back as a discarded value, so a damaged
  // payload yields nullopt rather than a throw.
  const Json json = Json::parse(payload.begin(), payload.end(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return std::nullopt;
  double open = 0, high = 0, low = 0, close = 0, size_sum = 0;
  int32_t trade_count = 0;
  if (!ReadNumber(json, "O", open) || !ReadNumber(json, "H", high) || !ReadNumber(json, "L", low) ||
      !ReadNumber(json, "C", close) || !ReadInt32(json, "N", trade_count) ||
      !ReadNumber(json, "S", size_sum)) {
    return std::nullopt;
  }
  std::vector<core::LevelVolume> levels;
  const bool levels_read = ReadTriples(json, "Levels", [&](double ticks, double buy, double sell) {
    levels.push_back(core::LevelVolume{core::SaturatingToInt32(ticks), buy, sell});
  });
  std::vector<core::TopTrade> top;
  const bool top_read = ReadTriples(json, "Top", [&](double ticks, double size, double side) {
    top.push_back(core::TopTrade{core::SaturatingToInt32(ticks), size, side > 0});
  });
  if (!levels_read || !top_read) return std::nullopt;
  // The payload holds neither open time nor tick size, so both come from the caller; the stored
  // ticks give the right prices only with the tick size they were encoded under.
  core::FootprintCandle candle(open_time, open, high, low, close, tick_size);
  candle.RestoreDetails(levels, trade_count, size_sum, top);
  return candle;
}

}  // namespace vc::storage
