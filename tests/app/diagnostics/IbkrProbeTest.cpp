/*
 * Runs the three IBKR probes, the general one, the backfill and the engine, against a fake gateway
 * or a closed port, and checks the report each writes. A test first sets the gateway's answers,
 * then runs a probe, then reads the report back through Written, which also checks its format.
 * Live data is sent from inside the probe's own pause, where the test waits until the report shows
 * that the probe has read it. Several tests also check that no order was placed and that nothing
 * but the report was left on disk.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "VelmorinCharts.App/diagnostics/IbkrProbe.h"
#include "ibkr/twsapi/MessageIds.h"
#include "support/FakeTws.h"
#include "support/LocaleGuard.h"
#include "support/Polling.h"
#include "support/TempDataFolder.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using ibkr::OutgoingId;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;
using testing::Contains;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::Not;
using testing::StartsWith;

// Positions in the fields of two different requests: the type in a tick-by-tick subscription, and
// the start time in a request for historical ticks.
constexpr size_t kTickTypeField = 13;
constexpr size_t kTicksStartField = 14;
// The 15 s belongs to the fixed text: the tests shorten the wait to 300 ms and still expect these
// words.
constexpr const char* kNoHandshake =
    "RESULTADO: sin handshake en 15 s (Gateway apagado, sin sesion, puerto bloqueado o 'solo "
    "localhost' activo)";
// How the report shows the message SendLiveData sends last, Error(-1, 2104, "marca").
constexpr const char* kMarker = "mensaje -1/2104: marca";

bool HasMessage(const ProbeReport& report, const std::string& message) {
  // Held in a local so that both ends of the search belong to the same list while the probe may
  // still be adding lines.
  const std::vector<std::string> messages = report.Messages();
  return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// A port nobody listens on: taken from the system, then let go.
int FreePort() {
  QTcpServer server;
  // Port 0 lets the system choose a free port. The server closes when the function returns, so a
  // later connection finds nobody there.
  server.listen(QHostAddress::LocalHost, 0);
  return server.serverPort();
}

// The probes against FakeTws playing the gateway: one ES future listed, the waits for a
// handshake or positions that never come shortened, and the wait for live data ended as soon
// as what the test sent has been read.
class IbkrProbeTest : public ::testing::Test {
 protected:
  // Every test of the fixture gets this answer to a contract request. The number in the request's
  // second field goes back in the answer, so that the probe can match the two.
  IbkrProbeTest() {
    tws_.OnRequest(OutgoingId::kReqContractData, [](const TwsRequest& request) {
      return TwsMessages::EsFutureContract(std::stoi(request.Fields[1]));
    });
  }

  std::string ReportPath() const { return QDir(dir_.path()).filePath("informe.txt").toStdString(); }

  // The messages of the written report, checking the form of every line on the way.
  std::vector<std::string> Written() const {
    QFile file(QString::fromStdString(ReportPath()));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The report starts with the three bytes of the UTF-8 byte order mark, which mid(3) below
    // leaves out.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    std::vector<std::string> messages;
    for (const QByteArray& line : bytes.mid(3).split('\n')) {
      // The text ends in a line break, so the split yields an empty last piece that is not a line.
      if (line.isEmpty()) continue;
      EXPECT_TRUE(line.endsWith('\r')) << line.toStdString();
      // A line is 12 characters, two spaces and the message. The message therefore starts at 14,
      // and chopped(1) drops the carriage return the split left at its end.
      EXPECT_EQ(line.mid(12, 2), "  ") << line.toStdString();
      messages.push_back(line.mid(14).chopped(1).toStdString());
    }
    return messages;
  }

  // The probe wrote nothing but its report; no data folder was made.
  void ExpectOnlyTheReport() const {
    // Hidden entries are listed too, so a leftover whose name starts with a dot would also fail
    // the test.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"informe.txt"});
    EXPECT_FALSE(QDir(QString::fromStdString(data_folder_.DataFolder())).exists());
  }

  // The tick-by-tick subscriptions by type ("AllLast", "BidAsk") once both were asked for.
  std::map<std::string, int> Subscriptions() const {
    std::map<std::string, int> ids;
    // Takes the subscription requests in order of arrival until both types are known; a second
    // request of the same type would replace the first one's id. When a wait gives no request the
    // loop ends, so callers check that the map holds two ids.
    for (size_t i = 0; ids.size() < 2; ++i) {
      const std::optional<TwsRequest> request =
          tws_.WaitForRequest(OutgoingId::kReqTickByTickData, i);
      if (!request) break;
      ids[request->Fields[kTickTypeField]] = std::stoi(request->Fields[0]);
    }
    return ids;
  }

  // Ends the wait for live data once the gateway has sent a quote and a trade (when asked) and
  // the probe has read a message sent after them.
  IbkrProbeTimings::Pause SendLiveData(bool with_data) {
    // Stands in for the probe's timed wait and ignores the duration it is given. It works on the
    // fixture through `this`, so it must run while the test is alive.
    return [this, with_data](std::chrono::milliseconds, const ProbeReport& report) {
      const std::map<std::string, int> ids = Subscriptions();
      ASSERT_EQ(ids.size(), 2u);
      if (with_data) {
        const int64_t now = QDateTime::currentSecsSinceEpoch();
        // The quote goes before the trade, because the report shows the trade together with the
        // bid and ask known at that time.
        tws_.Send(TwsMessages::TickByTickBidAsk(ids.at("BidAsk"), now, 5000, 5000.25, 10, 12));
        tws_.Send(TwsMessages::TickByTickAllLast(ids.at("AllLast"), now, 5000.25, 2));
      }
      // Sent last on the same connection, so it is read after the data. Once its line is in the
      // report, the quote and the trade have been read as well.
      tws_.Send(TwsMessages::Error(-1, 2104, "marca"));
      EXPECT_TRUE(test::Eventually([&] { return HasMessage(report, kMarker); }));
    };
  }

  // Members are destroyed in reverse order, so the gateway goes first and the temporary folders
  // after it.
  test::TempDataFolder data_folder_;
  QTemporaryDir dir_;
  test::LocaleGuard locale_{QLocale(QLocale::Spanish, QLocale::Spain)};
  test::FakeTws tws_;
};

TEST_F(IbkrProbeTest, WithoutAGatewayEachProbeSaysSoInItsReport) {
  const int port = FreePort();
  // Only the handshake wait is shortened; the other timings keep their defaults, as these runs
  // never get past the connection.
  const IbkrProbeTimings timings{.HandshakeWait = 300ms};

  IbkrProbe::Run(ReportPath(), "127.0.0.1", port, timings);
  std::vector<std::string> lines = Written();
  // Guards the look at the last line but one, which would reach outside a shorter list.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(),
            "conectando a 127.0.0.1:" + std::to_string(port) + " con clientId 90 (solo lectura)");
  EXPECT_THAT(lines, Contains("estado: Connecting"));
  EXPECT_THAT(lines, Contains("estado: Disconnected"));
  EXPECT_EQ(lines[lines.size() - 2], kNoHandshake);
  EXPECT_EQ(lines.back(), "desconectado");
  ExpectOnlyTheReport();

  IbkrProbe::RunBackfill(ReportPath(), "127.0.0.1", port, 15, timings);
  lines = Written();
  EXPECT_THAT(lines, Contains("estado: Connecting"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "RESULTADO: sin handshake en 15 s");
  EXPECT_EQ(lines.back(), "desconectado");

  IbkrProbe::RunEngine(ReportPath(), "127.0.0.1", port, timings);
  lines = Written();
  // Two lines in all, although two runs have already written to this path: a run replaces the
  // report instead of adding to it.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_THAT(lines[0], StartsWith("FALLO al conectar: No se pudo conectar con 127.0.0.1:" +
                                   std::to_string(port)));
  EXPECT_EQ(lines[1], "desconectado");
  ExpectOnlyTheReport();
}

TEST_F(IbkrProbeTest, ReportsPositionsLatencyTheLastTradeAndTheQuote) {
  tws_.OnRequest(OutgoingId::kReqPositions, [](const TwsRequest&) {
    TwsMessages::ContractFields es{.ConId = 11,
                                   .Symbol = "ES",
                                   .SecType = "FUT",
                                   .Exchange = "CME",
                                   .Currency = "USD",
                                   .LocalSymbol = "ESZ6"};
    // The quantity -2 is a short position. The average cost 250037.5 is expected with two decimals
    // and a comma, "250037,50".
    return std::vector<TwsFields>{TwsMessages::Position("DU123456", es, "-2", 250037.5),
                                  TwsMessages::PositionEnd()};
  });
  tws_.OnRequest(OutgoingId::kReqCurrentTimeInMillis, [](const TwsRequest&) {
    return std::vector<TwsFields>{
        TwsMessages::CurrentTimeInMillis(QDateTime::currentMSecsSinceEpoch())};
  });
  // The 20 s are upper limits that leave room for a slow computer; the gateway's answers end these
  // waits sooner.
  IbkrProbe::Run(ReportPath(), "127.0.0.1", tws_.Port(),
                 {.HandshakeWait = 20s, .PositionsWait = 20s, .LiveDataPause = SendLiveData(true)});

  const std::vector<std::string> lines = Written();
  // Gives the index of the first line equal to the text, or lines.size() when there is none.
  auto position = [&](const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) - lines.begin();
  };
  const std::vector<std::string> in_order = {
      "conectando a 127.0.0.1:" + std::to_string(tws_.Port()) + " con clientId 90 (solo lectura)",
      "estado: Connecting",
      "estado: Connected",
      "cuenta(s): 'DU123456'  puerto de dinero real: False",
      "posiciones recibidas",
      "contrato frontal de ES: ESZ6 (conId 11)",
      kMarker,
      "ticks recibidos en 10 s: 1",
      "ultima operacion: 5000,25 x 2 (bid 5000, ask 5000,25)",
      "cotizacion actual: 5000 / 5000,25",
      "desconectado"};
  for (size_t i = 0; i < in_order.size(); ++i) {
    // A missing line would have the index lines.size(), so presence is checked before order. Other
    // lines may stand between two of the list; what counts is that the indexes rise.
    ASSERT_LT(position(in_order[i]), static_cast<std::ptrdiff_t>(lines.size())) << in_order[i];
    if (i > 0) {
      EXPECT_LT(position(in_order[i - 1]), position(in_order[i])) << in_order[i];
    }
  }
  // Positions arrive on the reader thread, so their line may come before or after the account's.
  const auto position_line =
      position("posicion: cuenta DU123456  ESZ6 (conId 11)  cantidad -2  coste medio 250037,50");
  EXPECT_LT(position("estado: Connected"), position_line);
  // Also proves that the position line is there: if it were missing, its index would be
  // lines.size(), which is not less than any other.
  EXPECT_LT(position_line, position("posiciones recibidas"));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            // The measured time changes from run to run, so the test fixes the
                            // text around it and the number of such lines, not the figure.
                            return line.starts_with("latencia con el Gateway: ") &&
                                   line.ends_with(" ms");
                          }),
            1);
  EXPECT_EQ(lines.back(), "desconectado");
  EXPECT_EQ(tws_.RequestsWithId(OutgoingId::kPlaceOrder).size(), 0u);
  ExpectOnlyTheReport();
}

TEST_F(IbkrProbeTest, PositionsThatNeverEndStillLeaveTheTickTestToRun) {
  // No answer to the positions request is set here, so the 300 ms run out. The report still says
  // 10 s, which is part of its text.
  IbkrProbe::Run(
      ReportPath(), "127.0.0.1", tws_.Port(),
      {.HandshakeWait = 20s, .PositionsWait = 300ms, .LiveDataPause = SendLiveData(false)});

  const std::vector<std::string> lines = Written();
  EXPECT_THAT(lines, Contains("RESULTADO: no llegaron las posiciones en 10 s"));
  EXPECT_THAT(lines, Not(Contains("posiciones recibidas")));
  EXPECT_THAT(lines, Contains("contrato frontal de ES: ESZ6 (conId 11)"));
  EXPECT_THAT(lines, Contains("ticks recibidos en 10 s: 0"));
  for (const std::string& line : lines) {
    // With no quote or trade sent, the report must leave these two lines out rather than show them
    // with zeros.
    EXPECT_THAT(line, Not(StartsWith("ultima operacion: ")));
    EXPECT_THAT(line, Not(StartsWith("cotizacion actual: ")));
  }
  EXPECT_EQ(lines.back(), "desconectado");
}

TEST(IbkrProbeAccountLineTest, OnlyTheRealMoneyPortsSayTrue) {
  const std::pair<int, const char*> cases[] = {{4001, "True"}, {7496, "True"}, {4002, "False"}};
  for (const auto& [port, shown] : cases) {
    const ibkr::TwsConnectionSettings settings{.Host = "127.0.0.1", .Port = port};
    // The account and the host are the same in the three cases, so the port alone decides the
    // answer.
    EXPECT_EQ(IbkrProbe::AccountLine("U1", settings),
              std::string("cuenta(s): 'U1'  puerto de dinero real: ") + shown);
  }
}

TEST_F(IbkrProbeTest, TheBackfillReportsTheTradesOfTheLastMinutesOnADataOnlyLink) {
  // Taken once, so that the trades on the tape and the times expected in the report count from the
  // same second.
  const int64_t now = QDateTime::currentSecsSinceEpoch();
  // The third trade is older than the second, as IB may send them.
  const std::vector<TwsMessages::TickLastFields> tape = {
      {.Time = now - 600, .Price = 5000.25, .Size = 1},
      {.Time = now - 590, .Price = 5000.75, .Size = 3},
      {.Time = now - 595, .Price = 5000.5, .Size = 2},
      {.Time = now - 580, .Price = 5001, .Size = 4}};
  tws_.OnRequest(OutgoingId::kReqHistoricalTicks, [tape](const TwsRequest& request) {
    QDateTime start = QDateTime::fromString(
        QString::fromStdString(request.Fields[kTicksStartField]), "yyyyMMdd-HH:mm:ss");
    // The text carries no zone, so it was read as local time. This keeps its clock figures and
    // declares them UTC; without it the start would be off by the computer's distance from UTC.
    start.setTimeZone(QTimeZone::utc());
    std::vector<TwsMessages::TickLastFields> ticks;
    for (const auto& trade : tape) {
      // Answers with the trades from the requested start on, in tape order. A start at now - 585
      // would get only the last trade.
      if (trade.Time >= start.toSecsSinceEpoch()) ticks.push_back(trade);
    }
    return std::vector<TwsFields>{
        TwsMessages::HistoricalTicksLast(std::stoi(request.Fields[0]), ticks, true)};
  });
  IbkrProbe::RunBackfill(ReportPath(), "127.0.0.1", tws_.Port(), 15, {.HandshakeWait = 20s});

  auto utc = [](int64_t time) {
    return QDateTime::fromSecsSinceEpoch(time, QTimeZone::utc()).toString("HH:mm:ss").toStdString();
  };
  const std::vector<std::string> lines = Written();
  // Fixes the exact number of lines, which also makes the indexes below valid.
  ASSERT_EQ(lines.size(), 8u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "estado: Connecting");
  EXPECT_EQ(lines[1], "estado: Connected");
  EXPECT_EQ(lines[2], "contrato frontal de ES: ESZ6 (conId 11)");
  // The time taken varies, so the line is checked from both sides of it.
  EXPECT_THAT(lines[3], StartsWith("relleno de 15 min: 4 ticks en 3 peticiones, "));
  EXPECT_THAT(lines[3], EndsWith(" s, completo: True"));
  EXPECT_EQ(lines[4],
            "primero: " + utc(now - 600) + " 5000,25; ultimo: " + utc(now - 580) + " 5001");
  // The trade at now - 595 follows the one at now - 590, which makes one out of order. The volume
  // is 1 + 3 + 2 + 4 = 10.
  EXPECT_EQ(lines[5], "ticks fuera de orden: 1; volumen total: 10");
  EXPECT_EQ(lines[6], "estado: Disconnected");
  EXPECT_EQ(lines[7], "desconectado");
  // Data only: neither positions nor account figures were asked for, and no order placed.
  EXPECT_TRUE(tws_.RequestsWithId(OutgoingId::kReqPositions).empty());
  EXPECT_TRUE(tws_.RequestsWithId(OutgoingId::kReqAccountSummary).empty());
  EXPECT_TRUE(tws_.RequestsWithId(OutgoingId::kPlaceOrder).empty());
  ExpectOnlyTheReport();
}

TEST_F(IbkrProbeTest, TheEngineProbeReportsTheCandleOfTheLiveTrades) {
  // The trades reach the probe before the gateway closes the connection, which the feed then
  // reports: by then the engine has been given both.
  const IbkrProbeTimings::Pause pause = [this](std::chrono::milliseconds,
                                               const ProbeReport& report) {
    const std::map<std::string, int> ids = Subscriptions();
    ASSERT_EQ(ids.size(), 2u);
    const int64_t now = QDateTime::currentSecsSinceEpoch();
    tws_.Send(TwsMessages::TickByTickBidAsk(ids.at("BidAsk"), now, 5000, 5000.25, 10, 12));
    tws_.Send(TwsMessages::TickByTickAllLast(ids.at("AllLast"), now, 5000.25, 3));
    // Same second as the trade before, so both belong to one candle.
    tws_.Send(TwsMessages::TickByTickAllLast(ids.at("AllLast"), now, 5000, 1));
    // Closes only after the quote and both trades are sent. The feed's change of state then serves
    // as the end mark, in the place the marker message has in SendLiveData.
    tws_.CloseClient();
    EXPECT_TRUE(test::Eventually([&] {
      return HasMessage(report, "estado del feed: Esperando conexión con IBKR (abre Conexiones)");
    }));
  };
  IbkrProbe::RunEngine(ReportPath(), "127.0.0.1", tws_.Port(),
                       {.HandshakeWait = 20s, .LiveDataPause = pause});

  const std::vector<std::string> lines = Written();
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines.front(), "conectado, cuenta DU123456");
  EXPECT_THAT(lines, Contains("estado del feed: Resolviendo contrato…"));
  EXPECT_THAT(lines, Contains("estado del feed: IBKR · ESZ6"));
  EXPECT_THAT(lines, Contains("velas: 1, bid/ask: 5000 / 5000,25, ultimo precio: 5000"));
  // Opens at 5000.25 and closes at 5000, with volume 3 + 1 = 4. The first trade is at the ask and
  // counts as buying, the second at the bid as selling, so the delta is 3 - 1 = 2.
  EXPECT_THAT(lines,
              Contains("ultima vela: O 5000,25 H 5000,25 L 5000 C 5000  volumen 4  delta 2"));
  // This test sets no answer to the request for the gateway's time, and the latency is expected as
  // an empty figure between the two spaces.
  EXPECT_THAT(lines, Contains("latencia:  ms; ticks descartados: 0"));
  EXPECT_EQ(lines.back(), "desconectado");
  // Some request must have come under EngineClientId, which shows that the engine probe connects
  // with its own client number.
  EXPECT_EQ(tws_.RequestsOfClient(IbkrProbe::EngineClientId).empty(), false);
  EXPECT_TRUE(tws_.RequestsWithId(OutgoingId::kPlaceOrder).empty());
  ExpectOnlyTheReport();
}

}  // namespace
}  // namespace vc::app
