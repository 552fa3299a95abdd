#pragma once

#include <string>
#include <string_view>

#include "support/LocalHttpServer.h"

namespace vc::test {

// The path CBOE's chains live under; a local server answers them below its own address.
inline constexpr std::string_view kCboeChainPath = "/api/global/delayed_quotes/options/";

// Monday 2 November 2026, 15:00 UTC (10:00 in New York): the session is open.
double GammaMonday();

// A small CBOE chain: four calls above the spot and four puts below, `step` apart, all expiring
// on Friday 6 November 2026, with more open interest away from the spot.
std::string CboeChainJson(const std::string& root, int spot, int step);

// Answers the index and ETF chains of the S&P 500 and the Nasdaq 100 under kCboeChainPath.
void AnswerCboeChains(LocalHttpServer& server);

}  // namespace vc::test
