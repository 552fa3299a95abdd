#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "core/options/OptionPosition.h"
#include "core/util/HandlerGate.h"
#include "ibkr/options/TwsOptionsFeed.h"

namespace vc::app {

// The account's option positions with their greeks, and a status text, for the greeks window.
// It runs an options feed (a TWS connection of its own, the saved client id + 3) while the window
// wants it and the application's IBKR connection is connected, and publishes a snapshot of the
// feed at most once per publish period, only after the feed reported a change.
//
// Threads: everything runs on the UI thread, where the object lives. The feed's signals arrive on
// its reader thread (or on the pool while it connects): they only mark the positions dirty, keep
// the text of a missing market-data subscription, or post a stop to the UI thread. The feed
// connects and is let go of on the pool.
class OptionsGreeksService : public QObject {
  Q_OBJECT

 public:
  static constexpr const char* IdleText = "Las griegas estarán disponibles al conectar con IBKR";
  static constexpr const char* ReadingText = "Leyendo posiciones…";
  static constexpr const char* NoPositionsText = "No hay posiciones en opciones en la cuenta";
  static constexpr const char* NoSubscriptionText =
      "Alguna opción no tiene suscripción de datos de mercado en IBKR";
  static constexpr const char* FeedClosedText = "El Gateway cerró la conexión de opciones";
  static constexpr int FeedClientIdOffset = 3;
  static constexpr int NoMarketDataCode = 354;

  // The connection must outlive the service.
  explicit OptionsGreeksService(
      IbkrConnection& connection,
      std::chrono::milliseconds publish_period = std::chrono::milliseconds(500),
      QObject* parent = nullptr);
  ~OptionsGreeksService() override;
  OptionsGreeksService(const OptionsGreeksService&) = delete;
  OptionsGreeksService& operator=(const OptionsGreeksService&) = delete;

  // Set by the greeks window while it is open; Evaluate acts on it.
  bool Wanted() const { return wanted_; }
  void SetWanted(bool wanted) { wanted_ = wanted; }
  // Sorted by underlying, expiry and strike; only the settings' account when one is set.
  const std::vector<core::OptionPosition>& Positions() const { return positions_; }
  const std::string& Status() const { return status_; }
  // The running feed; null while none runs.
  std::shared_ptr<ibkr::TwsOptionsFeed> Feed() const { return feed_; }

  // Starts the feed when it is wanted and IBKR is connected, stops it otherwise.
  void Evaluate();
  // Stops the feed with the empty text.
  void Dispose();

 signals:
  void Changed();

 private:
  void Start();
  void Stop(const std::string& message);
  // Lets the current feed go on the pool, without publishing.
  void DropFeed();
  void Publish();
  void Hook(ibkr::TwsOptionsFeed& feed, int generation);
  std::string StickyMessage() const;

  IbkrConnection& connection_;
  QTimer publish_timer_;

  // UI thread only.
  std::shared_ptr<ibkr::TwsOptionsFeed> feed_;
  std::vector<core::OptionPosition> positions_;
  std::string status_ = IdleText;
  bool wanted_ = false;

  // Each feed's generation: what an earlier feed still raises is ignored.
  std::atomic<int> generation_{0};
  std::atomic<bool> dirty_{false};
  mutable std::mutex sticky_mutex_;
  std::string sticky_message_;  // under sticky_mutex_

  core::HandlerGate handlers_;  // closed first on destruction
};

}  // namespace vc::app
