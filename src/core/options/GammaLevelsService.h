#pragma once

#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "core/options/GammaLevelsSettings.h"
#include "core/options/GammaSnapshot.h"
#include "core/options/UnderlyingIndex.h"

namespace vc::core {

class GammaComparisonLog;

// Fetches what one gamma snapshot of one underlying needs, builds it and keeps the last one: the
// CBOE index chain, then the ETF chain when the settings include it, then RuvuroTrade's key
// levels when they are the source or the only one. Every owner (a chart's gamma controller, the
// main window's regime watcher) has its own service; the downloads themselves are shared by the
// whole process.
//
// A load runs off the caller's thread as a chain of continuations, one step after the other,
// and at most one load per service at a time. LastSnapshot and what RuvuroTrade answered last
// are replaced whole by the load and read from any thread. SnapshotReady and Failed are raised
// on the thread that finished the work (the caller's for Recompute); receivers on other threads
// get them queued. The service may be destroyed while a load runs: the load then ends unseen.
// Its signals must not be connected directly to a receiver that destroys the service.
class GammaLevelsService : public QObject {
  Q_OBJECT

 public:
  // Downloads one CBOE chain.
  using ChainFetch = std::function<QFuture<std::string>(const std::string& url)>;
  // Downloads RuvuroTrade's levels of one symbol.
  using RuvuroFetch = std::function<QFuture<std::string>(const std::string& symbol)>;
  // Unix seconds.
  using Clock = std::function<double()>;

  // Each empty member takes its default.
  struct Seams {
    ChainFetch Fetch;    // the shared CBOE download
    Clock Now;           // the system clock
    RuvuroFetch Ruvuro;  // the shared primary download
    // The shared secondary download, but only with the default primary one: a caller that
    // supplies its own primary function and no secondary one gets no secondary requests.
    RuvuroFetch RuvuroSecondary;
    // Where comparisons of own and RuvuroTrade levels are recorded; none records nothing. Held
    // by every load too, so a load that ends after its owner and the program let the log go
    // still records into a live one.
    std::shared_ptr<GammaComparisonLog> ComparisonLog;
    // The address the chain paths go under, ending in "/"; the build's CBOE address when empty.
    std::string CboeBaseUrl;
  };

  GammaLevelsService();
  explicit GammaLevelsService(Seams seams, QObject* parent = nullptr);
  ~GammaLevelsService() override;

  // Starts a load and returns true; false, doing nothing, while another load of this service
  // runs.
  bool Request(const UnderlyingIndex& underlying, const GammaLevelsSettings& settings);
  // Rebuilds LastSnapshot for new settings from the data held, on the caller's thread, and
  // raises SnapshotReady with it; nothing without a snapshot. Downloads nothing.
  void Recompute(const GammaLevelsSettings& settings);
  // Whether RuvuroTrade's last readable answer is for exactly this symbol.
  bool HasRuvuroFor(const std::string& symbol) const;
  // The snapshot of the last successful load or recompute, whatever underlying it was for.
  std::shared_ptr<const GammaSnapshot> LastSnapshot() const;
  bool IsDownloading() const;

 signals:
  void SnapshotReady(std::shared_ptr<const vc::core::GammaSnapshot> snapshot);
  // The failure's kind name, ": " and its message.
  void Failed(std::string text);

 private:
  class State;
  struct Load;
  const std::shared_ptr<State> state_;
};

}  // namespace vc::core
