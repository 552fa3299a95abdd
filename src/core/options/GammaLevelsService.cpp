/*
 * Downloads option chains and Ruvuro levels step by step, builds a GammaSnapshot from them and
 * signals it to the owner. Request claims the single load slot and starts Load::Run on a pool
 * thread; the load then goes through the index chain, the optional ETF chain, Build and
 * WithSourceAsync, or straight to RuvuroOnly. It ends in State::Succeed or State::Fail, which free
 * the slot. State is held by shared pointer, so a load can outlive the service. Recompute skips
 * the downloads and works from the last snapshot and the held Ruvuro answer.
 */
#include "core/options/GammaLevelsService.h"

#include <QLocale>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "core/options/CboeDownloads.h"
#include "core/options/GammaComparisonLog.h"
#include "core/options/GammaComparisons.h"
#include "core/options/GammaFailures.h"
#include "core/options/GammaSnapshots.h"
#include "core/options/OptionChains.h"
#include "core/options/RuvuroClient.h"
#include "core/options/RuvuroLevels.h"
#include "core/util/AtomicSharedPtr.h"
#include "core/util/Errors.h"
#include "core/util/LocaleSeparators.h"

namespace vc::core {

namespace {

using Expiries = std::vector<RuvuroExpiry>;
// One step of a load, given the body of its download or the failure.
using StepDone = std::function<void(std::string body, std::exception_ptr error)>;
using ExpiriesDone = std::function<void(Expiries expiries, std::exception_ptr error)>;

// These notes end up in SourceNote and tell the user why the levels shown are not simply the fresh
// ones of the chosen source.
constexpr std::string_view kRuvuroNoAnswerNote =
    "RUVURO sin respuesta: se mantienen los datos anteriores";
constexpr std::string_view kRuvuroDownloadingNote = "Ruvuro: descargando...";
constexpr std::string_view kRuvuroNoLevelsNote = "RUVURO SIN NIVELES: niveles propios";
constexpr std::string_view kSecondaryMissingNote = "Ruvuro: etiquetas secundarias no disponibles";

double SystemNow() {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return std::chrono::duration<double>(since_epoch).count();
}

// Keeps the last two digits and pads with a zero, which is enough for days and months: 7 gives
// "07", 31 gives "31".
std::string TwoDigits(unsigned value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

// Starts the download and runs `next` on a pool thread once it has ended, whichever way.
void Await(const std::function<QFuture<std::string>()>& start, StepDone next) {
  QFuture<std::string> future;
  try {
    future = start();
  } catch (...) {
    // No future exists yet, so no continuation could report this failure. The step runs at once on
    // the calling thread; `next` has not been moved from at this point.
    next({}, std::current_exception());
    return;
  }
  // Shared because both continuations below need the same callable.
  auto step = std::make_shared<StepDone>(std::move(next));
  future
      .then(QtFuture::Launch::Async,
            [step](QFuture<std::string> done) {
              std::string body;
              std::exception_ptr error;
              try {
                // The future has already finished, so this does not block; it rethrows a stored
                // failure into the catch below.
                done.waitForFinished();
                // Finished without a result or an exception means cancelled, and result() would
                // have nothing to return.
                if (done.resultCount() > 0) {
                  body = done.result();
                } else {
                  error = std::make_exception_ptr(OperationCanceledError());
                }
              } catch (...) {
                error = std::current_exception();
              }
              (*step)(std::move(body), error);
            })
      // A download cancelled without a failure skips the step above.
      .onCanceled([step] { (*step)({}, std::make_exception_ptr(OperationCanceledError())); });
}

}  // namespace

// What a load and the owner share; a running load keeps it alive after the service is gone.
class GammaLevelsService::State {
 public:
  struct RuvuroHeld {
    std::string Symbol;
    Expiries Value;
  };

  ChainFetch Fetch;
  Clock Now;
  RuvuroFetch Ruvuro;
  RuvuroFetch RuvuroSecondary;
  std::shared_ptr<GammaComparisonLog> ComparisonLog;
  std::string CboeBaseUrl;

  AtomicSharedPtr<const GammaSnapshot> Last;
  // Symbol and expiries are swapped in as one object, so a reader can't pair one symbol with the
  // expiries of another.
  AtomicSharedPtr<const RuvuroHeld> Held;
  // True when the last readable primary answer had to go without its secondary labels. It stays
  // set between loads, so Recompute reports the gap as well.
  std::atomic<bool> SecondaryFailed{false};
  // 0 when idle, 1 while a load runs.
  std::atomic<int> Downloading{0};

  bool HasRuvuroFor(const std::string& symbol) const {
    const std::shared_ptr<const RuvuroHeld> held = Held.Load();
    return held && held->Symbol == symbol;
  }

  // Puts the held Ruvuro levels over a snapshot when the settings or the underlying call for them.
  // It reads only what is held, so a finished load and Recompute can share it. When no suitable
  // expiry is held, the levels stay as they came and SourceNote says why.
  GammaSnapshot WithSource(const GammaSnapshot& snapshot, const GammaLevelsSettings& settings) {
    const bool ruvuro_only = snapshot.Underlying.IsRuvuroOnly();
    if (settings.LevelsSource != GammaLevelsSettings::RuvuroSource && !ruvuro_only) {
      return snapshot;
    }
    GammaSnapshot copy = snapshot;
    const std::shared_ptr<const RuvuroHeld> held = Held.Load();
    // The held answer may belong to the underlying that was loaded before this one.
    if (!held || held->Symbol != snapshot.Underlying.RuvuroSymbol()) {
      copy.SourceNote = std::string(kRuvuroDownloadingNote);
      return copy;
    }
    const std::optional<RuvuroExpiry> expiry =
        RuvuroLevels::ForHorizon(held->Value, settings.MaxDaysToExpiry);
    if (!expiry) {
      copy.SourceNote = std::string(kRuvuroNoLevelsNote);
      return copy;
    }
    if (SecondaryFailed.load() && RuvuroLevels::WantsSecondary(settings)) {
      copy.SourceNote = std::string(kSecondaryMissingNote);
    }
    if (!ruvuro_only) {
      // Takes the levels from `snapshot`, which still holds the program's own; those in `copy` are
      // replaced below. A Ruvuro-only underlying has no own levels to compare.
      copy.Comparison = GammaComparisons::Compare(snapshot.Levels, *expiry);
      if (ComparisonLog != nullptr) {
        ComparisonLog->Record(snapshot.Underlying, *expiry, *copy.Comparison, Now());
      }
    }
    copy.Levels = RuvuroLevels::Apply(snapshot.Levels, *expiry);
    // Day comes before month in every locale; only the separator follows the locale. 5 March gives
    // "Ruvuro 05/03" where the separator is "/".
    copy.SourceLabel = "Ruvuro " + TwoDigits(static_cast<unsigned>(expiry->Expiry.day())) +
                       DateSeparator(QLocale()) +
                       TwoDigits(static_cast<unsigned>(expiry->Expiry.month()));
    copy.ExtraLines = RuvuroLevels::ExtraLines(*expiry, settings);
    return copy;
  }

  void Succeed(GammaSnapshot snapshot) {
    auto published = std::make_shared<const GammaSnapshot>(std::move(snapshot));
    // The snapshot is stored and the slot freed before the signal, so a directly connected
    // receiver finds it in LastSnapshot and can already start the next Request.
    Last.Store(published);
    Downloading.store(0);
    // Held during the emit, so the destructor's SetOwner(nullptr) waits until the signal is out
    // and the owner can't vanish halfway. The mutex is not recursive, which is why a direct
    // receiver must not destroy the service.
    std::lock_guard lock(owner_mutex_);
    if (owner_ != nullptr) emit owner_->SnapshotReady(published);
  }

  // Frees the slot and reports the error. Last is not touched, so the previous snapshot stays
  // available after a failed load.
  void Fail(const std::exception_ptr& error) {
    const std::string text = GammaFailures::Text(error);
    Downloading.store(0);
    std::lock_guard lock(owner_mutex_);
    if (owner_ != nullptr) emit owner_->Failed(text);
  }

  void SetOwner(GammaLevelsService* owner) {
    std::lock_guard lock(owner_mutex_);
    owner_ = owner;
  }

 private:
  std::mutex owner_mutex_;
  GammaLevelsService* owner_ = nullptr;
};

// One load, handed from step to step; only the running step touches it.
struct GammaLevelsService::Load {
  std::shared_ptr<State> Shared;
  UnderlyingIndex Underlying;
  GammaLevelsSettings Settings;
  // Read once in Run and used for parsing and building, so both chains of a load are judged at the
  // same moment.
  double Now = 0;
  OptionChain Chain;
  // At most one of EtfChain and EtfError is set, and neither when the settings leave the ETF out.
  std::optional<OptionChain> EtfChain;
  std::optional<std::string> EtfError;

  static void Run(const std::shared_ptr<Load>& load);

 private:
  static void FetchEtf(const std::shared_ptr<Load>& load);
  static void Build(const std::shared_ptr<Load>& load);
  static void WithSourceAsync(const std::shared_ptr<Load>& load, GammaSnapshot snapshot);
  static void RuvuroOnly(const std::shared_ptr<Load>& load);
  static void FetchRuvuro(const std::shared_ptr<Load>& load, const std::string& symbol,
                          ExpiriesDone done);
};

void GammaLevelsService::Load::Run(const std::shared_ptr<Load>& load) {
  try {
    load->Now = load->Shared->Now();
    if (load->Underlying.IsRuvuroOnly()) {
      RuvuroOnly(load);
      return;
    }
    const std::string url = load->Underlying.IndexChainUrl(load->Shared->CboeBaseUrl);
    // The start function may capture by reference because Await calls it before returning. The
    // step runs later, so it captures `load` by value, which also keeps the load alive.
    Await([&] { return load->Shared->Fetch(url); },
          [load](std::string body, std::exception_ptr error) {
            if (!error) {
              try {
                // A body that can't be parsed is turned into `error`, so it takes the same path as
                // a failed download.
                load->Chain = OptionChains::Parse(body, load->Now);
              } catch (...) {
                error = std::current_exception();
              }
            }
            if (error) {
              load->Shared->Fail(error);
            } else if (load->Settings.IncludeEtf) {
              FetchEtf(load);
            } else {
              Build(load);
            }
          });
  } catch (...) {
    load->Shared->Fail(std::current_exception());
  }
}

void GammaLevelsService::Load::FetchEtf(const std::shared_ptr<Load>& load) {
  const std::string url = load->Underlying.EtfChainUrl(load->Shared->CboeBaseUrl);
  Await([&] { return load->Shared->Fetch(url); },
        [load](std::string body, std::exception_ptr error) {
          if (!error) {
            try {
              load->EtfChain = OptionChains::Parse(body, load->Now);
            } catch (...) {
              error = std::current_exception();
            }
          }
          if (error) {
            // A missing ETF only leaves its options out; a time-out gives the whole load up.
            if (GammaFailures::IsCancellation(error)) {
              load->Shared->Fail(error);
              return;
            }
            load->EtfChain.reset();
            load->EtfError = GammaFailures::KindName(error);
          }
          Build(load);
        });
}

void GammaLevelsService::Load::Build(const std::shared_ptr<Load>& load) {
  std::optional<GammaSnapshot> snapshot;
  try {
    snapshot = GammaSnapshots::Build(load->Underlying, load->Chain, load->EtfChain, load->Settings,
                                     load->Now, load->EtfError);
  } catch (...) {
    load->Shared->Fail(std::current_exception());
    return;
  }
  // Outside the try on purpose of scope: from here on the later steps report their own failures.
  WithSourceAsync(load, std::move(*snapshot));
}

void GammaLevelsService::Load::WithSourceAsync(const std::shared_ptr<Load>& load,
                                               GammaSnapshot snapshot) {
  if (load->Settings.LevelsSource != GammaLevelsSettings::RuvuroSource) {
    load->Shared->Succeed(std::move(snapshot));
    return;
  }
  // Copied out before the snapshot is moved into the continuation below.
  const std::string symbol = snapshot.Underlying.RuvuroSymbol();
  FetchRuvuro(
      load, symbol,
      [load, symbol, own = std::move(snapshot)](Expiries expiries, std::exception_ptr error) {
        State& shared = *load->Shared;
        try {
          if (!error) {
            // Stored first, because WithSource reads the expiries from Held and not from this
            // step.
            shared.Held.Store(std::make_shared<const State::RuvuroHeld>(
                State::RuvuroHeld{symbol, std::move(expiries)}));
            shared.Succeed(shared.WithSource(own, load->Settings));
          } else if (GammaFailures::IsCancellation(error)) {
            shared.Fail(error);
          } else if (shared.HasRuvuroFor(symbol)) {
            // An earlier answer for the same symbol beats falling back to own levels. The note is
            // set after WithSource so that it replaces whatever note that call left.
            GammaSnapshot held = shared.WithSource(own, load->Settings);
            held.SourceNote = std::string(kRuvuroNoAnswerNote);
            shared.Succeed(std::move(held));
          } else {
            // `own` is const inside this lambda, so the note goes on a copy.
            GammaSnapshot fallback = own;
            fallback.SourceNote =
                "RUVURO NO DISPONIBLE (" + GammaFailures::KindName(error) + "): niveles propios";
            shared.Succeed(std::move(fallback));
          }
        } catch (...) {
          shared.Fail(std::current_exception());
        }
      });
}

void GammaLevelsService::Load::RuvuroOnly(const std::shared_ptr<Load>& load) {
  const std::string symbol = load->Underlying.RuvuroSymbol();
  FetchRuvuro(load, symbol, [load, symbol](Expiries expiries, std::exception_ptr error) {
    State& shared = *load->Shared;
    if (error) {
      // There are no own levels to fall back on here, so any failure ends the load.
      shared.Fail(error);
      return;
    }
    double spot = 0;
    std::optional<double> last_trade;
    for (const RuvuroExpiry& expiry : expiries) {
      // Takes the first positive spot in the order of the expiries: missing, 0, 5400 gives 5400.
      // Without one, spot stays 0.
      if (spot == 0 && expiry.Spot && *expiry.Spot > 0) spot = *expiry.Spot;
      if (!last_trade && expiry.SnapshotAt) last_trade = expiry.SnapshotAt;
    }
    // Comes after the loop because it moves `expiries` away, and before WithSource, which reads
    // Held.
    shared.Held.Store(
        std::make_shared<const State::RuvuroHeld>(State::RuvuroHeld{symbol, std::move(expiries)}));
    // Stands in for a built snapshot: no chain was downloaded, so it carries only the underlying,
    // the spot and the times, and WithSource adds the levels.
    GammaSnapshot placeholder;
    placeholder.Underlying = load->Underlying;
    placeholder.Levels.Spot = spot;
    placeholder.Chain.Spot = spot;
    placeholder.Chain.LoadedUtc = load->Now;
    placeholder.Chain.LastTradeUtc = last_trade.value_or(load->Now);
    try {
      shared.Succeed(shared.WithSource(placeholder, load->Settings));
    } catch (...) {
      shared.Fail(std::current_exception());
    }
  });
}

// Fetches the primary levels, then the secondary ones if such a function is set, and passes the
// result to `done`. A primary failure is passed on as an error, while a secondary one costs only
// the secondary labels unless it is a cancellation.
void GammaLevelsService::Load::FetchRuvuro(const std::shared_ptr<Load>& load,
                                           const std::string& symbol, ExpiriesDone done) {
  auto finish = std::make_shared<ExpiriesDone>(std::move(done));
  Await([&] { return load->Shared->Ruvuro(symbol); },
        [load, symbol, finish](std::string body, std::exception_ptr error) {
          if (error) {
            (*finish)({}, error);
            return;
          }
          Expiries primary;
          try {
            primary = RuvuroLevels::Parse(body);
          } catch (...) {
            (*finish)({}, std::current_exception());
            return;
          }
          State& shared = *load->Shared;
          // Cleared only once a primary answer could be read; after a failed one, the flag still
          // describes the answer in Held.
          shared.SecondaryFailed.store(false);
          if (!shared.RuvuroSecondary) {
            (*finish)(std::move(primary), nullptr);
            return;
          }
          // Asked on every fetch: the settings only decide whether its absence is reported.
          Await([&] { return shared.RuvuroSecondary(symbol); },
                [load, finish, primary = std::move(primary)](std::string secondary,
                                                             std::exception_ptr failure) {
                  if (!failure) {
                    try {
                      (*finish)(RuvuroLevels::MergeSecondary(primary, secondary), nullptr);
                      return;
                    } catch (...) {
                      failure = std::current_exception();
                    }
                  }
                  if (GammaFailures::IsCancellation(failure)) {
                    (*finish)({}, failure);
                    return;
                  }
                  // Set before the primary levels are handed on, since WithSource checks the flag
                  // while handling them.
                  load->Shared->SecondaryFailed.store(true);
                  (*finish)(primary, nullptr);
                });
        });
}

GammaLevelsService::GammaLevelsService() : GammaLevelsService(Seams{}) {}

GammaLevelsService::GammaLevelsService(Seams seams, QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
  State& state = *state_;
  state.Fetch = seams.Fetch ? std::move(seams.Fetch) : ChainFetch(&CboeDownloads::DownloadAsync);
  state.Now = seams.Now ? std::move(seams.Now) : Clock(&SystemNow);
  // With a custom primary function the secondary one is taken as given, even when empty, and
  // FetchRuvuro then skips that request.
  if (seams.Ruvuro) {
    state.Ruvuro = std::move(seams.Ruvuro);
    state.RuvuroSecondary = std::move(seams.RuvuroSecondary);
  } else {
    state.Ruvuro = &RuvuroClient::DownloadAsync;
    state.RuvuroSecondary = seams.RuvuroSecondary
                                ? std::move(seams.RuvuroSecondary)
                                : RuvuroFetch(&RuvuroClient::DownloadSecondaryAsync);
  }
  state.ComparisonLog = std::move(seams.ComparisonLog);
  state.CboeBaseUrl = seams.CboeBaseUrl.empty() ? std::string(UnderlyingIndex::CboeBaseUrl())
                                                : std::move(seams.CboeBaseUrl);
  state.SetOwner(this);
}

GammaLevelsService::~GammaLevelsService() { state_->SetOwner(nullptr); }

bool GammaLevelsService::Request(const UnderlyingIndex& underlying,
                                 const GammaLevelsSettings& settings) {
  int idle = 0;
  // Checks and claims the slot in one atomic step, so of two simultaneous calls only one starts a
  // load.
  if (!state_->Downloading.compare_exchange_strong(idle, 1)) return false;
  auto load = std::make_shared<Load>();
  load->Shared = state_;
  load->Underlying = underlying;
  load->Settings = settings;
  QThreadPool::globalInstance()->start([load] { Load::Run(load); });
  return true;
}

void GammaLevelsService::Recompute(const GammaLevelsSettings& settings) {
  const std::shared_ptr<const GammaSnapshot> last = state_->Last.Load();
  if (!last) return;
  // A Ruvuro-only snapshot has no chains to build from, so the last one is reused as the base.
  GammaSnapshot rebuilt = last->Underlying.IsRuvuroOnly()
                              ? *last
                              : GammaSnapshots::Build(last->Underlying, last->Chain, last->EtfChain,
                                                      settings, state_->Now(), last->EtfError);
  // If rebuilding throws, the exception reaches the caller before Last is replaced and no signal
  // is raised.
  auto published = std::make_shared<const GammaSnapshot>(state_->WithSource(rebuilt, settings));
  state_->Last.Store(published);
  emit SnapshotReady(published);
}

bool GammaLevelsService::HasRuvuroFor(const std::string& symbol) const {
  return state_->HasRuvuroFor(symbol);
}

std::shared_ptr<const GammaSnapshot> GammaLevelsService::LastSnapshot() const {
  return state_->Last.Load();
}

bool GammaLevelsService::IsDownloading() const { return state_->Downloading.load() == 1; }

}  // namespace vc::core
