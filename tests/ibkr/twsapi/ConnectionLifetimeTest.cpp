// Replays, step by step, a reconnect racing the reader or a request of the connection before:
// the kernel hands a closed descriptor's number to the next socket, so nothing of an ended
// connection may read or write through its number once the next one exists.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TwsTestClient.h"
#include "ibkr/twsapi/MessageIds.h"
#include "support/FakeTws.h"
#include "support/StepPauses.h"

namespace vc::ibkr {
namespace {

using test::FakeTws;
using test::TwsTestClient;

class ConnectionLifetimeTest : public testing::Test {
 protected:
  ConnectionLifetimeTest() {
    client_.Client.SetStepHook([this](ClientStep step) { pauses_.Reached(step); });
  }

  test::StepPauses<ClientStep> pauses_;
  FakeTws tws_;
  TwsTestClient client_;
};

TEST_F(ConnectionLifetimeTest, ConnectingWhileTheLastReaderIsStillAttachedIsRefused) {
  pauses_.PauseAt(ClientStep::ReaderWillRead);
  ASSERT_TRUE(client_.Connect(tws_.Port()));
  ASSERT_TRUE(pauses_.WaitUntilHeld(ClientStep::ReaderWillRead));
  // The first link's start request must have reached the gateway before the link is closed.
  ASSERT_TRUE(tws_.WaitForRequest(OutgoingId::kStartApi));
  client_.Client.eDisconnect();
  // The old reader is about to read the number of a descriptor a new socket could reuse.
  EXPECT_FALSE(client_.Client.eConnect("127.0.0.1", tws_.Port(), 42));
  pauses_.Resume(ClientStep::ReaderWillRead);

  client_.Reader.reset();
  ASSERT_TRUE(client_.Connect(tws_.Port()));
  ASSERT_TRUE(client_.PumpUntilLines(4));
  EXPECT_EQ(client_.Wrapper.Lines(),
            (std::vector<std::string>{
                "connectionClosed",
                "error -1 0 502 No se pudo conectar con TWS: la conexión anterior aún se está "
                "cerrando",
                "managedAccounts DU123456", "nextValidId 1"}));
  EXPECT_EQ(tws_.RequestsWithId(OutgoingId::kStartApi).size(), 2u);
}

TEST_F(ConnectionLifetimeTest, ARequestOfAnEndedConnectionIsNeverWrittenIntoTheNextOne) {
  ASSERT_TRUE(client_.Connect(tws_.Port()));
  ASSERT_TRUE(client_.PumpUntilLines(2));
  pauses_.PauseAt(ClientStep::SendWillWrite);
  std::thread sender([this] { client_.Client.reqCurrentTimeInMillis(); });
  ASSERT_TRUE(pauses_.WaitUntilHeld(ClientStep::SendWillWrite));
  client_.Reader.reset();  // ends the connection and joins its reader
  ASSERT_TRUE(client_.Connect(tws_.Port()));
  pauses_.Resume(ClientStep::SendWillWrite);
  sender.join();
  // Requests reach the fake in the order they were written: once this one is there, a stray
  // write of the held request would be there too.
  client_.Client.reqPositions();
  ASSERT_TRUE(tws_.WaitForRequest(OutgoingId::kReqPositions));

  EXPECT_TRUE(tws_.RequestsWithId(OutgoingId::kReqCurrentTimeInMillis).empty());
  const std::vector<std::string> errors = client_.Wrapper.LinesOf("error");
  EXPECT_EQ(errors, (std::vector<std::string>{"error -1 0 504 Sin conexión con TWS"}));
}

}  // namespace
}  // namespace vc::ibkr
