/*
 * Evaluate compares what is wanted with the connection's state and starts or stops the feed. A
 * running feed's signals only leave marks, and the timer's Publish turns them into positions, a
 * status and one Changed. Stop and the destructor share DropFeed, which also moves the generation
 * on, so that late signals of a dropped feed can be told from those of the current one.
 */
#include "VelmorinCharts.App/options/OptionsGreeksService.h"

#include <utility>

#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

// A feed belongs to no thread (its handlers are called directly) and is destroyed on the pool,
// never on its own reader or on the UI thread, whoever lets it go last.
std::shared_ptr<ibkr::TwsOptionsFeed> MakeFeed(const ibkr::TwsConnectionSettings& settings) {
  auto* feed = new ibkr::TwsOptionsFeed(settings);
  // Qt lets only the owning thread move an object away, and only one without a parent, so this
  // happens right after creation.
  feed->moveToThread(nullptr);
  return std::shared_ptr<ibkr::TwsOptionsFeed>(
      feed, [](ibkr::TwsOptionsFeed* done) { core::RunDetached([done] { delete done; }); });
}

}  // namespace

OptionsGreeksService::OptionsGreeksService(IbkrConnection& connection,
                                           std::chrono::milliseconds publish_period,
                                           QObject* parent)
    : QObject(parent), connection_(connection) {
  publish_timer_.setInterval(publish_period);
  connect(&publish_timer_, &QTimer::timeout, this, &OptionsGreeksService::Publish);
  // Raised on varying threads; Evaluate runs on this object's thread.
  connect(&connection_, &IbkrConnection::Changed, this, &OptionsGreeksService::Evaluate,
          Qt::QueuedConnection);
}

OptionsGreeksService::~OptionsGreeksService() {
  // The gate closes before the feed goes, because the handlers run directly on the feed's threads
  // and touch this object's members. DropFeed is used instead of Stop so that nothing is emitted
  // during destruction.
  handlers_.Close();
  DropFeed();
}

// Calling this again while the feed runs as wanted does nothing. With no feed to run or stop it
// emits Changed each time, so a slot on Changed must not call it directly.
void OptionsGreeksService::Evaluate() {
  const bool should_run = wanted_ && connection_.State() == ibkr::TwsConnectionState::Connected;
  if (should_run) {
    if (!feed_) Start();
    return;
  }
  if (feed_) {
    Stop(wanted_ ? IdleText : "");
    return;
  }
  status_ = IdleText;
  emit Changed();
}

void OptionsGreeksService::Start() {
  {
    std::lock_guard lock(sticky_mutex_);
    sticky_message_.clear();
  }
  ibkr::TwsConnectionSettings settings = connection_.Settings();
  // TWS does not accept two connections with the same client id; a saved id of 10 gives 13 here.
  // The settings are a copy, so the saved id is untouched.
  settings.ClientId += FeedClientIdOffset;
  std::shared_ptr<ibkr::TwsOptionsFeed> feed = MakeFeed(settings);
  Hook(*feed, ++generation_);
  feed_ = feed;
  status_ = ReadingText;
  publish_timer_.start();
  emit Changed();
  // The task holds its own reference, so the feed outlives a stop that comes while it is still
  // connecting.
  core::RunDetached([feed] { feed->Connect(); });
}

// Direct connections run these handlers on the thread that emits, so they may touch only the
// atomics, the locked text or the event queue. Many changes between two ticks collapse into one
// flag.
void OptionsGreeksService::Hook(ibkr::TwsOptionsFeed& feed, int generation) {
  using ibkr::TwsOptionsFeed;
  connect(
      &feed, &TwsOptionsFeed::Changed, this, [this] { handlers_.Run([&] { dirty_ = true; }); },
      Qt::DirectConnection);
  connect(
      &feed, &TwsOptionsFeed::MessageReceived, this,
      [this, generation](const ibkr::TwsMessage& message) {
        if (message.Code != NoMarketDataCode) return;
        handlers_.Run([&] {
          if (generation_ != generation) return;
          std::lock_guard lock(sticky_mutex_);
          sticky_message_ = NoSubscriptionText;
        });
      },
      Qt::DirectConnection);
  connect(
      &feed, &TwsOptionsFeed::StateChanged, this,
      [this, generation](ibkr::TwsConnectionState state) {
        if (state != ibkr::TwsConnectionState::Disconnected) return;
        handlers_.Run([&] {
          // Stop touches the timer and UI-thread members, so it is posted; the generation is
          // compared on delivery, since the feed may have been replaced meanwhile.
          QMetaObject::invokeMethod(
              this,
              [this, generation] {
                // A feed already replaced may report its end late.
                if (feed_ && generation_ == generation) Stop(FeedClosedText);
              },
              Qt::QueuedConnection);
        });
      },
      Qt::DirectConnection);
}

void OptionsGreeksService::DropFeed() {
  publish_timer_.stop();
  std::shared_ptr<ibkr::TwsOptionsFeed> feed = std::exchange(feed_, nullptr);
  if (!feed) return;
  // Disconnecting does not wait for a handler already running, so the new generation is what makes
  // it give up. If feed 1 is dropped and another started, the counter reads 3 and a message tagged
  // 1 is ignored.
  ++generation_;
  disconnect(feed.get(), nullptr, this, nullptr);
  core::RunDetached([feed] { feed->Dispose(); });
}

void OptionsGreeksService::Stop(const std::string& message) {
  DropFeed();
  positions_.clear();
  status_ = message;
  emit Changed();
}

void OptionsGreeksService::Dispose() { Stop(""); }

std::string OptionsGreeksService::StickyMessage() const {
  std::lock_guard lock(sticky_mutex_);
  return sticky_message_;
}

void OptionsGreeksService::Publish() {
  // The flag is cleared before the snapshot is taken, so a change that arrives during the copy
  // sets it again and is published on the next tick.
  if (!feed_ || !dirty_.exchange(false)) return;
  // Read first: once the end of the list has come, the snapshot holds every position before it.
  const bool loaded = feed_->PositionsLoaded();
  positions_ = feed_->Snapshot();
  if (!loaded) {
    status_ = ReadingText;
  } else {
    // An empty account takes precedence over the subscription text; with positions and no such
    // text, the status is blank.
    status_ = positions_.empty() ? std::string(NoPositionsText) : StickyMessage();
  }
  emit Changed();
}

}  // namespace vc::app
