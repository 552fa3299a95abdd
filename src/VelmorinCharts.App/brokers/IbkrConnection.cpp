/*
 * Owns the current gateway link and turns its events into account, position, PnL and latency
 * figures that the getters read under mutex_. ConnectAsync marks an attempt, drops the old
 * gateway, saves the settings and posts the handshake to the worker, whose ticks also restore a
 * dropped link and measure latency. Gateway signals are handled directly on the emitting thread,
 * so handlers lock mutex_ for shared state and raise Changed only after releasing it. attempt_ is
 * the mark of the running attempt: an attempt that no longer finds itself there has been
 * abandoned.
 */
#include "VelmorinCharts.App/brokers/IbkrConnection.h"

#include <QPromise>
#include <QRandomGenerator>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>

#include "VelmorinCharts.App/brokers/IbkrSettingsFile.h"
#include "core/trading/PanelRows.h"
#include "core/trading/SessionFutures.h"
#include "core/util/AppLog.h"
#include "core/util/AsyncContinuations.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "core/util/NumberFormat.h"
#include "core/util/SetAsideUnreadable.h"
#include "core/util/Utf8.h"

namespace vc::app {

namespace {

using ibkr::TwsConnectionSettings;
using ibkr::TwsConnectionState;
using ibkr::TwsGateway;

constexpr const char* kObjectName = "IbkrConnection";
constexpr size_t kMaxRecentMessages = 30;
// The gateway's mark for a PnL figure it does not know.
constexpr double kUnsetPnl = 1e300;

// Ignores case, so "du123" and "DU123" name the same account.
bool SameAccount(std::string_view a, std::string_view b) {
  return core::ToUpperInvariant(a) == core::ToUpperInvariant(b);
}

std::exception_ptr Disposed() {
  return std::make_exception_ptr(core::ObjectDisposedError(kObjectName));
}

}  // namespace

// One connect attempt: the mark of the running one, and how it learns the outcome of its
// handshake (from its gateway's state, or a "no" from Disconnect or Dispose): the first
// completion counts.
class IbkrConnection::AttemptSignal {
 public:
  // Notifies after releasing the lock, so the woken waiter does not run straight into a held
  // mutex.
  void Complete(bool connected) {
    {
      std::lock_guard lock(mutex_);
      if (result_) return;
      result_ = connected;
    }
    completed_.notify_all();
  }

  // The outcome, or none when the time ran out first.
  std::optional<bool> Wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    // The predicate covers spurious wake-ups and an outcome that came before the wait, which then
    // returns at once.
    completed_.wait_for(lock, timeout, [this] { return result_.has_value(); });
    return result_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable completed_;
  std::optional<bool> result_;
};

// The worker's thread starts inside this constructor and its ticks use this object, so the members
// they touch must be built before worker_. settings_ is likewise read through settings_path_,
// which has to exist first.
IbkrConnection::IbkrConnection(std::optional<std::string> settings_path,
                               IbkrConnectionTimings timings, QObject* parent)
    : QObject(parent),
      settings_path_(std::move(settings_path)),
      timings_(timings),
      fan_out_(std::make_shared<core::IbOrderFanOut>()),
      trading_port_(*this),
      session_opener_(fan_out_, timings.ContractWait),
      settings_(LoadSettings(settings_path_)),
      worker_("IBKR conexion", {{timings.ReconnectPeriod, [this] { ReconnectIfDropped(); }},
                                {timings.LatencyPeriod, [this] { MeasureLatency(); }}}) {
  // Each change is passed on to users of the trading port, on the thread that raised it.
  connect(this, &IbkrConnection::Changed, &trading_port_, &core::IIbkrTradingConnection::Changed,
          Qt::DirectConnection);
}

// Dispose ends the link and the worker first. A gateway still held elsewhere could emit later, so
// handlers_, which the signal handlers pass through, is closed before the members go.
IbkrConnection::~IbkrConnection() {
  Dispose();
  handlers_.Close();
}

int32_t IbkrConnection::NewClientId() {
  // bounded excludes its upper limit, so the result is a multiple of ten from 1,000 to 989,990: a
  // draw of 4,217 gives 42,170.
  return 10 * QRandomGenerator::global()->bounded(100, 99'000);
}

// Falls back to defaults with a fresh client id when there is no path, no file or no readable
// content. It runs during construction, so file errors are logged here and do not stop the
// program.
TwsConnectionSettings IbkrConnection::LoadSettings(const std::optional<std::string>& path) {
  const TwsConnectionSettings defaults = TwsConnectionSettings::Default(NewClientId(), "");
  if (!path) return defaults;
  std::optional<TwsConnectionSettings> read;
  try {
    const std::optional<std::string> text = core::ReadFileIfExists(*path);
    if (!text) return defaults;
    // Text that cannot be used may also come back as none without an exception; both cases meet at
    // the check below.
    read = IbkrSettingsFile::FromJsonText(*text);
  } catch (const std::exception& error) {
    core::AppLog::Warning("No se pudo leer la conexión IBKR guardada en " + *path + ": " +
                          error.what());
  }
  if (!read) {
    // A later connect saves over it: a copy keeps what the user had.
    core::SetAsideUnreadable(*path);
    return defaults;
  }
  // A saved client id of 17 is replaced by a drawn one and written back, so the next start reads
  // the same new id instead of drawing again.
  if (read->ClientId != 17) return *read;
  TwsConnectionSettings renewed = *read;
  renewed.ClientId = NewClientId();
  try {
    core::WriteFileAtomically(*path, IbkrSettingsFile::ToJsonText(renewed));
  } catch (const std::exception&) {
    core::AppLog::Warning("No se pudo guardar la conexión IBKR en " + *path,
                          std::current_exception());
    return defaults;
  }
  return renewed;
}

// A write error propagates, and both callers turn it into a failed future. Without a path the
// settings live only in memory.
void IbkrConnection::SaveSettings() {
  if (!settings_path_) return;
  const std::string text = IbkrSettingsFile::ToJsonText(Settings());
  // A lock of its own keeps two saves from writing at once, while mutex_ stays free and getters do
  // not wait for the disk.
  std::lock_guard lock(save_mutex_);
  core::CreateParentFolders(*settings_path_);
  core::WriteFileAtomically(*settings_path_, text);
}

// The caller must hold mutex_. While an attempt runs, a missing or disconnected gateway still
// reads as Connecting, so the gap between dropping the old one and connecting the new one does not
// show as a disconnect; Connected shows through at once.
TwsConnectionState IbkrConnection::StateLocked() const {
  const TwsConnectionState gateway_state =
      gateway_ ? gateway_->State() : TwsConnectionState::Disconnected;
  if (attempt_ && gateway_state != TwsConnectionState::Connected) {
    return TwsConnectionState::Connecting;
  }
  return gateway_state;
}

TwsConnectionState IbkrConnection::State() const {
  std::lock_guard lock(mutex_);
  return StateLocked();
}

// The gateway is asked under the lock rather than through a copy of its pointer: a copy held by
// a gateway's reader thread (a Changed receiver there) could be the last one after a drop, and a
// gateway must not be destroyed on its own reader.
std::string IbkrConnection::Account() const {
  std::lock_guard lock(mutex_);
  return gateway_ ? gateway_->Account() : std::string();
}

std::vector<std::string> IbkrConnection::Accounts() const {
  std::lock_guard lock(mutex_);
  return gateway_ ? gateway_->ManagedAccounts() : std::vector<std::string>();
}

bool IbkrConnection::LinkToBrokerUp() const {
  std::lock_guard lock(mutex_);
  return gateway_ && gateway_->LinkToBrokerUp();
}

std::optional<double> IbkrConnection::LatencyMs() const {
  std::lock_guard lock(mutex_);
  // The last measurement stays stored after a drop, but it is not shown unless the link is up.
  return StateLocked() == TwsConnectionState::Connected ? latency_ms_ : std::nullopt;
}

// Positive when the gateway's clock is ahead: it reads 12:00:02.5 while the local one reads
// 12:00:01, and the shift is 1.5.
double IbkrConnection::GatewayArrivalShiftSeconds() const {
  std::lock_guard lock(mutex_);
  return clock_offset_seconds_;
}

std::string IbkrConnection::LastError() const {
  std::lock_guard lock(mutex_);
  return last_error_;
}

std::optional<double> IbkrConnection::AvailableFundsDollars() const {
  std::lock_guard lock(mutex_);
  if (!available_funds_) return std::nullopt;
  // The rate is account currency per dollar, hence the division: 9,000 at a rate of 0.9 gives
  // 10,000 dollars.
  return *available_funds_ / exchange_rate_.value_or(1.0);
}

AccountBalance IbkrConnection::Balance() const {
  std::lock_guard lock(mutex_);
  return AccountBalance{.Currency = net_liquidation_currency_, .Amount = net_liquidation_};
}

// This, OpenPnl and PnlCurrency pass the same currency and rate to PnlForDisplay; change them
// together, or an amount may be shown with the wrong currency.
std::optional<double> IbkrConnection::ClosedPnl() const {
  std::lock_guard lock(mutex_);
  return core::PanelRows::PnlForDisplay(realized_pnl_, net_liquidation_currency_, exchange_rate_)
      .Amount;
}

std::optional<double> IbkrConnection::OpenPnl() const {
  std::lock_guard lock(mutex_);
  return core::PanelRows::PnlForDisplay(unrealized_pnl_, net_liquidation_currency_, exchange_rate_)
      .Amount;
}

std::string IbkrConnection::PnlCurrency() const {
  std::lock_guard lock(mutex_);
  // The 1.0 is a dummy amount: only the currency of the result is used.
  return core::PanelRows::PnlForDisplay(1.0, net_liquidation_currency_, exchange_rate_).Currency;
}

// The caller shares ownership, so the gateway may outlive its drop here. The last copy must not be
// released on the gateway's own reader thread.
std::shared_ptr<TwsGateway> IbkrConnection::Gateway() const {
  std::lock_guard lock(mutex_);
  return gateway_;
}

std::vector<std::string> IbkrConnection::RecentMessages() const {
  std::lock_guard lock(mutex_);
  return {recent_messages_.begin(), recent_messages_.end()};
}

std::vector<ibkr::TwsPosition> IbkrConnection::Positions() const {
  std::lock_guard lock(mutex_);
  std::vector<ibkr::TwsPosition> positions;
  positions.reserve(positions_.size());
  for (const auto& [key, position] : positions_) positions.push_back(position);
  return positions;
}

// With accounts DU1 and DU2, a saved "du2" needs no choice, while an empty or unlisted one does; a
// single account raises no question. State, accounts and settings are read under separate locks,
// so a change in between can mix two moments.
bool IbkrConnection::NeedsAccountChoice() const {
  if (State() != TwsConnectionState::Connected) return false;
  const std::vector<std::string> accounts = Accounts();
  if (accounts.size() <= 1) return false;
  const std::string saved = Settings().Account;
  return saved.empty() || std::none_of(accounts.begin(), accounts.end(), [&](const auto& account) {
           return SameAccount(account, saved);
         });
}

TwsConnectionSettings IbkrConnection::Settings() const {
  std::lock_guard lock(mutex_);
  return settings_;
}

// The future holds none on success and a Spanish text when the gateway refused or stayed silent.
// It fails with an exception when the object is disposed, the settings cannot be saved or the
// attempt throws.
QFuture<std::optional<std::string>> IbkrConnection::ConnectAsync(TwsConnectionSettings settings) {
  using Outcome = std::optional<std::string>;
  const auto attempt = std::make_shared<AttemptSignal>();
  {
    std::lock_guard lock(mutex_);
    if (disposed_) return core::FailedFuture<Outcome>(Disposed());
    if (attempt_) return core::CompletedFuture(Outcome(AlreadyConnecting));
    // Marked under the same lock as the checks, so two callers, or a caller and the reconnect
    // tick, cannot both start an attempt.
    attempt_ = attempt;
    last_error_.clear();
  }
  emit Changed();
  auto promise = std::make_shared<QPromise<Outcome>>();
  QFuture<Outcome> future = promise->future();
  promise->start();
  // Captures by reference, so it must be used only before this function returns; the posted job
  // takes its own copies.
  auto fail = [&](std::exception_ptr error) {
    EndAttempt(attempt);
    promise->setException(std::move(error));
    promise->finish();
    // Finished here, on the caller's thread: no continuation can land on the worker.
    return future;
  };
  try {
    // The old link goes before the new settings are stored, so its figures are gone while the new
    // handshake runs.
    DropGateway();
    {
      std::lock_guard lock(mutex_);
      settings_ = settings;
    }
    // A save that fails ends the attempt before anything connects.
    SaveSettings();
  } catch (...) {
    return fail(std::current_exception());
  }
  // The handshake wait can last the whole timeout, so it runs on the worker and not on the calling
  // thread.
  const bool queued = worker_.Post([this, settings = std::move(settings), attempt, promise] {
    Outcome error;
    try {
      error = Attempt(settings, attempt);
    } catch (...) {
      EndAttempt(attempt);
      promise->setException(std::current_exception());
      promise->finish();
      return;
    }
    // The attempt ends before the promise finishes, so a continuation sees the final state and may
    // connect again without being told that one is running. Success turns automatic reconnection
    // on and a failed answer turns it off; the exception path above leaves it as it was.
    EndAttempt(attempt, !error.has_value());
    promise->addResult(std::move(error));
    promise->finish();
  });
  // The worker refuses jobs once Dispose has stopped it, which can happen after the disposed_
  // check above.
  if (!queued) return fail(Disposed());
  // The worker finishes this promise; a continuation run there would hold up its jobs and ticks.
  return core::WithAsyncContinuations(std::move(future));
}

QFuture<std::optional<std::string>> IbkrConnection::SelectAccountAsync(std::string account) {
  using Outcome = std::optional<std::string>;
  // Without a gateway Account() is empty, so a named account takes this path and connects.
  if (!SameAccount(account, Account())) {
    TwsConnectionSettings settings = Settings();
    settings.Account = std::move(account);
    return ConnectAsync(std::move(settings));
  }
  bool remembered = false;
  {
    std::lock_guard lock(mutex_);
    // The account is already in use, so no reconnect is needed; the choice is only stored when
    // none was saved.
    if (settings_.Account.empty()) {
      settings_.Account = std::move(account);
      remembered = true;
    }
  }
  if (remembered) {
    try {
      SaveSettings();
    } catch (...) {
      return core::FailedFuture<Outcome>(std::current_exception());
    }
  }
  return core::CompletedFuture(Outcome());
}

void IbkrConnection::Disconnect() {
  std::shared_ptr<AttemptSignal> abandoned;
  {
    std::lock_guard lock(mutex_);
    // Stops the reconnect tick from bringing back a link the user ended.
    keep_connected_ = false;
    // Left running, an attempt would keep the state at Connecting, and one that had not made
    // its gateway current yet would bring the link up again after this.
    abandoned = std::move(attempt_);
    attempt_.reset();
  }
  DropGateway();
  // Completed after attempt_ was cleared, so the woken attempt finds itself abandoned and leaves
  // last_error_ alone. Its EndAttempt then does not touch keep_connected_ either.
  if (abandoned) abandoned->Complete(false);
  emit Changed();
}

void IbkrConnection::Dispose() {
  std::shared_ptr<AttemptSignal> attempt;
  {
    std::lock_guard lock(mutex_);
    if (disposed_) return;
    // Attempt tests this flag under the same lock in which it stores its gateway: either the
    // gateway is already there for DropGateway to take, or Attempt throws and never connects.
    disposed_ = true;
    attempt = attempt_;
  }
  // Disconnecting the gateway also ends a handshake under way; a running attempt stops waiting.
  DropGateway();
  if (attempt) attempt->Complete(false);
  // Last, because it joins the thread: an attempt not yet told to stop would hold this call until
  // its handshake wait ran out. Connects still queued run and fail at the disposed_ check, so
  // their futures finish.
  worker_.Stop();
}

// Runs on the worker and blocks it until the handshake is answered or times out. None means
// connected; otherwise the text is what the user reads.
std::optional<std::string> IbkrConnection::Attempt(const TwsConnectionSettings& settings,
                                                   const std::shared_ptr<AttemptSignal>& attempt) {
  auto gateway = std::make_shared<TwsGateway>(settings, std::nullopt, false);
  // The dispatcher shares the fan-out, so a gateway kept by someone else never reaches a freed
  // one.
  gateway->SetOrderDispatcher(
      [fan_out = fan_out_](core::IbOrderAction action) { fan_out->Post(action); });
  // Subscribed before Connect, so a state change raised during that call already reaches the
  // attempt.
  Subscribe(*gateway, attempt);
  bool abandoned = false;
  {
    std::lock_guard lock(mutex_);
    if (disposed_) throw core::ObjectDisposedError(kObjectName);
    abandoned = attempt_ != attempt;
    // Stored under the lock that confirmed the attempt is still wanted; a Disconnect after this
    // point finds the gateway and drops it.
    if (!abandoned) gateway_ = gateway;
  }
  // An abandoned attempt has its "no" already and never connects.
  if (!abandoned) gateway->Connect();
  const std::optional<bool> answer = attempt->Wait(timings_.HandshakeWait);
  // Both a refusal and a timeout go on below: an empty optional does not equal true.
  if (answer == true) return std::nullopt;
  const std::string where = settings.Host + ":" + std::to_string(settings.Port);
  const std::string text =
      answer ? "No se pudo conectar con " + where +
                   ". ¿Está el Gateway encendido y con la sesión iniciada?"
             : "El Gateway de " + where + " no respondió en " +
                   std::to_string(
                       std::chrono::duration_cast<std::chrono::seconds>(timings_.HandshakeWait)
                           .count()) +
                   " s. Revisa que no tenga activado «solo localhost» y que el clientId " +
                   std::to_string(settings.ClientId) + " no esté en uso.";
  {
    std::lock_guard lock(mutex_);
    // An abandoned attempt did not fail: the user stopped it.
    if (attempt_ == attempt) last_error_ = text;
  }
  // It stays the current gateway, now disconnected.
  gateway->Disconnect();
  return text;
}

// Handlers run on the thread that emits and need no event loop. The state handler keeps a shared
// copy of its own attempt's signal, so a late event from an old gateway cannot complete a newer
// attempt.
void IbkrConnection::Subscribe(TwsGateway& gateway, const std::shared_ptr<AttemptSignal>& signal) {
  // A plain pointer: a shared one held in the gateway's own connections would keep the gateway
  // alive forever.
  const TwsGateway* sender = &gateway;
  constexpr Qt::ConnectionType kDirect = Qt::DirectConnection;
  connect(
      &gateway, &TwsGateway::StateChanged, this,
      [this, signal](TwsConnectionState state) {
        handlers_.Run([&] { OnStateChanged(*signal, state); });
      },
      kDirect);
  connect(
      &gateway, &TwsGateway::MessageReceived, this,
      [this, sender](const ibkr::TwsMessage& message) {
        handlers_.Run([&] { OnMessage(sender, message); });
      },
      kDirect);
  connect(
      &gateway, &TwsGateway::LatencyMeasured, this,
      [this](core::TimeSpan latency) { handlers_.Run([&] { OnLatency(latency); }); }, kDirect);
  connect(
      &gateway, &TwsGateway::GatewayClockMeasured, this,
      [this](core::TimeSpan, const QDateTime& gateway_time) {
        handlers_.Run([&] { OnGatewayClock(gateway_time); });
      },
      kDirect);
  connect(
      &gateway, &TwsGateway::PositionReceived, this,
      [this](const ibkr::TwsPosition& position) { handlers_.Run([&] { OnPosition(position); }); },
      kDirect);
  connect(
      &gateway, &TwsGateway::AccountValueReceived, this,
      [this, sender](const std::string& account, const std::string& key, double value,
                     const std::string& currency) {
        handlers_.Run([&] { OnAccountValue(*sender, account, key, value, currency); });
      },
      kDirect);
  connect(
      &gateway, &TwsGateway::PnlReceived, this,
      [this](double, double unrealized, double realized) {
        handlers_.Run([&] { OnPnl(unrealized, realized); });
      },
      kDirect);
}

// An attempt clears only its own mark. If the user disconnected and connected again meanwhile, the
// newer attempt and its keep_connected_ stay untouched. An empty keep_connected leaves the
// reconnect wish as it was.
void IbkrConnection::EndAttempt(const std::shared_ptr<AttemptSignal>& attempt,
                                std::optional<bool> keep_connected) {
  {
    std::lock_guard lock(mutex_);
    if (attempt_ == attempt) {
      attempt_.reset();
      if (keep_connected) keep_connected_ = *keep_connected;
    }
  }
  emit Changed();
}

// Takes the pointer and clears the figures in one locked step, so no getter sees the old account's
// money or positions without its gateway.
void IbkrConnection::DropGateway() {
  std::shared_ptr<TwsGateway> taken;
  {
    std::lock_guard lock(mutex_);
    taken = std::move(gateway_);
    gateway_.reset();
    positions_.clear();
    net_liquidation_.reset();
    available_funds_.reset();
    exchange_rate_.reset();
    realized_pnl_.reset();
    unrealized_pnl_.reset();
  }
  if (!taken) return;
  // Called without the lock: disconnecting can raise StateChanged directly, and its receivers ask
  // for State, which locks mutex_.
  taken->Disconnect();
  Retire(std::move(taken));
}

// The empty job exists only to carry the reference to the worker, which releases it there. A drop
// can start in a Changed receiver on the gateway's reader thread, where destroying the gateway is
// not allowed.
void IbkrConnection::Retire(std::shared_ptr<TwsGateway> gateway) {
  // Refused once the worker has stopped: the gateway then goes here.
  worker_.Post([gateway = std::move(gateway)] {});
}

// A worker tick: it acts only while the link is wanted, no attempt runs and the gateway is missing
// or fully disconnected. The attempt mark is set under that same lock, so a ConnectAsync arriving
// meanwhile is answered with AlreadyConnecting.
void IbkrConnection::ReconnectIfDropped() {
  TwsConnectionSettings settings;
  const auto attempt = std::make_shared<AttemptSignal>();
  {
    std::lock_guard lock(mutex_);
    if (!keep_connected_ || attempt_ || disposed_) return;
    if (gateway_ && gateway_->State() != TwsConnectionState::Disconnected) return;
    attempt_ = attempt;
    settings = settings_;
  }
  emit Changed();
  try {
    DropGateway();
    // Its error lands in LastError; the link is still wanted, so a later tick tries again.
    Attempt(settings, attempt);
  } catch (...) {
    core::AppLog::Warning("No se pudo reconectar con el Gateway", std::current_exception());
  }
  // Passes no keep_connected, so a failed try leaves the wish standing and the next tick repeats
  // it.
  EndAttempt(attempt);
}

void IbkrConnection::MeasureLatency() {
  // This copy may become the last one if the link is dropped meanwhile; it is then released on the
  // worker, not on the gateway's reader.
  const std::shared_ptr<TwsGateway> gateway = Gateway();
  if (!gateway || gateway->State() != TwsConnectionState::Connected) return;
  try {
    gateway->MeasureLatency();
  } catch (const core::InvalidOperationError&) {
    // The link dropped in between; the reconnect check deals with it.
  }
}

void IbkrConnection::OnStateChanged(AttemptSignal& signal, TwsConnectionState state) {
  // After a successful handshake a later Disconnected changes nothing in the signal, as its first
  // result stands; Changed still tells the receivers.
  if (state == TwsConnectionState::Connected) signal.Complete(true);
  if (state == TwsConnectionState::Disconnected) signal.Complete(false);
  emit Changed();
}

void IbkrConnection::OnMessage(const TwsGateway* sender, const ibkr::TwsMessage& message) {
  const std::string time = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")).toStdString();
  {
    std::lock_guard lock(mutex_);
    // A replaced gateway can still be sending; its messages are left out and raise no Changed.
    if (gateway_.get() != sender) return;
    recent_messages_.push_back(time + "  " + std::to_string(message.Code) + "  " + message.Text);
    while (recent_messages_.size() > kMaxRecentMessages) recent_messages_.pop_front();
  }
  emit Changed();
}

void IbkrConnection::OnLatency(core::TimeSpan latency) {
  {
    std::lock_guard lock(mutex_);
    // The floating-point duration keeps fractions: 1,250 microseconds become 1.25.
    latency_ms_ = std::chrono::duration<double, std::milli>(latency).count();
  }
  emit Changed();
}

void IbkrConnection::OnGatewayClock(const QDateTime& gateway_time) {
  // The half round trip taken off the local time of the request and off the answer cancels out:
  // what remains is the gateway's clock minus the local one when the answer arrived.
  const double offset =
      static_cast<double>(gateway_time.toMSecsSinceEpoch() - QDateTime::currentMSecsSinceEpoch()) /
      1000.0;
  std::lock_guard lock(mutex_);
  clock_offset_seconds_ = offset;
}

void IbkrConnection::OnPosition(const ibkr::TwsPosition& position) {
  {
    std::lock_guard lock(mutex_);
    // Keyed by account and contract id: a new report replaces the earlier one, while the same
    // contract in two accounts keeps two entries.
    positions_.insert_or_assign({position.Account, position.ConId}, position);
  }
  emit Changed();
}

void IbkrConnection::OnAccountValue(const TwsGateway& sender, const std::string& account,
                                    const std::string& key, double value,
                                    const std::string& currency) {
  // Values of other accounts under the same login are ignored, so the single set of figures
  // belongs to the account in use.
  if (!SameAccount(account, sender.Account())) return;
  if (key == "ExchangeRate") {
    // Only the dollar row gives the rate. Zero, negative and non-finite values are refused because
    // AvailableFundsDollars divides by it.
    if (currency != "USD" || !std::isfinite(value) || value <= 0) return;
    std::string account_currency;
    {
      std::lock_guard lock(mutex_);
      exchange_rate_ = value;
      // Copied under the lock so the log line below can be written without holding it.
      account_currency = net_liquidation_currency_;
    }
    core::AppLog::Info("Cambio de la cuenta: 1 USD = " +
                       core::NumberFormat::Custom(value, "0.####") + " " + account_currency);
  } else if (key == "AvailableFunds") {
    std::lock_guard lock(mutex_);
    available_funds_ = value;
  } else if (key == "NetLiquidation") {
    std::lock_guard lock(mutex_);
    net_liquidation_ = value;
    net_liquidation_currency_ = currency;
  } else {
    // Keys not used here return before Changed, so they cause no needless refresh.
    return;
  }
  emit Changed();
}

void IbkrConnection::OnPnl(double unrealized, double realized) {
  // Figures at or above the mark become none, so 1.5e300 reads as unknown, while 0 and -250.5 are
  // kept as real amounts.
  auto known = [](double figure) {
    return figure >= kUnsetPnl ? std::nullopt : std::optional<double>(figure);
  };
  {
    std::lock_guard lock(mutex_);
    unrealized_pnl_ = known(unrealized);
    realized_pnl_ = known(realized);
  }
  emit Changed();
}

}  // namespace vc::app
