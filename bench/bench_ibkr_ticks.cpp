// Decodes 1 million tickByTickAllLast frames from a memory buffer through our TWS client's
// decoder, a TwsGateway and an IbkrTickFeed into a counting tick handler, and prints the cost
// per trade (goal: below 1 us). As a baseline, the same frames through the decoder alone into a
// wrapper that only counts.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTimeZone>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ibkr/feeds/IbkrTickFeed.h"
#include "ibkr/gateway/TwsGateway.h"
#include "ibkr/twsapi/EDecoder.h"
#include "ibkr/twsapi/WireFormat.h"
#include "support/FakeTws.h"
#include "support/TwsMessages.h"

namespace {

using vc::test::FakeTws;
using vc::test::TwsFields;
using vc::test::TwsMessages;

constexpr size_t kTrades = 1'000'000;
constexpr int kServerVersion = 200;

std::map<std::string, double> figures;

// The frames as TWS writes them, one after the other: prices walking on a 0.25 grid, a new
// second every ten trades.
std::string Frames(int request_id) {
  std::string buffer;
  buffer.reserve(kTrades * 56);
  for (size_t i = 0; i < kTrades; ++i) {
    const double price = 5000 + 0.25 * static_cast<double>(i % 40);
    buffer += FakeTws::Frame(
        TwsMessages::TickByTickAllLast(request_id, 1'736'899'200 + static_cast<int64_t>(i / 10),
                                       price, static_cast<double>(1 + i % 7)));
  }
  return buffer;
}

// Hands every frame of the buffer to the decoder, as the client's reader does.
void DecodeAll(const std::string& buffer, const vc::ibkr::EDecoder& decoder) {
  size_t at = 0;
  while (at + 4 <= buffer.size()) {
    const uint32_t length = vc::ibkr::ReadLengthPrefix(buffer.data() + at);
    decoder.ProcessMessage(std::string_view(buffer).substr(at + 4, length));
    at += 4 + length;
  }
}

class CountingWrapper : public vc::ibkr::DefaultEWrapper {
 public:
  void tickByTickAllLast(int, int, int64_t, double, vc::ibkr::Decimal,
                         const vc::ibkr::TickAttribLast&, const std::string&,
                         const std::string&) override {
    ++count;
  }
  size_t count = 0;
};

double Nanoseconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - since).count();
}

void BM_DecoderAlone(benchmark::State& state) {
  const std::string buffer = Frames(700'000'001);
  for (auto _ : state) {
    CountingWrapper wrapper;
    const vc::ibkr::EDecoder decoder(kServerVersion, &wrapper);
    const auto start = std::chrono::steady_clock::now();
    DecodeAll(buffer, decoder);
    const double per_trade = Nanoseconds(start) / kTrades;
    if (wrapper.count != kTrades) state.SkipWithError("trades lost");
    figures["decoder"] = per_trade;
    state.counters["ns_per_trade"] = per_trade;
  }
}

// A gateway connected to a local TWS stand-in, and a feed on it that chose its contract and
// subscribed; the frames then go straight into the gateway's callbacks.
void BM_ThroughGatewayAndFeed(benchmark::State& state) {
  FakeTws tws(kServerVersion);
  tws.OnRequest(9, [](const vc::test::TwsRequest& request) {
    const int id = std::stoi(request.Fields[1]);
    return std::vector<TwsFields>{
        TwsMessages::ContractData(id, {.Contract = {.ConId = 265598,
                                                    .Symbol = "AAPL",
                                                    .SecType = "STK",
                                                    .Exchange = "SMART",
                                                    .Currency = "USD",
                                                    .LocalSymbol = "AAPL"}}),
        TwsMessages::ContractDataEnd(id)};
  });
  vc::ibkr::TwsConnectionSettings settings = vc::ibkr::TwsConnectionSettings::Default(17, "");
  settings.Port = tws.Port();
  vc::ibkr::TwsGateway gateway(settings, QTimeZone::utc(), true);
  gateway.Connect();
  const auto deadline = std::chrono::steady_clock::now() + FakeTws::kWaitBound;
  while (gateway.State() != vc::ibkr::TwsConnectionState::Connected) {
    if (std::chrono::steady_clock::now() > deadline) {
      state.SkipWithError("no connection to the TWS stand-in");
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  vc::core::Instrument apple;
  apple.Symbol = "AAPL";
  apple.SecType = "STK";
  apple.Exchange = "SMART";
  apple.TickSize = 0.01;
  size_t ticks = 0;
  double checksum = 0;
  vc::ibkr::IbkrTickFeed feed(
      gateway, apple,
      [&](const vc::core::Tick& tick) {
        ++ticks;
        checksum += tick.Price;
      },
      [](double, double) {});
  feed.Start();
  const auto subscription = tws.WaitForRequest(97);
  if (!subscription) {
    state.SkipWithError("the feed did not subscribe");
    return;
  }
  const std::string buffer = Frames(std::stoi(subscription->Fields[0]));
  for (auto _ : state) {
    ticks = 0;
    const vc::ibkr::EDecoder decoder(kServerVersion, &gateway);
    const auto start = std::chrono::steady_clock::now();
    DecodeAll(buffer, decoder);
    const double per_trade = Nanoseconds(start) / kTrades;
    if (ticks != kTrades) state.SkipWithError("trades lost");
    figures["feed"] = per_trade;
    state.counters["ns_per_trade"] = per_trade;
  }
  benchmark::DoNotOptimize(checksum);
  feed.Stop();
  gateway.Disconnect();
}

BENCHMARK(BM_DecoderAlone)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ThroughGatewayAndFeed)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nIBKR trade ticks, %zu tickByTickAllLast frames (goal: below 1000 ns a trade)\n",
              kTrades);
  if (figures.count("feed")) {
    std::printf("  decoder, gateway and tick feed   %7.1f ns a trade\n", figures["feed"]);
  }
  if (figures.count("decoder")) {
    std::printf("  decoder alone (baseline)         %7.1f ns a trade\n", figures["decoder"]);
  }
  return 0;
}
