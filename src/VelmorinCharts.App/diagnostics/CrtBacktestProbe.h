#pragma once

#include <ostream>
#include <string>

namespace vc::app::CrtBacktestProbe {

// Back-tests the CRT setups of the last `count` candles of a timeframe over the ticks recorded
// for the symbol in "ticks.sqlite" of the data folder, and writes the counts and the result to
// `out`. A missing database counts as no recorded ticks and is not created. Throws
// DiagnosticArgumentError for an unknown symbol or timeframe; failures of the store throw.
void Run(const std::string& symbol, const std::string& timeframe_code, int count,
         std::ostream& out);

}  // namespace vc::app::CrtBacktestProbe
