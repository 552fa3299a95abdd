#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "VelmorinCharts.App/chart/LoadingShield.h"
#include "core/app/ChartSource.h"
#include "core/marketdata/ChartEngine.h"

namespace vc::app {

// What the charts show while a restarted feed brings their data.
struct FeedCover {
  static constexpr const char* Loading = "Cargando datos…";
  static constexpr const char* WaitingForIbkr = "Esperando conexión con IBKR";
  static constexpr const char* WaitingForRithmic = "Esperando conexión con Rithmic";
  static constexpr const char* Simulating = "Generando datos simulados…";

  QString Message;
  bool WaitForHistory = false;  // else the first candle lifts it
  bool ReleaseAtOnce = false;   // shown for an instant only: nothing is on its way
  bool operator==(const FeedCover&) const = default;

  // ready: the source's broker can deliver now (ignored on the simulated source).
  static FeedCover For(core::ChartSource source, bool ready);
};

// The loading shields of one window's charts, the main chart's first, each paired with the
// engine that draws under it. UI thread only.
class ChartCovers {
 public:
  struct Entry {
    LoadingShield* Shield = nullptr;
    std::shared_ptr<core::ChartEngine> Engine;
  };
  // The shields as they are at each call.
  explicit ChartCovers(std::function<std::vector<Entry>()> entries);

  // Waiting for history: each shield lifts once its own engine has loaded history again.
  void Cover(const QString& message, const QString& symbol, bool wait_for_history);
  void Soften();
  void Release();
  void Advance(int stage);

 private:
  std::function<std::vector<Entry>()> entries_;
};

}  // namespace vc::app
