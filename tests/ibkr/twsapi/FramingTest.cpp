/*
 * Sends framed and raw bytes from a fake gateway to the client socket and its reader, and compares
 * the lines a recording wrapper notes for each callback. Incoming cases cover frames that are
 * split, joined, unknown, malformed or cut short; outgoing ones cover requests without a
 * connection, with forbidden text and from several threads. The fixture connects and discards the
 * welcome lines before each of its tests. Two tests build their own socket and reader around an
 * unbounded signal, because they check how a waiting loop is woken.
 */
#include <gtest/gtest.h>

#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "TwsTestClient.h"
#include "support/FakeTws.h"
#include "support/TwsMessages.h"

using namespace std::string_literals;
using vc::test::FakeTws;
using vc::test::TwsMessages;
using vc::test::TwsTestClient;
using Lines = std::vector<std::string>;

namespace {

class Framing : public testing::Test {
 protected:
  // The welcome lines must have arrived before Clear, or they would turn up later among the lines
  // a test compares. The work is here and not in a constructor because fatal assertions need a
  // function returning void.
  void SetUp() override {
    ASSERT_TRUE(client_.Connect(tws_.Port()));
    ASSERT_TRUE(client_.PumpUntilLines(2));  // managedAccounts, nextValidId
    client_.Wrapper.Clear();
  }

  FakeTws tws_{200};
  TwsTestClient client_;
};

TEST_F(Framing, AFrameSplitAcrossReadsIsDecodedOnce) {
  // Cuts inside the length prefix, inside a field and right after a NUL.
  tws_.SendSplit(TwsMessages::TickByTickAllLast(7, 1700000000, 5012.25, 3), {2, 9, 17, 30});

  ASSERT_TRUE(client_.PumpUntilLines(1));
  EXPECT_EQ(client_.Wrapper.Lines(),
            Lines{"tickByTickAllLast 7 2 1700000000 5012.25 3 pastLimit=0 unreported=0 CME []"});
}

TEST_F(Framing, CoalescedFramesAreDecodedInOrder) {
  tws_.SendCoalesced({TwsMessages::TickByTickBidAsk(8, 1700000001, 5012, 5012.25, 10, 12),
                      TwsMessages::TickByTickAllLast(7, 1700000002, 5012.25, 1),
                      TwsMessages::CurrentTimeInMillis(1700000002123)});

  ASSERT_TRUE(client_.PumpUntilLines(3));
  EXPECT_EQ(client_.Wrapper.Lines(),
            (Lines{"tickByTickBidAsk 8 1700000001 5012 5012.25 10 12 bidPastLow=0 askPastHigh=0",
                   "tickByTickAllLast 7 2 1700000002 5012.25 1 pastLimit=0 unreported=0 CME []",
                   "currentTimeInMillis 1700000002123"}));
}

TEST_F(Framing, UnknownMessageIdsAreSkippedWhole) {
  // The length prefix lets the reader step over a message whose fields it does not know. The time
  // message behind them decodes only if each skipped frame was consumed to its exact end.
  tws_.SendCoalesced({{"9999", "a", "b", "c"},
                      {"45", "6", "3", "49", "1"},  // tickGeneric, not used by the program
                      {"58", "1", "3", "4"},        // marketDataType
                      TwsMessages::CurrentTimeInMillis(5)});

  ASSERT_TRUE(client_.PumpUntilLines(1));
  EXPECT_EQ(client_.Wrapper.Lines(), Lines{"currentTimeInMillis 5"});
}

TEST_F(Framing, AMessageThatFailsToDecodeIsReportedAndReadingGoesOn) {
  // The first message has a bad number in a field, the second no numeric id. Both frames have a
  // valid length, so the next boundary is known and the connection can stay open, unlike in
  // BadLength.
  tws_.SendCoalesced({{"99", "7", "2", "1700000000", "51x2", "1", "0", "CME", ""},
                      {"x"},
                      TwsMessages::CurrentTimeInMillis(5)});

  ASSERT_TRUE(client_.PumpUntilLines(3));
  EXPECT_EQ(client_.Wrapper.Lines(),
            (Lines{"exception Mensaje de TWS mal formado (id 99): número no válido: '51x2'",
                   "exception Mensaje de TWS sin identificador válido", "currentTimeInMillis 5"}));
  EXPECT_TRUE(client_.Client.IsConnected());
}

class BadLength : public Framing, public testing::WithParamInterface<std::string> {};

TEST_P(BadLength, EndsTheConnectionWithOneConnectionClosed) {
  tws_.SendCoalesced({TwsMessages::CurrentTimeInMillis(5)});
  tws_.SendRaw(GetParam() + "more bytes that never form a message");

  ASSERT_TRUE(client_.PumpUntil([&] { return !client_.Client.IsConnected(); }));
  // The connection has already ended by itself; this call must not add a second connectionClosed,
  // which the count of three lines checks.
  client_.Client.eDisconnect();
  Lines lines = client_.Wrapper.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "currentTimeInMillis 5");
  EXPECT_EQ(lines[1].rfind("exception Longitud de mensaje de TWS no válida: ", 0), 0u);
  EXPECT_EQ(lines[2], "connectionClosed");
  EXPECT_TRUE(tws_.WaitForNoClient());
}

// The s suffix keeps the NUL bytes, which a plain literal would lose on conversion to std::string.
// The lengths are 0, 16777217 (one more than 2^24) and 4294967295.
INSTANTIATE_TEST_SUITE_P(Lengths, BadLength,
                         testing::Values("\0\0\0\0"s, "\x01\x00\x00\x01"s, "\xff\xff\xff\xff"s));

TEST_F(Framing, APeerCloseMidFrameDeliversWhatCameBeforeThenOneConnectionClosed) {
  // Seven bytes hold the four-byte length and only three bytes of the body. The unfinished frame
  // is dropped without an exception line.
  std::string partial = FakeTws::Frame(TwsMessages::NextValidId(77)).substr(0, 7);
  tws_.SendCoalesced({TwsMessages::CurrentTimeInMillis(5)});
  tws_.SendRaw(partial);
  tws_.CloseClient();

  ASSERT_TRUE(client_.PumpUntil([&] { return !client_.Client.IsConnected(); }));
  client_.Client.eDisconnect();
  EXPECT_EQ(client_.Wrapper.Lines(), (Lines{"currentTimeInMillis 5", "connectionClosed"}));
}

TEST_F(Framing, EDisconnectUnblocksTheReaderAndReportsTheCloseOnce) {
  // The gateway's "TWS reader" loop, waiting on a signal without a bound.
  FakeTws own_tws;  // the fake serves one client at a time
  vc::test::RecordingWrapper wrapper;
  vc::ibkr::EReaderMonitorSignal unbounded;
  vc::ibkr::EClientSocket socket(&wrapper, &unbounded);
  ASSERT_TRUE(socket.eConnect("127.0.0.1", own_tws.Port(), 3));
  auto reader = std::make_unique<vc::ibkr::EReader>(&socket, &unbounded);
  reader->Start();
  std::thread loop([&] {
    // The connection is checked only after a wake-up, so eDisconnect on the other thread has to
    // issue the signal as well; otherwise the join below would never return.
    while (socket.IsConnected()) {
      unbounded.waitForSignal();
      reader->processMsgs();
    }
  });
  ASSERT_TRUE(own_tws.WaitForRequest(71));

  socket.eDisconnect();
  loop.join();
  reader.reset();  // joins the socket thread
  socket.eDisconnect();

  EXPECT_EQ(wrapper.LinesOf("connectionClosed").size(), 1u);
  EXPECT_TRUE(own_tws.WaitForNoClient());
}

TEST(ReaderSignal, AThrowingHandlerLeavesTheRestQueuedAndTheSignalIssued) {
  FakeTws tws;
  // Without welcome messages, the first wake-up and the first processMsgs call can only concern
  // the two messages sent below.
  tws.SetWelcome({});
  vc::test::RecordingWrapper wrapper;
  // The line is recorded before this hook throws, so "nextValidId 9" still appears in the final
  // comparison. The exception leaves processMsgs with the second message still queued.
  wrapper.OnLine = [](const std::string& line) {
    if (line == "nextValidId 9") throw std::runtime_error("fallo del receptor");
  };
  vc::ibkr::EReaderMonitorSignal unbounded;
  vc::ibkr::EClientSocket socket(&wrapper, &unbounded);
  ASSERT_TRUE(socket.eConnect("127.0.0.1", tws.Port(), 3));
  vc::ibkr::EReader reader(&socket, &unbounded);
  reader.Start();
  ASSERT_TRUE(tws.WaitForRequest(71));
  tws.SendCoalesced({TwsMessages::NextValidId(9), TwsMessages::CurrentTimeInMillis(5)});

  unbounded.waitForSignal();
  EXPECT_THROW(reader.processMsgs(), std::runtime_error);
  // The gateway's loop waits again: what is still queued must wake it without more traffic.
  auto woken = std::async(std::launch::async, [&] { unbounded.waitForSignal(); });
  const bool ready = woken.wait_for(FakeTws::kWaitBound) == std::future_status::ready;
  // Must happen before the fatal assertion: a future from std::async blocks in its destructor
  // until its task ends, so returning with the waiter still asleep would hang the test.
  if (!ready) unbounded.issueSignal();  // only to let the waiting thread end
  woken.wait();
  ASSERT_TRUE(ready);
  reader.processMsgs();
  EXPECT_EQ(wrapper.Lines(), (Lines{"nextValidId 9", "currentTimeInMillis 5"}));
}

TEST_F(Framing, RequestsWithoutAConnectionAreReportedNotSent) {
  client_.Client.eDisconnect();
  client_.Client.reqMatchingSymbols(700000001, "MES");
  client_.Client.reqPositions();

  // An error carries the id of its request where there is one; reqPositions has none and is
  // reported with -1.
  EXPECT_EQ(client_.Wrapper.Lines(),
            (Lines{"connectionClosed", "error 700000001 0 504 Sin conexión con TWS",
                   "error -1 0 504 Sin conexión con TWS"}));
  EXPECT_TRUE(tws_.RequestsWithId(81).empty());
}

TEST_F(Framing, ARequestWithANulInATextIsRefusedNotSent) {
  // NUL ends a field on the wire, so this text would otherwise reach the gateway as two fields.
  // The valid request sent afterwards marks the point by which a wrongly sent one would have
  // arrived.
  client_.Client.reqMatchingSymbols(700000001, "MES\0;81"s);
  client_.Client.reqCurrentTimeInMillis();

  ASSERT_TRUE(tws_.WaitForRequest(105));
  EXPECT_TRUE(tws_.RequestsWithId(81).empty());
  EXPECT_EQ(client_.Wrapper.Lines(),
            Lines{"error 700000001 0 579 Petición no enviada a TWS: el campo «pattern» solo "
                  "admite caracteres ASCII imprimibles"});
}

TEST_F(Framing, SendsFromManyThreadsArriveWhole) {
  constexpr int kThreads = 4;
  constexpr int kEach = 50;
  std::vector<std::thread> senders;
  for (int t = 0; t < kThreads; ++t) {
    senders.emplace_back([&, t] {
      for (int i = 0; i < kEach; ++i) {
        // The id encodes what the text must be: 2007 stands for thread 2 and i = 7, so 107 times
        // the letter C. Bytes mixed between threads would break a frame or this match.
        client_.Client.reqMatchingSymbols(t * 1000 + i, std::string(100 + i, 'A' + t));
      }
    });
  }
  for (std::thread& sender : senders) sender.join();

  ASSERT_TRUE(tws_.WaitForRequest(81, kThreads * kEach - 1));
  for (const vc::test::TwsRequest& request : tws_.RequestsWithId(81)) {
    ASSERT_EQ(request.Fields.size(), 2u);
    int id = std::stoi(request.Fields[0]);
    EXPECT_EQ(request.Fields[1], std::string(100 + id % 1000, 'A' + id / 1000));
  }
}

}  // namespace
