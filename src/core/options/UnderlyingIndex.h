#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// One option underlying of the gamma levels: the CBOE index and ETF chains that serve some
// futures. Only the four shared rows below exist.
struct UnderlyingIndex {
  std::string IndexName;        // CBOE symbol of the index whose options are read
  std::string EtfName;          // CBOE symbol of the ETF whose options may be added
  double BucketPoints = 0;      // width of the strike buckets, in index points
  bool EtfInAllLevels = false;  // the ETF enters every level, or only the large-gamma strikes
  std::vector<std::string> FuturesPrefixes;     // futures symbols served
  std::optional<std::string> RuvuroOnlySymbol;  // set when the levels come only from RuvuroTrade

  bool IsRuvuroOnly() const { return RuvuroOnlySymbol.has_value(); }
  const std::string& RuvuroSymbol() const {
    return RuvuroOnlySymbol ? *RuvuroOnlySymbol : IndexName;
  }
  // The chain addresses under a base address that ends in "/" (the build's CBOE address unless
  // given): index chains carry a leading "_" ("_SPX.json"), ETF chains none ("SPY.json").
  std::string IndexChainUrl(std::string_view base_url = CboeBaseUrl()) const;
  std::string EtfChainUrl(std::string_view base_url = CboeBaseUrl()) const;

  // "https://" + the build setting VC_CBOE_QUOTES_HOST + "/api/global/delayed_quotes/options/".
  static std::string_view CboeBaseUrl();
  static constexpr std::string_view CboePath = "/api/global/delayed_quotes/options/";

  static const UnderlyingIndex& Sp500();
  static const UnderlyingIndex& Nasdaq100();
  static const UnderlyingIndex& Gold();
  static const UnderlyingIndex& Bitcoin();
  // The four in the order above.
  static std::span<const UnderlyingIndex* const> All();

  // The underlying of a chart: "sp500" and "nasdaq100" choose theirs whatever the symbol; any
  // other choice looks the upper-cased symbol up, whole, among the futures of Sp500 and then
  // Nasdaq100, and, with allow_ruvuro_only, of Gold and then Bitcoin. Null when nothing serves
  // it.
  static const UnderlyingIndex* Resolve(std::optional<std::string_view> choice,
                                        std::string_view symbol, bool allow_ruvuro_only);

  bool operator==(const UnderlyingIndex&) const = default;
};

std::string ToString(const UnderlyingIndex& underlying);

}  // namespace vc::core
