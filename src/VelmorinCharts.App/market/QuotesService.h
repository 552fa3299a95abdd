#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/market/DaySeries.h"
#include "core/market/FavoritesStore.h"
#include "core/market/Quote.h"
#include "core/market/QuoteBook.h"
#include "core/marketdata/Instrument.h"
#include "core/util/AtomicSharedPtr.h"
#include "ibkr/feeds/QuotesConnection.h"

namespace vc::app {

class IbkrConnection;

// The waits and the clock of a quotes service; tests shorten or replace them.
struct QuotesServiceTimings {
  ibkr::QuotesConnectionWaits Waits;
  std::chrono::milliseconds PublishInterval{1000};
  // Now in Unix seconds; the system clock when empty.
  std::function<int64_t()> Now;
};

// The live quotes of the watch list. While the IBKR connection is connected it keeps a TWS
// connection of its own (the IBKR client id plus 2) that streams every watched instrument, and
// publishes once a second what the watch list shows: quotes, day lines, market state and zones.
// Without IBKR, or after its own connection failed or dropped, it shows the instruments without
// prices and says why in Status; the next change notice of a connected IBKR starts it again.
//
// Threads: built, used and destroyed on the UI thread. The published maps are replaced as whole
// objects on that thread and never changed afterwards, so a reader may keep one as long as it
// likes. Changed is raised on the UI thread after each publication, stop, Add and Move.
class QuotesService : public QObject {
  Q_OBJECT

 public:
  using QuoteMap = std::map<std::string, std::optional<core::Quote>>;
  using PriceMap = std::map<std::string, std::vector<double>>;
  using PointMap = std::map<std::string, std::vector<core::DayPoint>>;
  using OpenMap = std::map<std::string, bool>;
  using ZoneMap = std::map<std::string, std::string>;

  static constexpr const char* AvailableWhenConnected =
      "Cotizaciones disponibles al conectar con IBKR";
  static constexpr const char* StoppedPrefix = "Cotizaciones detenidas: ";
  static constexpr const char* QuotesConnectionClosed =
      "el Gateway cerró la conexión de cotizaciones";
  static constexpr int ClientIdOffset = 2;

  // Reads the watch list from the store and watches the connection, which must outlive the
  // service. Fails as FavoritesStore::Load fails.
  QuotesService(IbkrConnection& connection, core::FavoritesStore store,
                QuotesServiceTimings timings = {}, QObject* parent = nullptr);
  // Disposes without raising Changed.
  ~QuotesService() override;
  QuotesService(const QuotesService&) = delete;
  QuotesService& operator=(const QuotesService&) = delete;

  // The store of the favourites and the watch list.
  const core::FavoritesStore& Favorites() const { return store_; }
  // The watch list in display order, as last loaded or moved; a symbol may appear twice.
  std::vector<core::InstrumentPtr> Watchlist() const { return *watchlist_->Load(); }
  std::shared_ptr<const QuoteMap> Quotes() const;
  std::shared_ptr<const PriceMap> DayPrices() const;
  std::shared_ptr<const PointMap> DayPoints() const;
  std::shared_ptr<const OpenMap> MarketOpen() const;
  std::shared_ptr<const ZoneMap> SessionZones() const;
  // The line under the watch list; empty while the quotes run.
  const std::string& Status() const { return status_; }
  const QTimer& PublishTimer() const { return publish_timer_; }

  // Stores the instrument in the watch list and, while a quotes connection exists, subscribes
  // it; false, changing nothing, when the store refuses it. Fails as the store fails.
  bool Add(const core::Instrument& instrument);
  // Takes the symbol's first entry out of the watch list; once it is no longer listed its
  // streaming data is cancelled. Publishes at once.
  void Remove(const std::string& symbol);
  // Moves one entry to an index of the list without it and stores the order; nothing for equal
  // or out-of-range indexes.
  void Move(int from, int to);
  // Stops watching the connection and stops the quotes for good.
  void Dispose();

 signals:
  void Changed();

 private:
  // Tests publish prepared quotes through it.
  friend class QuotesServiceProbe;

  void ReactToConnection();
  void Start(int generation);
  void OnOpened(int generation, const std::exception_ptr& failure);
  void OnQuotesGatewayState(int generation);
  void Publish();
  void Stop(const std::string& status);
  void ReloadWatchlist();
  void SetWatchlist(std::vector<core::InstrumentPtr> instruments);

  IbkrConnection& connection_;
  const core::FavoritesStore store_;
  QuotesServiceTimings timings_;
  // Read by the quotes connection on the pool when it subscribes.
  const std::shared_ptr<core::AtomicSharedPtr<const std::vector<core::InstrumentPtr>>> watchlist_;
  QTimer publish_timer_;
  std::shared_ptr<ibkr::QuotesConnection> quotes_connection_;
  std::shared_ptr<core::QuoteBook> book_;  // the quotes connection's, or an empty one
  int generation_ = 0;
  bool disposed_ = false;
  std::shared_ptr<const core::QuotesPublication> publication_;
  std::string status_ = AvailableWhenConnected;
};

}  // namespace vc::app
