/*
 * Maps a chart's explicit choice or futures symbol to one of four fixed rows and builds the
 * addresses of that row's option chains. Each row is a function-local static, made on first use
 * and handed out by reference, so the pointers from Resolve and All need no owner and stay valid
 * while the program runs. An explicit choice wins over the symbol, which is upper-cased once and
 * then compared with the rows' lists.
 */
#include "core/options/UnderlyingIndex.h"

#include <algorithm>
#include <array>

#include "core/app/BuildStamp.h"
#include "core/options/GammaLevelsSettings.h"
#include "core/util/RecordText.h"

namespace vc::core {
namespace {

// Compares whole symbols, not beginnings: "MES" is found in a list with "ES" and "MES", "MESX" is
// not. The comparison is case-sensitive, so the caller upper-cases first.
bool Serves(const UnderlyingIndex& underlying, std::string_view upper_symbol) {
  return std::ranges::find(underlying.FuturesPrefixes, upper_symbol) !=
         underlying.FuturesPrefixes.end();
}

// Changes only a to z, so the result does not depend on the locale and other bytes pass through as
// they are.
std::string AsciiUpper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

}  // namespace

std::string UnderlyingIndex::IndexChainUrl(std::string_view base_url) const {
  return std::string(base_url) + "_" + IndexName + ".json";
}

std::string UnderlyingIndex::EtfChainUrl(std::string_view base_url) const {
  return std::string(base_url) + EtfName + ".json";
}

std::string_view UnderlyingIndex::CboeBaseUrl() {
  // The function returns a view into this string; being static, it outlives the call.
  static const std::string base =
      "https://" + std::string(VC_CBOE_QUOTES_HOST) + std::string(CboePath);
  return base;
}

const UnderlyingIndex& UnderlyingIndex::Sp500() {
  static const UnderlyingIndex row{"SPX", "SPY", 5, false, {"ES", "MES"}, std::nullopt};
  return row;
}

const UnderlyingIndex& UnderlyingIndex::Nasdaq100() {
  static const UnderlyingIndex row{"NDX", "QQQ", 25, true, {"NQ", "MNQ"}, std::nullopt};
  return row;
}

const UnderlyingIndex& UnderlyingIndex::Gold() {
  static const UnderlyingIndex row{"GC", "GLD", 5, false, {"GC", "MGC"}, "/GC1"};
  return row;
}

const UnderlyingIndex& UnderlyingIndex::Bitcoin() {
  static const UnderlyingIndex row{"BTC", "IBIT", 100, false, {"MBT", "BTC"}, "BTCUSD"};
  return row;
}

std::span<const UnderlyingIndex* const> UnderlyingIndex::All() {
  static const std::array<const UnderlyingIndex*, 4> all = {&Sp500(), &Nasdaq100(), &Gold(),
                                                            &Bitcoin()};
  return all;
}

const UnderlyingIndex* UnderlyingIndex::Resolve(std::optional<std::string_view> choice,
                                                std::string_view symbol, bool allow_ruvuro_only) {
  // An empty choice compares unequal to both names and falls through to the symbol lookup.
  if (choice == GammaLevelsSettings::Sp500Underlying) return &Sp500();
  if (choice == GammaLevelsSettings::Nasdaq100Underlying) return &Nasdaq100();
  const std::string upper = AsciiUpper(symbol);
  for (const UnderlyingIndex* candidate : {&Sp500(), &Nasdaq100()}) {
    if (Serves(*candidate, upper)) return candidate;
  }
  // Without the flag, "gc" becomes "GC", matches neither row above and gives null; with it, the
  // Gold row is returned.
  if (allow_ruvuro_only) {
    for (const UnderlyingIndex* candidate : {&Gold(), &Bitcoin()}) {
      if (Serves(*candidate, upper)) return candidate;
    }
  }
  return nullptr;
}

std::string ToString(const UnderlyingIndex& underlying) {
  return RecordText("UnderlyingIndex")
      .Field("IndexName", underlying.IndexName)
      .Field("EtfName", underlying.EtfName)
      .Field("BucketPoints", underlying.BucketPoints)
      .Field("EtfInAllLevels", underlying.EtfInAllLevels)
      .Raw("FuturesPrefixes", RecordValueText(underlying.FuturesPrefixes))
      .Field("RuvuroOnlySymbol", underlying.RuvuroOnlySymbol)
      .Field("IsRuvuroOnly", underlying.IsRuvuroOnly())
      .Field("RuvuroSymbol", underlying.RuvuroSymbol())
      .Field("IndexChainUrl", underlying.IndexChainUrl())
      .Field("EtfChainUrl", underlying.EtfChainUrl())
      .Str();
}

}  // namespace vc::core
