/*
 * Drives a real IbkrConnection against a fake gateway that listens on a local port, and checks
 * what it reports, saves and logs. The fixture gives each test its own log file, settings folder
 * and fake; a test connects, makes the fake send messages or drop the client, and then reads the
 * connection's public state. Much of that state changes on other threads, so tests poll with
 * Eventually or wait on futures before they compare. HoldAtAttemptStart freezes a connection
 * attempt at its start, which makes the races between connecting and disconnecting repeatable.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "core/util/AppLog.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/LogFileReader.h"
#include "support/TempDataFolder.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using ibkr::TwsConnectionSettings;
using ibkr::TwsConnectionState;
using test::TwsMessages;
using Outcome = std::optional<std::string>;

constexpr int kAccountSummary = 900000002;
constexpr int kPnl = 900000003;

// Polls until the condition holds; false when it does not within a generous bound.
bool Eventually(const std::function<bool()>& condition) {
  // The steady clock keeps the bound right when the system time is changed. The condition is tried
  // before the deadline is looked at, so it runs at least once.
  const auto end = std::chrono::steady_clock::now() + test::kFutureBound;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// Stops the first Changed that shows Connecting on the thread of this name until released: the
// moment an attempt is marked as running, before it makes its gateway.
class HoldAtAttemptStart {
 public:
  // The connection must outlive this object. The tests declare it after the connection, so it is
  // destroyed first.
  HoldAtAttemptStart(IbkrConnection& connection, std::string thread_name) {
    subscription_ = QObject::connect(
        &connection, &IbkrConnection::Changed, &connection,
        [this, &connection, thread_name = std::move(thread_name)] {
          // The slot runs on whichever thread emits Changed, because the connection is direct, and
          // waiting in it stops that thread. The name check lets other threads pass, among them
          // the test thread when it calls Disconnect during the hold.
          if (core::AppLog::CurrentThreadName() != thread_name) return;
          if (connection.State() != TwsConnectionState::Connecting) return;
          std::unique_lock lock(mutex_);
          // One attempt is held at most; later ones on the same thread pass, so the test can
          // connect again after the release.
          if (held_) return;
          held_ = true;
          changed_.notify_all();
          // If Release came first, released_ is already true and the wait returns at once.
          changed_.wait(lock, [this] { return released_; });
        },
        Qt::DirectConnection);
  }
  ~HoldAtAttemptStart() {
    // Frees a thread still waiting in the slot before the members it waits on are destroyed, also
    // when a test ends early on a failed assertion.
    Release();
    QObject::disconnect(subscription_);
  }

  bool WaitHeld() {
    // Bounded, so a test whose attempt does not start fails instead of hanging.
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, test::kFutureBound, [this] { return held_; });
  }
  void Release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

 private:
  QMetaObject::Connection subscription_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_ = false;
  bool released_ = false;
};

// An empty outcome means success, and a text is the error shown to the user. An unfinished future
// gives a marker text, because result() would block until it finished.
Outcome OutcomeOf(const QFuture<Outcome>& future) {
  EXPECT_TRUE(test::WaitFinished(future));
  return future.isFinished() ? future.result() : Outcome("(sin terminar)");
}

class IbkrConnectionTest : public testing::Test {
 protected:
  IbkrConnectionTest() {
    // The log has a folder of its own, so its file does not count when a test checks that the
    // settings folder stayed empty.
    log_file_ = core::AppLog::Configure(log_dir_.filePath("logs").toStdString());
  }
  // Runs before the members are destroyed, so logging has stopped by the time the temporary log
  // folder is removed.
  ~IbkrConnectionTest() override { core::AppLog::Shutdown(); }

  // Fast periods; the handshake wait stays long, so only a test that wants it times out.
  static IbkrConnectionTimings Quick() {
    return IbkrConnectionTimings{
        .HandshakeWait = 20s, .ReconnectPeriod = 50ms, .LatencyPeriod = 50ms};
  }
  std::string SettingsPath() const { return dir_.filePath("connection.json").toStdString(); }
  // With no account given, the gateway's own account is used, as the first test expects.
  TwsConnectionSettings At(int port, std::string account = "") const {
    return TwsConnectionSettings{"127.0.0.1", port, 1230, std::move(account), "CME"};
  }
  std::unique_ptr<IbkrConnection> NewConnection(IbkrConnectionTimings timings = Quick()) {
    return std::make_unique<IbkrConnection>(SettingsPath(), timings);
  }
  std::vector<std::string> LogLines() const { return test::ReadLogLines(log_file_); }

  QTemporaryDir log_dir_;
  QTemporaryDir dir_;
  std::string log_file_;
  test::FakeTws tws_;
};

TEST_F(IbkrConnectionTest, AGoodConnectSavesTheSettingsAndShowsTheGatewaysAccount) {
  std::unique_ptr<IbkrConnection> connection = NewConnection();
  EXPECT_EQ(connection->State(), TwsConnectionState::Disconnected);

  EXPECT_EQ(OutcomeOf(connection->ConnectAsync(At(tws_.Port()))), std::nullopt);
  EXPECT_EQ(connection->State(), TwsConnectionState::Connected);
  EXPECT_EQ(connection->Account(), "DU123456");
  EXPECT_EQ(connection->LastError(), "");
  EXPECT_EQ(connection->Settings(), At(tws_.Port()));
  // Read back from the file, which shows that the settings were saved and not just kept in memory.
  EXPECT_EQ(IbkrConnection::LoadSettings(SettingsPath()), At(tws_.Port()));
  EXPECT_EQ(tws_.ConnectedClientIds(), std::vector<int>{1230});

  core::IIbkrTradingConnection& port = connection->TradingPort();
  EXPECT_EQ(port.State(), core::BrokerConnectionState::Connected);
  // Compares the pointers: the trading port must hand out the same gateway object, not a second
  // one.
  EXPECT_EQ(port.Gateway().get(), connection->Gateway().get());
  EXPECT_EQ(port.Account(), "DU123456");
  EXPECT_EQ(port.Settings(), (core::IbkrEndpoint{"127.0.0.1", tws_.Port(), 1230, false}));
}

TEST_F(IbkrConnectionTest, ARefusedConnectIsReportedAndNotRetried) {
  int closed_port = 0;
  {
    // The fake picks a port and stops listening at the end of this block, which leaves a local
    // port number that refuses connections.
    test::FakeTws gone;
    closed_port = gone.Port();
  }
  std::unique_ptr<IbkrConnection> connection = NewConnection();
  const std::string expected = "No se pudo conectar con 127.0.0.1:" + std::to_string(closed_port) +
                               ". ¿Está el Gateway encendido y con la sesión iniciada?";
  EXPECT_EQ(OutcomeOf(connection->ConnectAsync(At(closed_port))), expected);
  EXPECT_EQ(connection->LastError(), expected);
  EXPECT_EQ(connection->State(), TwsConnectionState::Disconnected);
  ASSERT_FALSE(connection->RecentMessages().empty());
  // The two spaces on each side mark the code column, so the same digits inside the message text
  // would not match.
  EXPECT_NE(connection->RecentMessages().back().find("  502  "), std::string::npos);
}

TEST_F(IbkrConnectionTest, AGatewayThatNeverHandsOutAnOrderIdTimesOut) {
  // With no welcome messages the link opens but no order id arrives, so the handshake stays
  // unfinished.
  tws_.SetWelcome({});
  IbkrConnectionTimings timings = Quick();
  // The message gives the wait in whole seconds, which is why 300 ms appears as "0 s" in the
  // expected text.
  timings.HandshakeWait = 300ms;
  std::unique_ptr<IbkrConnection> connection = NewConnection(timings);
  const std::string expected =
      "El Gateway de 127.0.0.1:" + std::to_string(tws_.Port()) +
      " no respondió en 0 s. Revisa que no tenga activado «solo localhost» y que el clientId "
      "1230 no esté en uso.";
  EXPECT_EQ(OutcomeOf(connection->ConnectAsync(At(tws_.Port()))), expected);
  EXPECT_EQ(connection->LastError(), expected);
  EXPECT_EQ(connection->State(), TwsConnectionState::Disconnected);
  EXPECT_NE(connection->Gateway(), nullptr) << "the failed gateway stays, disconnected";
}

TEST_F(IbkrConnectionTest, AConnectDuringARunningAttemptIsRefusedAndTheAttemptGoesOn) {
  // An empty welcome keeps the first attempt waiting, up to the 20 s of Quick(), until the test
  // sends the order id itself.
  tws_.SetWelcome({});
  std::unique_ptr<IbkrConnection> connection = NewConnection();
  QFuture<Outcome> first = connection->ConnectAsync(At(tws_.Port()));
  // Makes sure the first attempt has reached the gateway before the second call is made.
  ASSERT_TRUE(tws_.WaitForRequest(71));

  // The account differs from that of the first call, so the settings check below would notice if
  // the refused call had stored its own.
  QFuture<Outcome> second = connection->ConnectAsync(At(tws_.Port(), "OTRA"));
  ASSERT_TRUE(second.isFinished()) << "refused at once";
  EXPECT_EQ(second.result(), Outcome("Ya hay una conexión en curso"));
  EXPECT_EQ(connection->State(), TwsConnectionState::Connecting);
  EXPECT_EQ(connection->Settings(), At(tws_.Port())) << "the refused call changed nothing";

  // Supplies the order id the first attempt was waiting for, which completes it.
  tws_.Send(TwsMessages::NextValidId(1));
  EXPECT_EQ(OutcomeOf(first), std::nullopt);
  EXPECT_EQ(connection->State(), TwsConnectionState::Connected);
  // A single client shows that the refused call opened no link of its own.
  EXPECT_EQ(tws_.ClientsSeen(), 1);
}

TEST_F(IbkrConnectionTest, ADroppedLinkIsReconnectedUntilDisconnectIsAsked) {
  std::unique_ptr<IbkrConnection> connection = NewConnection();
  ASSERT_EQ(OutcomeOf(connection->ConnectAsync(At(tws_.Port()))), std::nullopt);
  // Held, so that its address cannot come back as the next gateway's.
  const std::shared_ptr<ibkr::TwsGateway> first_gateway = connection->Gateway();

  tws_.CloseClient();
  // The count includes clients that have left: the first connect made it 1 and the reconnect makes
  // it 2. Waiting for the count first matters, because the state may still read Connected just
  // after the drop.
  ASSERT_TRUE(Eventually([&] { return tws_.ClientsSeen() == 2; }))
      << "a new attempt after the drop";
  ASSERT_TRUE(Eventually([&] { return connection->State() == TwsConnectionState::Connected; }));
  EXPECT_NE(connection->Gateway(), first_gateway) << "a new gateway for every attempt";

  connection->Disconnect();
  EXPECT_EQ(connection->State(), TwsConnectionState::Disconnected);
  EXPECT_EQ(connection->Gateway(), nullptr);
  ASSERT_TRUE(tws_.WaitForNoClient());
  // Many reconnect periods later nothing has tried again.
  std::this_thread::sleep_for(20 * Quick().ReconnectPeriod);
  // The pause was 20 times 50 ms, one second, so a reconnect timer still running would have shown
  // up as a third client.
  EXPECT_EQ(tws_.ClientsSeen(), 2);
}

TEST_F(IbkrConnectionTest, ADisconnectAbandonsAReconnectAttemptThatHasNotConnectedYet) {
  std::unique_ptr<IbkrConnection> connection = NewConnection();
  ASSERT_EQ(OutcomeOf(connection->ConnectAsync(At(tws_.Port()))), std::nullopt);
  // Reconnect attempts start on the worker thread of this name. The hold is set after the first
  // connect, so it catches the reconnect that follows the drop.
  HoldAtAttemptStart hold(*connection, "IBKR conexion");
  tws_.CloseClient();
  ASSERT_TRUE(hold.WaitHeld()) << "a reconnect attempt after the drop";

  // Called while the worker stands still at the start of its attempt: the state must change at
  // once, without waiting for the worker.
  connection->Disconnect();
  EXPECT_EQ(connection->State(), TwsConnectionState::Disconnected);
  hold.Release();
  // The worker runs one job at a time: this connect starts once the abandoned attempt is over.
  EXPECT_EQ(OutcomeOf(connection->ConnectAsync(At(tws_.Port()))), std::nullopt);
  // One client from the first connect and one from the last; an abandoned attempt that still
  // connected would make it 3.
  EXPECT_EQ(tws_.ClientsSeen(), 2) << "the abandoned attempt never connected";
  EXPECT_EQ(connection->State(), TwsConnectionState::Connected);
}

TEST_F(IbkrConnectionTest, ADisconnectAbandonsAConnectThatHasNotConnectedYet) {
  std::unique_ptr<IbkrConnection> connection = NewConnection();
  // ConnectAsync marks the attempt as running on the thread that calls it, so the hold waits for
  // the caller's name and not the worker's.
  HoldAtAttemptStart hold(*connection, "llamada");
  QFuture<Outcome> connecting;
  // The call needs a thread of its own because the hold blocks it; the test thread has to stay
  // free to disconnect.
  std::thread caller([&] {
    core::AppLog::SetCurrentThreadName("llamada");
    connecting = connection->ConnectAsync(At(tws_.Port()));
  });
  const bool held = hold.WaitHeld();
  if (held) connection->Disconnect();
  hold.Release();
  // The release and the join come before the assertion: a failed ASSERT returns from the test, and
  // destroying a thread that was not joined ends the program. The join also makes it safe to read
  // the future the caller stored.
  caller.join();
  ASSERT_TRUE(held);
  // The abandoned call still finishes its future, with the usual text for a failed connect, so
  // whoever waits on it is not left hanging.
  EXPECT_EQ(OutcomeOf(connecting),
            "No se pudo conectar con 127.0.0.1:" + std::to_string(tws_.Port()) +
                ". ¿Está el Gateway encendido y con la sesión iniciada?");
  EXPECT_EQ(connection->State(), TwsConnectionState::Disconnected);
  EXPECT_EQ(connection->LastError(), "") << "stopped by the user, not failed";
  // The connect did not turn the reconnection on: many periods later nothing has connected.
  std::this_thread::sleep_for(20 * Quick().ReconnectPeriod);
  // Zero rather than one: this connect was stopped before it opened a link.
  EXPECT_EQ(tws_.ClientsSeen(), 0);
}

TEST_F(IbkrConnectionTest, TheLast30GatewayMessagesAreKeptAsTimeCodeAndText) {
  std::unique_ptr<IbkrConnection> connection = NewConnection();
  ASSERT_EQ(OutcomeOf(connection->ConnectAsync(At(tws_.Port()))), std::nullopt);
  // One message more than is kept. The first, "aviso 1", must drop out, so the oldest left is
  // "aviso 2" with code 2100 + 2 = 2102.
  for (int i = 1; i <= 31; ++i) {
    tws_.Send(TwsMessages::Error(-1, 2100 + i, "aviso " + std::to_string(i)));
  }
  ASSERT_TRUE(Eventually([&] {
    const std::vector<std::string> messages = connection->RecentMessages();
    // Messages arrive in order, so once the last is there the earlier ones have been handled.
    return !messages.empty() && messages.back().ends_with("aviso 31");
  }));
  const std::vector<std::string> messages = connection->RecentMessages();
  ASSERT_EQ(messages.size(), 30u);
  const QRegularExpression line(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d  2102  aviso 2$"));
  EXPECT_TRUE(line.match(QString::fromStdString(messages.front())).hasMatch()) << messages.front();
}

TEST_F(IbkrConnectionTest, AccountFiguresOfTheAccountInUseConvertWithItsUsdRate) {
  std::unique_ptr<IbkrConnection> connection = NewConnection();
  ASSERT_EQ(OutcomeOf(connection->ConnectAsync(At(tws_.Port()))), std::nullopt);
  // The rows for DU999 belong to another account and must be ignored. Of the rates for DU123456,
  // one is for EUR and the USD one is 0, which cannot be divided by, so the account still has no
  // USD rate.
  tws_.Send(
      {TwsMessages::AccountSummary(kAccountSummary, "DU123456", "NetLiquidation", "100000", "EUR"),
       TwsMessages::AccountSummary(kAccountSummary, "DU123456", "AvailableFunds", "50000", "EUR"),
       TwsMessages::AccountSummary(kAccountSummary, "DU999", "AvailableFunds", "1", "EUR"),
       TwsMessages::AccountValue("ExchangeRate", "0.9", "EUR", "DU123456"),
       TwsMessages::AccountValue("ExchangeRate", "0", "USD", "DU123456"),
       TwsMessages::AccountValue("ExchangeRate", "0.5", "USD", "DU999"),
       TwsMessages::Pnl(kPnl, 3, 1e300, 40)});
  // The messages arrive in order: once the last one shows, the others have been handled.
  ASSERT_TRUE(Eventually([&] { return connection->ClosedPnl().has_value(); }));
  EXPECT_EQ(connection->Balance(), (AccountBalance{"EUR", 100000}));
  EXPECT_EQ(connection->AvailableFundsDollars(), 50000) << "no rate: the funds themselves";
  EXPECT_EQ(connection->ClosedPnl(), 40);
  EXPECT_EQ(connection->OpenPnl(), std::nullopt) << "1e300 marks an unknown figure";
  EXPECT_EQ(connection->PnlCurrency(), "EUR");

  // The account in lower case must still match. A rate of 0.8 means 1 USD = 0.8 EUR, so EUR
  // amounts are divided by it: 50000 / 0.8 = 62500 and -12 / 0.8 = -15.
  tws_.Send({TwsMessages::AccountValue("ExchangeRate", "0.8", "USD", "du123456"),
             TwsMessages::Pnl(kPnl, 3, -12, 5e300)});
  // The open figure was unknown after the first batch, so its appearance shows that the second has
  // been handled.
  ASSERT_TRUE(Eventually([&] { return connection->OpenPnl().has_value(); }));
  EXPECT_DOUBLE_EQ(connection->AvailableFundsDollars().value_or(0), 62500);
  EXPECT_DOUBLE_EQ(connection->OpenPnl().value_or(0), -15);
  // The new message marks the closed figure as unknown with 5e300, and the earlier 40 must not
  // linger.
  EXPECT_EQ(connection->ClosedPnl(), std::nullopt);
  EXPECT_EQ(connection->PnlCurrency(), "USD");
  // Logged once for the one usable rate; the 0 and the other account's rate leave no such line.
  EXPECT_EQ(test::CountLinesWith(LogLines(), "Cambio de la cuenta: 1 USD = 0.8 EUR"), 1);

  connection->Disconnect();
  // Disconnecting clears the amount but keeps the currency.
  EXPECT_EQ(connection->Balance(), (AccountBalance{"EUR", std::nullopt}));
  EXPECT_EQ(connection->AvailableFundsDollars(), std::nullopt);
}

TEST_F(IbkrConnectionTest, LatencyShowsOnlyWhileConnectedBesideTheGatewayClockOffset) {
  tws_.OnRequest(105, [](const test::TwsRequest&) {
    // Answers the request with a clock 3,600,000 ms ahead, which is the 3600 seconds expected
    // below.
    return std::vector<test::TwsFields>{
        TwsMessages::CurrentTimeInMillis(QDateTime::currentMSecsSinceEpoch() + 3'600'000)};
  });
  IbkrConnectionTimings timings = Quick();
  // Keeps the reconnect out of the way: with the 50 ms of Quick() the Disconnected state checked
  // at the end could pass before the polling saw it.
  timings.ReconnectPeriod = 1h;
  std::unique_ptr<IbkrConnection> connection = NewConnection(timings);
  ASSERT_EQ(OutcomeOf(connection->ConnectAsync(At(tws_.Port()))), std::nullopt);
  // The clock offset is stored just after the latency, on the gateway's reader.
  ASSERT_TRUE(Eventually([&] {
    return connection->LatencyMs().has_value() && connection->GatewayArrivalShiftSeconds() != 0;
  }));
  EXPECT_GE(*connection->LatencyMs(), 0);
  // The fake's clock runs an hour ahead; the bound only absorbs a slow machine.
  EXPECT_NEAR(connection->GatewayArrivalShiftSeconds(), 3600, 60);

  tws_.CloseClient();
  ASSERT_TRUE(Eventually([&] { return connection->State() == TwsConnectionState::Disconnected; }));
  EXPECT_EQ(connection->LatencyMs(), std::nullopt);
}

TEST_F(IbkrConnectionTest, TheAccountChoiceIsNeededUntilOneOfTheGatewaysAccountsIsSaved) {
  // Two accounts are offered and the settings name neither, so the first is used for now and the
  // choice stays open.
  tws_.SetWelcome({TwsMessages::ManagedAccounts("DU1,DU2"), TwsMessages::NextValidId(1)});
  std::unique_ptr<IbkrConnection> connection = NewConnection();
  EXPECT_FALSE(connection->NeedsAccountChoice()) << "not while disconnected";
  ASSERT_EQ(OutcomeOf(connection->ConnectAsync(At(tws_.Port()))), std::nullopt);
  ASSERT_TRUE(Eventually([&] { return connection->Accounts().size() == 2; }));
  EXPECT_EQ(connection->Account(), "DU1");
  EXPECT_TRUE(connection->NeedsAccountChoice());

  // The account in use: remembered and saved, without reconnecting.
  EXPECT_EQ(OutcomeOf(connection->SelectAccountAsync("du1")), std::nullopt);
  EXPECT_EQ(connection->Settings().Account, "du1");
  EXPECT_EQ(IbkrConnection::LoadSettings(SettingsPath()).Account, "du1");
  EXPECT_FALSE(connection->NeedsAccountChoice());
  EXPECT_EQ(tws_.ClientsSeen(), 1);

  EXPECT_EQ(OutcomeOf(connection->SelectAccountAsync("DU2")), std::nullopt);
  // Changing to another account does need a new link, hence the second client.
  EXPECT_EQ(tws_.ClientsSeen(), 2);
  EXPECT_EQ(connection->Account(), "DU2");
  EXPECT_EQ(IbkrConnection::LoadSettings(SettingsPath()).Account, "DU2");
}

TEST_F(IbkrConnectionTest, WithoutASettingsFileItConnectsFromAThreadWithoutEventsAndWritesNothing) {
  test::TempDataFolder data;
  IbkrConnection connection(std::nullopt, Quick());
  EXPECT_EQ(connection.Settings(),
            TwsConnectionSettings::Default(connection.Settings().ClientId, ""));
  // Starts as a text, so the success check cannot pass unless the thread has stored a real
  // outcome.
  Outcome outcome = "(sin empezar)";
  // A plain std::thread runs no Qt event loop, so the future has to finish without events being
  // delivered to the calling thread.
  std::thread([&] {
    QFuture<Outcome> connected = connection.ConnectAsync(At(tws_.Port()));
    connected.waitForFinished();
    outcome = connected.result();
  }).join();
  EXPECT_EQ(outcome, std::nullopt);
  EXPECT_EQ(connection.State(), TwsConnectionState::Connected);
  QDirIterator files(QString::fromStdString(data.Root()), QDir::Files | QDir::Hidden,
                     QDirIterator::Subdirectories);
  // The search includes hidden files and subfolders. The message after << is evaluated just on
  // failure, when there is a next file to name.
  EXPECT_FALSE(files.hasNext()) << files.next().toStdString();
  EXPECT_TRUE(QDir(dir_.path()).isEmpty());
}

}  // namespace
}  // namespace vc::app
