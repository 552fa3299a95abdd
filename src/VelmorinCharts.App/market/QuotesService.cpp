#include "VelmorinCharts.App/market/QuotesService.h"

#include <QDateTime>
#include <algorithm>
#include <utility>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "core/util/UncaughtExceptions.h"
#include "ibkr/gateway/TwsGateway.h"

namespace vc::app {

namespace {

bool Lists(const std::vector<core::InstrumentPtr>& instruments, const std::string& symbol) {
  return std::any_of(instruments.begin(), instruments.end(),
                     [&symbol](const core::InstrumentPtr& i) { return i->Symbol == symbol; });
}

std::vector<std::string> SymbolsOf(const std::vector<core::InstrumentPtr>& instruments) {
  std::vector<std::string> symbols;
  symbols.reserve(instruments.size());
  for (const core::InstrumentPtr& instrument : instruments) symbols.push_back(instrument->Symbol);
  return symbols;
}

// The failures an open may end with in normal use: no answer in time, or no connection to send
// on. Anything else is a fault worth a log line.
bool ExpectedOpenFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const core::TimeoutError&) {
    return true;
  } catch (const core::InvalidOperationError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

QuotesService::QuotesService(IbkrConnection& connection, core::FavoritesStore store,
                             QuotesServiceTimings timings, QObject* parent)
    : QObject(parent),
      connection_(connection),
      store_(std::move(store)),
      timings_(std::move(timings)),
      watchlist_(std::make_shared<core::AtomicSharedPtr<const std::vector<core::InstrumentPtr>>>()),
      book_(std::make_shared<core::QuoteBook>()),
      publication_(std::make_shared<const core::QuotesPublication>()) {
  if (!timings_.Now) timings_.Now = [] { return QDateTime::currentSecsSinceEpoch(); };
  ReloadWatchlist();
  publish_timer_.setInterval(timings_.PublishInterval);
  connect(&publish_timer_, &QTimer::timeout, this, &QuotesService::Publish);
  // Raised on any thread and often (every account figure): each notice is looked at on the UI
  // thread.
  connect(&connection_, &IbkrConnection::Changed, this, &QuotesService::ReactToConnection,
          Qt::QueuedConnection);
  QMetaObject::invokeMethod(this, &QuotesService::ReactToConnection, Qt::QueuedConnection);
}

QuotesService::~QuotesService() {
  blockSignals(true);
  Dispose();
}

std::shared_ptr<const QuotesService::QuoteMap> QuotesService::Quotes() const {
  return {publication_, &publication_->Quotes};
}

std::shared_ptr<const QuotesService::PriceMap> QuotesService::DayPrices() const {
  return {publication_, &publication_->DayPrices};
}

std::shared_ptr<const QuotesService::PointMap> QuotesService::DayPoints() const {
  return {publication_, &publication_->DayPoints};
}

std::shared_ptr<const QuotesService::OpenMap> QuotesService::MarketOpen() const {
  return {publication_, &publication_->MarketOpen};
}

std::shared_ptr<const QuotesService::ZoneMap> QuotesService::SessionZones() const {
  return {publication_, &publication_->SessionZones};
}

void QuotesService::ReactToConnection() {
  if (disposed_) return;
  if (connection_.State() == ibkr::TwsConnectionState::Connected) {
    if (!quotes_connection_) Start(++generation_);
  } else if (quotes_connection_ || status_ != AvailableWhenConnected) {
    // Also replaces the reason of an earlier stop: without IBKR, connecting it is what helps.
    Stop(AvailableWhenConnected);
  }
}

void QuotesService::Start(int generation) {
  ibkr::TwsConnectionSettings settings = connection_.Settings();
  settings.ClientId += ClientIdOffset;
  // It becomes the current connection at once, so later notices do not start a second one.
  book_ = std::make_shared<core::QuoteBook>(SymbolsOf(Watchlist()));
  quotes_connection_ = ibkr::QuotesConnection::Create(
      settings, timings_.Waits, book_, [watchlist = watchlist_] { return *watchlist->Load(); });
  connect(
      &quotes_connection_->Gateway(), &ibkr::TwsGateway::StateChanged, this,
      [this, generation] { OnQuotesGatewayState(generation); }, Qt::QueuedConnection);
  core::ContinueOn(this, quotes_connection_->OpenAsync(), [this, generation] {
    OnOpened(generation, nullptr);
  }).onFailed(this, [this, generation] { OnOpened(generation, std::current_exception()); });
}

void QuotesService::OnOpened(int generation, const std::exception_ptr& failure) {
  // A start that ends after a stop or a newer start changes nothing.
  if (generation != generation_) return;
  if (!failure) {
    status_.clear();
    publish_timer_.start();
    Publish();
    return;
  }
  if (!ExpectedOpenFailure(failure)) {
    core::AppLog::Warning("No se pudo abrir la conexión de cotizaciones", failure);
  }
  Stop(StoppedPrefix + core::ExceptionMessage(failure));
}

void QuotesService::OnQuotesGatewayState(int generation) {
  if (generation != generation_ || !quotes_connection_) return;
  // Before it was ever connected, the open's own wait reports the failure.
  if (!quotes_connection_->WasConnected() ||
      quotes_connection_->Gateway().State() != ibkr::TwsConnectionState::Disconnected) {
    return;
  }
  // Its last quotes would otherwise stay on show as live, and be sampled into the day lines.
  Stop(std::string(StoppedPrefix) + QuotesConnectionClosed);
}

void QuotesService::Publish() {
  publication_ = std::make_shared<const core::QuotesPublication>(book_->Publish(timings_.Now()));
  emit Changed();
}

void QuotesService::Stop(const std::string& status) {
  publish_timer_.stop();
  ++generation_;
  if (quotes_connection_) {
    quotes_connection_->Disconnect();
    // Its gateway waits for its reader thread when it goes: not on the UI thread.
    core::RunDetached([released = std::move(quotes_connection_)] {});
  }
  book_ = std::make_shared<core::QuoteBook>();
  auto cleared = std::make_shared<core::QuotesPublication>();
  cleared->SessionZones = publication_->SessionZones;
  publication_ = std::move(cleared);
  status_ = status;
  emit Changed();
}

bool QuotesService::Add(const core::Instrument& instrument) {
  if (!store_.AddToWatchlist(instrument)) return false;
  ReloadWatchlist();
  if (quotes_connection_) {
    const std::vector<core::InstrumentPtr> watched = Watchlist();
    const auto listed = std::find_if(
        watched.begin(), watched.end(),
        [&instrument](const core::InstrumentPtr& i) { return i->Symbol == instrument.Symbol; });
    if (listed != watched.end()) {
      book_->AddTicker(instrument.Symbol);
      core::LogIfFailed(quotes_connection_->SubscribeAsync(*listed));
    }
  }
  emit Changed();
  return true;
}

void QuotesService::Remove(const std::string& symbol) {
  store_.RemoveFromWatchlist(symbol);
  ReloadWatchlist();
  // A symbol the file lists twice keeps its data while one entry is left.
  if (!Lists(Watchlist(), symbol)) {
    const std::optional<int> request = book_->Remove(symbol);
    if (request && quotes_connection_) quotes_connection_->CancelMarketData(*request);
  }
  Publish();
}

void QuotesService::Move(int from, int to) {
  std::vector<core::InstrumentPtr> moved = Watchlist();
  const int count = static_cast<int>(moved.size());
  if (from == to || from < 0 || to < 0 || from >= count || to >= count) return;
  const core::InstrumentPtr entry = moved[static_cast<size_t>(from)];
  moved.erase(moved.begin() + from);
  moved.insert(moved.begin() + to, entry);
  const std::vector<std::string> order = SymbolsOf(moved);
  SetWatchlist(std::move(moved));
  store_.SetOrder(order);
  emit Changed();
}

void QuotesService::Dispose() {
  if (disposed_) return;
  disposed_ = true;
  disconnect(&connection_, nullptr, this, nullptr);
  Stop(AvailableWhenConnected);
}

void QuotesService::ReloadWatchlist() { SetWatchlist(store_.Load()); }

void QuotesService::SetWatchlist(std::vector<core::InstrumentPtr> instruments) {
  watchlist_->Store(
      std::make_shared<const std::vector<core::InstrumentPtr>>(std::move(instruments)));
}

}  // namespace vc::app
