// Takes one million framed rti.LastTrade messages through the whole receive path of a ticker
// plant (the transport's callback, decoding, dispatch, the chart feed's trade handling) into a
// counting tick callback, and prints the cost per trade. The plant talks to an in-process
// transport that answers the login, the front-month request and the subscription, so only the
// receive path is measured, on the plant's own thread.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <mutex>
#include <vector>

#include "core/marketdata/Instrument.h"
#include "rithmic/marketdata/RithmicMarketData.h"
#include "rithmic/marketdata/RithmicSubscriptionBook.h"
#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/proto/last_trade.pb.h"
#include "rithmic/proto/response_front_month_contract.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/proto/response_market_data_update.pb.h"
#include "rithmic/protocol/RithmicFields.h"
#include "rithmic/protocol/RithmicFraming.h"
#include "rithmic/transport/IRithmicTransport.h"

namespace {

using vc::rithmic::IRithmicTransport;
using vc::rithmic::IRithmicTransportFactory;
using vc::rithmic::RithmicFields;
using vc::rithmic::RithmicFraming;

constexpr size_t kTrades = 1'000'000;
double ns_per_trade = 0;       // processor time of the plant's thread
double wall_ns_per_trade = 0;  // elapsed time

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A gateway inside the process: answers on the plant's thread, as a socket would.
class LoopbackTransport : public IRithmicTransport {
 public:
  void ConnectAsync(const std::string&, Callbacks callbacks,
                    std::function<void(std::exception_ptr)> done) override {
    callbacks_ = std::move(callbacks);
    QTimer::singleShot(0, &context_, [done = std::move(done)] { done(nullptr); });
  }

  void Send(const QByteArray& frame) override {
    const auto request = RithmicFraming::Decode(std::string_view(frame.constData(), frame.size()));
    const std::optional<std::string> key = RithmicFields::UserMessage(*request);
    std::unique_ptr<google::protobuf::Message> answer;
    switch (RithmicFields::TemplateId(*request)) {
      case 10: {
        auto login = std::make_unique<rti::ResponseLogin>();
        login->set_template_id(11);
        login->add_rp_code("0");
        answer = std::move(login);
        break;
      }
      case 113: {
        auto contract = std::make_unique<rti::ResponseFrontMonthContract>();
        contract->set_template_id(114);
        contract->set_trading_symbol("ESZ6");
        contract->add_rp_code("0");
        answer = std::move(contract);
        break;
      }
      case 100: {
        auto subscribed = std::make_unique<rti::ResponseMarketDataUpdate>();
        subscribed->set_template_id(101);
        subscribed->add_rp_code("0");
        answer = std::move(subscribed);
        break;
      }
      default:
        return;
    }
    if (key) RithmicFields::SetUserMessage(*answer, *key);
    const QByteArray reply = RithmicFraming::Encode(*answer);
    QTimer::singleShot(0, &context_, [this, reply] { callbacks_.Received(reply); });
  }

  void CloseAsync(std::function<void()> done) override {
    QTimer::singleShot(0, &context_, std::move(done));
  }
  void Dispose() override {}

  // Hands the frames to the plant one by one, on the plant's thread; returns once all are in,
  // with the processor time that thread spent on them (what other programs on a busy machine
  // take from it does not count).
  double Deliver(const std::vector<QByteArray>& frames) {
    double seconds = 0;
    QMetaObject::invokeMethod(
        &context_,
        [this, &frames, &seconds] {
          const double start = ThreadSeconds();
          for (const QByteArray& frame : frames) callbacks_.Received(frame);
          seconds = ThreadSeconds() - start;
        },
        Qt::BlockingQueuedConnection);
    return seconds;
  }

 private:
  QObject context_;  // made on the plant's thread, where the transport is created
  Callbacks callbacks_;
};

class LoopbackFactory : public IRithmicTransportFactory {
 public:
  std::unique_ptr<IRithmicTransport> Create() override {
    auto transport = std::make_unique<LoopbackTransport>();
    std::lock_guard lock(mutex_);
    last_ = transport.get();
    return transport;
  }
  LoopbackTransport* Last() {
    std::lock_guard lock(mutex_);
    return last_;
  }

 private:
  std::mutex mutex_;
  LoopbackTransport* last_ = nullptr;
};

std::vector<QByteArray> TradeFrames() {
  std::vector<QByteArray> frames;
  frames.reserve(kTrades);
  rti::LastTrade trade;
  trade.set_template_id(150);
  trade.set_symbol("ESZ6");
  trade.set_exchange("CME");
  trade.set_presence_bits(1);
  trade.set_aggressor(1);
  trade.set_volume(1'234'567);
  for (size_t i = 0; i < kTrades; ++i) {
    trade.set_trade_price(5000 + static_cast<double>(i % 40) * 0.25);
    trade.set_trade_size(1 + static_cast<int>(i % 7));
    trade.set_ssboe(1'700'000'000 + static_cast<int>(i / 1000));
    trade.set_usecs(static_cast<int>(i % 1000) * 1000);
    frames.push_back(RithmicFraming::Encode(trade));
  }
  return frames;
}

void BM_RithmicTicks(benchmark::State& state) {
  auto factory = std::make_shared<LoopbackFactory>();
  auto plant = std::make_shared<vc::rithmic::RithmicPlant>(
      vc::rithmic::RithmicPlantKind::Ticker,
      vc::rithmic::RithmicCredentials{"wss://loopback", "Bench", "bench", "", "bench", "1"},
      factory);
  plant->ConnectAsync().waitForFinished();
  vc::core::Instrument es;
  es.Symbol = "ES";
  es.Exchange = "CME";
  es.TickSize = 0.25;
  std::atomic<size_t> ticks = 0;
  vc::rithmic::RithmicMarketData::Setup setup;
  setup.Instrument = es;
  setup.OnTick = [&ticks](const vc::core::Tick&) { ticks.fetch_add(1, std::memory_order_relaxed); };
  auto feed = std::make_shared<vc::rithmic::RithmicMarketData>(
      plant, plant, std::move(setup), vc::rithmic::RithmicSubscriptionBook::Create(plant));
  feed->StartAsync().waitForFinished();
  const std::vector<QByteArray> frames = TradeFrames();

  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    const double seconds = factory->Last()->Deliver(frames);
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    ns_per_trade = seconds * 1e9 / static_cast<double>(kTrades);
    wall_ns_per_trade = wall * 1e9 / static_cast<double>(kTrades);
  }
  state.counters["ticks"] = static_cast<double>(ticks.load());
  state.counters["ns_per_trade"] = ns_per_trade;
  state.counters["wall_ns_per_trade"] = wall_ns_per_trade;
  feed->DisposeAsync().waitForFinished();
  plant->DisposeAsync().waitForFinished();
}

BENCHMARK(BM_RithmicTicks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\nRithmic receive path, %zu trades (goal: under 2 us per trade)\n", kTrades);
  std::printf("  frame to tick   %7.1f ns/trade of the plant thread's time (%.1f ns elapsed)\n",
              ns_per_trade, wall_ns_per_trade);
  return 0;
}
