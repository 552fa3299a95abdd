/*
 * Builds market data feeds on an opened hub and records their ticks, quotes, resolved contracts
 * and failures for the tests to compare. The callbacks and event handlers capture the fixture, so
 * its destructor first disposes of the feeds and waits for other holders to let go; only then do
 * the recorders and, in the base class, the hubs go away.
 */
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "HubFixture.h"
#include "core/marketdata/Tick.h"
#include "rithmic/marketdata/RithmicMarketData.h"

namespace vc::rithmic::test {

// Feeds over an open hub, with what they hand on gathered.
class FeedTest : public HubTest {
 protected:
  FeedTest() : hub_(Opened()) {}
  ~FeedTest() override {
    for (const auto& feed : feeds_) WaitFinished(feed->DisposeAsync());
    // A history loading still ending holds its feed, whose events reach this fixture.
    for (const auto& feed : feeds_) Eventually([&feed] { return feed.use_count() == 1; });
  }

  // Instrument, OnTick and OnQuote from the caller are overwritten, while a clock already set is
  // kept. The events are subscribed before the feed is returned, so nothing raised by StartAsync
  // is missed.
  std::shared_ptr<RithmicMarketData> Feed(RithmicMarketData::Setup setup = {}) {
    setup.Instrument = Es();
    setup.OnTick = [this](const core::Tick& tick) { ticks_.Add(tick); };
    setup.OnQuote = [this](double bid, double ask) { quotes_.Add({bid, ask}); };
    if (!setup.Now) setup.Now = [] { return 1234.5; };
    auto feed = std::make_shared<RithmicMarketData>(hub_->TickerPlant(), hub_->HistoryPlant(),
                                                    std::move(setup), hub_->Subscriptions());
    feed->ContractResolved.Subscribe([this](const std::string& symbol) { resolved_.Add(symbol); });
    feed->Failed.Subscribe([this](const std::string& text) { failures_.Add(text); });
    feeds_.push_back(feed);
    return feed;
  }

  std::shared_ptr<RithmicDataHub> hub_;
  std::vector<std::shared_ptr<RithmicMarketData>> feeds_;
  Gathered<core::Tick> ticks_;
  Gathered<std::pair<double, double>> quotes_;
  Gathered<std::string> resolved_;
  Gathered<std::string> failures_;
};

}  // namespace vc::rithmic::test
