/*
 * Checks the client that fetches ticks as JSON over HTTP, mostly against a small server on this
 * machine. An answer passes through three stages: the HTTP call, the strict reading of rows, and
 * the turning of rows into ticks. HTTP failures and malformed JSON throw, while well-formed rows
 * that are null, incomplete or out of range are left out. The tests tell the stages apart by
 * exception type. Two tests put the client in front of a fallback source, which takes over after a
 * refused answer or a stop.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <atomic>
#include <fstream>
#include <random>

#include "VelmorinCharts.App/feeds/TickServerClient.h"
#include "core/marketdata/TickBatchSources.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "core/util/Json.h"
#include "support/LocalHttpServer.h"
#include "support/TempDataFolder.h"

namespace vc::app {
namespace {

using std::chrono::milliseconds;
using test::HttpAnswer;
using test::HttpRequestRecord;
using test::LocalHttpServer;

constexpr double kFrom = 1700000000;

// Sets the server's answer and asks once through a new source. Exceptions pass through, so callers
// can wrap it in EXPECT_THROW.
std::vector<core::Tick> Ask(LocalHttpServer& server, const std::string& body, double from = kFrom,
                            const std::string& symbol = "ES") {
  server.Answer("/v1/ticks", HttpAnswer{.Body = body});
  return TickServerClient::For(server.Url(), symbol)(from, {});
}

TEST(TickServerClientTest, TheAddressComesFromThePreferencesWithoutTrailingSlashes) {
  test::TempDataFolder data;
  EXPECT_EQ(TickServerClient::ConfiguredAddress(), std::nullopt);
  // Writing a file does not create its folder, so the folder is made first.
  QDir().mkpath(QString::fromStdString(data.DataFolder()));
  // The stream is a temporary: it replaces the file and closes it at the end of the statement, so
  // the next read sees the new content. The value goes in unescaped and must hold no quotes or
  // backslashes.
  auto write = [&](const std::string& value) {
    std::ofstream(data.DataFolder() + "/preferences.json")
        << R"({"tick_server": ")" + value + "\"}";
  };
  write("http://127.0.0.1:8080/ticks//");
  EXPECT_EQ(TickServerClient::ConfiguredAddress(), "http://127.0.0.1:8080/ticks");
  write("");
  EXPECT_EQ(TickServerClient::ConfiguredAddress(), std::nullopt);
}

TEST(TickServerClientTest, TheRequestEncodesTheSymbolAndWritesTheStartInItsShortestForm) {
  LocalHttpServer server;
  server.Answer("/base/v1/ticks", HttpAnswer{.Body = "[]"});
  // The symbol holds a space and an ampersand; unescaped, the ampersand would end the parameter
  // and start another.
  const core::TickBatchSource source = TickServerClient::For(server.Url("/base"), "E S&x");
  source(kFrom, {});
  // The half second is exact in a double, so the text must be 1700000000.5 with no further digits,
  // just as the whole second above is written without a point.
  source(kFrom + 0.5, {});
  const std::vector<HttpRequestRecord> requests = server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].Method, "GET");
  EXPECT_EQ(requests[0].Target, "/base/v1/ticks?symbol=E%20S%26x&from=1700000000&limit=20000");
  EXPECT_EQ(requests[1].Query, "symbol=E%20S%26x&from=1700000000.5&limit=20000");
}

TEST(TickServerClientTest, RowsBecomeTicksWithTheQuoteTheyHold) {
  LocalHttpServer server;
  EXPECT_TRUE(Ask(server, "[]").empty());
  EXPECT_TRUE(Ask(server, "null").empty());

  // Seven rows give four ticks: the row without a price, the null row and the row holding just a
  // time are left out. Numbers in quotes are read as numbers, a null or absent quote stays empty,
  // and the sixth element is ignored.
  const std::vector<core::Tick> ticks = Ask(server, R"([
    [1700000000.25, 5000.25, 2],
    [1700000001, 5000.5, 1, 5000.25],
    [1700000001, null, 3, 5000.25, 5000.5],
    null, [1700000001],
    [1700000002, "5000.75", "4", null, "5001", 99],
    [1700000003, 5001, 1, 5000.75, 5001]
  ])");
  const std::vector<core::Tick> expected = {
      {1700000000.25, 5000.25, 2, std::nullopt, std::nullopt},
      {1700000001, 5000.5, 1, 5000.25, std::nullopt},
      {1700000002, 5000.75, 4, std::nullopt, 5001},
      {1700000003, 5001, 1, 5000.75, 5001},
  };
  EXPECT_EQ(ticks, expected);
}

TEST(TickServerClientTest, RowsBeforeTheSecondOutOfOrderOrNotAboveZeroAreRefused) {
  const TickRows rows = {
      TickRow{kFrom - 0.5, 10, 1},  // before the asked second
      TickRow{kFrom + 0.5, 10, 1}, TickRow{kFrom + 2, 10, 1},
      TickRow{kFrom + 1, 10, 1},  // out of order
      TickRow{kFrom + 3, 0, 1},    TickRow{kFrom + 3, -10, 1},
      TickRow{kFrom + 3, 10, 0},   TickRow{kFrom + 4, 10, 1},
  };
  // The first, fourth, fifth, sixth and seventh rows are refused, for their time, their order, a
  // price of 0, a price of -10 and a size of 0. That leaves the trades at 0.5, 2 and 4 seconds
  // past kFrom.
  const TickServerClient::Answer answer = TickServerClient::ToTicks(rows, kFrom + 0.25);
  EXPECT_EQ(answer.Refused, 5);
  ASSERT_EQ(answer.Ticks.size(), 3u);
  EXPECT_EQ(answer.Ticks[0].Timestamp, kFrom + 0.5);
  EXPECT_EQ(answer.Ticks[2].Timestamp, kFrom + 4);
}

TEST(TickServerClientTest, FailedStatusesBadBodiesAndRefusedAddressesFailTheCall) {
  LocalHttpServer server;
  // The body is a valid empty answer, so the status alone must make the call fail.
  for (int status : {404, 500}) {
    server.Answer("/v1/ticks", HttpAnswer{.Status = status, .Body = "[]"});
    EXPECT_THROW(TickServerClient::For(server.Url(), "ES")(kFrom, {}), core::HttpRequestError)
        << status;
  }
  // Text in quotes must be a plain number too: no NaN, leading space, hexadecimal or bare final
  // point. A trailing comma or anything after the closing bracket also spoils the whole answer.
  for (const char* body :
       {"", "{}", "[1]", R"([["5000"x]])", R"([[true]])", R"([["NaN"]])", R"([[" 5"]])",
        R"([["0x10"]])", R"([["1."]])", "[[1,]]", "[[{}]]", "[[1]] // note", "[[Infinity]]"}) {
    EXPECT_THROW(Ask(server, body), core::JsonError) << body;
  }
  // One byte over the limit. The exception type shows that the size was refused, not the JSON.
  server.Answer("/v1/ticks",
                HttpAnswer{.Body = std::string(TickServerClient::MaxBodyBytes + 1, ' ')});
  EXPECT_THROW(TickServerClient::For(server.Url(), "ES")(kFrom, {}), core::HttpRequestError);
  // Trades stored for good travel over https, or over http on this machine only.
  EXPECT_THROW(TickServerClient::For("http://192.0.2.1:8080", "ES")(kFrom, {}),
               core::HttpRequestError);
  // An address without a scheme is refused as well.
  EXPECT_THROW(TickServerClient::For("ticks.example.com", "ES")(kFrom, {}), core::HttpRequestError);
}

TEST(TickServerClientTest, ANumberBeyondADoubleReadsAsNullAndAnyBytesAreSafe) {
  // A double ends near 1.8e308, so 1e400 does not fit; it becomes null, in quotes or not, instead
  // of infinity.
  EXPECT_EQ(TickJson::ReadRows(R"([[1e400, 1, 1], [1, "1e999", 1]])", TickServerClient::Limit),
            (TickRows{TickRow{std::nullopt, 1, 1}, TickRow{1, std::nullopt, 1}}));
  // A fixed seed gives the same bodies on each run, so a failure can be repeated.
  std::mt19937 random(7);
  const std::string valid = R"([[1700000000.5,"5000.25",2,null,5000.5],null,[1,2,3]])";
  for (int i = 0; i < 20000; ++i) {
    std::string body = valid;
    // Even rounds use 0 to 63 random bytes. Odd rounds overwrite up to three bytes of a valid
    // body, which gets the reader further in than pure noise does.
    if (i % 2 == 0) {
      body.resize(random() % 64);
      for (char& c : body) c = static_cast<char>(random());
    } else {
      for (int k = 0; k < 3; ++k) body[random() % body.size()] = static_cast<char>(random());
    }
    // A JsonError is a fine outcome for such a body; any other exception would fail the test.
    try {
      for (const std::optional<TickRow>& row : TickJson::ReadRows(body, TickServerClient::Limit)) {
        if (!row) continue;
        for (const std::optional<double>& element : *row) {
          EXPECT_TRUE(!element || std::isfinite(*element));
        }
      }
    } catch (const core::JsonError&) {
    }
  }
}

// The rows are read one by one and the answer refused at the first row past the limit asked
// for, whatever that row holds; the back-fill then asks IBKR.
TEST(TickServerClientTest, AnAnswerOfMoreRowsThanAskedIsRefusedAndIbkrAskedInstead) {
  LocalHttpServer server;
  std::string asked;  // as many rows as asked for, the last one null
  // Runs Limit - 1 times, and the null added afterwards makes the count exactly Limit.
  for (int i = 0; i + 1 < TickServerClient::Limit; ++i) {
    asked += "[" + std::to_string(static_cast<int64_t>(kFrom) + i) + ",5000.25,1],";
  }
  asked += "null";
  // Exactly as many rows as asked for are accepted; the null counts as a row but gives no tick.
  EXPECT_EQ(Ask(server, "[" + asked + "]").size(), size_t{TickServerClient::Limit} - 1);

  for (const char* extra : {"[1800000000,5000.25,1]", "null", "[]"}) {
    SCOPED_TRACE(extra);
    server.Answer("/v1/ticks", HttpAnswer{.Body = "[" + asked + "," + extra + "]"});
    std::string note;
    int fallbacks = 0;
    const core::TickBatchSource source = core::TickBatchSources::PreferRemote(
        TickServerClient::For(server.Url(), "ES"),
        [&](double, std::stop_token) {
          ++fallbacks;
          return std::vector<core::Tick>{};
        },
        [&](std::exception_ptr error) { note = core::ExceptionMessage(error); });
    // The empty result comes from the fallback, as its count of 1 below confirms.
    EXPECT_TRUE(source(kFrom, {}).empty());
    EXPECT_EQ(note, "Respuesta del servidor de ticks no válida: más filas de las pedidas");
    EXPECT_EQ(fallbacks, 1);
  }

  // Elements past the fifth are checked but not kept.
  EXPECT_EQ(TickJson::ReadRows("[[1,2,3,4,5,6]]", 1), (TickRows{TickRow{1, 2, 3, 4, 5}}));
  EXPECT_THROW(TickJson::ReadRows(R"([[1,2,3,4,5,"x"]])", 1), core::JsonError);
}

TEST(TickServerClientTest, TheTimeLimitsAreSettable) {
  LocalHttpServer server;
  // The delay is far beyond the 200 ms allowed for the request, so it is that limit which ends the
  // call.
  server.Answer("/v1/ticks", HttpAnswer{.Body = "[]", .Delay = std::chrono::minutes(5)});
  const core::TickBatchSource source = TickServerClient::For(
      server.Url(), "ES", {.Connect = milliseconds(3000), .Request = milliseconds(200)});
  EXPECT_THROW(source(kFrom, {}), core::HttpTimeoutError);
}

TEST(TickServerClientTest, AStopWhileTheServerIsAskedCountsAsItsFailure) {
  LocalHttpServer server;
  server.Answer("/v1/ticks", HttpAnswer{.Body = "[]", .Delay = std::chrono::minutes(5)});
  std::atomic<int> notes{0};
  std::atomic<int> fallbacks{0};
  const core::TickBatchSource source = core::TickBatchSources::PreferRemote(
      TickServerClient::For(server.Url(), "ES"),
      [&](double, std::stop_token) {
        // Called even though the token is already stopped, so a fallback has to look at the token
        // itself.
        ++fallbacks;
        return std::vector<core::Tick>{};
      },
      [&](std::exception_ptr error) {
        ++notes;
        EXPECT_THROW(std::rethrow_exception(error), core::OperationCanceledError);
      });
  std::stop_source stop;
  std::thread asking([&] { source(kFrom, stop.get_token()); });
  // Makes sure the request is under way; an earlier stop might end the call before the server was
  // asked.
  ASSERT_TRUE(server.WaitForRequests(1));
  stop.request_stop();
  asking.join();
  EXPECT_EQ(notes.load(), 1);
  EXPECT_EQ(fallbacks.load(), 1);
}

}  // namespace
}  // namespace vc::app
