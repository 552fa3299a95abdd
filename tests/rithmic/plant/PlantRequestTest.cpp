/*
 * Checks how a logged-in plant pairs answers with requests and what it does with everything else
 * it reads. A request collects messages of the expected template until one carries closing codes,
 * and ends early on an error code, a reject, a timeout or a cancellation. Messages that belong to
 * no waiting request go to MessageReceived, except for those the plant handles itself or cannot
 * use. Several tests push a trade last as a marker: once it arrives, the frames sent before it
 * have been dealt with.
 */
#include <QFuture>
#include <stop_token>
#include <thread>

#include "PlantFixture.h"
#include "core/util/Errors.h"
#include "rithmic/proto/forced_logout.pb.h"
#include "rithmic/proto/last_trade.pb.h"
#include "rithmic/proto/reject.pb.h"
#include "rithmic/proto/request_time_bar_replay.pb.h"
#include "rithmic/proto/response_front_month_contract.pb.h"
#include "rithmic/proto/response_heartbeat.pb.h"
#include "rithmic/proto/response_time_bar_replay.pb.h"
#include "rithmic/protocol/RithmicException.h"

namespace vc::rithmic::test {
namespace {

using Replies = std::vector<FakeRithmic::Reply>;

// Sent as template 202; the matching answers, built by Bar, have template 203.
rti::RequestTimeBarReplay BarRequest() {
  rti::RequestTimeBarReplay request;
  request.set_template_id(202);
  request.set_symbol("ESZ6");
  request.set_exchange("CME");
  return request;
}

// A bar answer: a data message (volume set, only rq_handler_rp_code) or, with codes, a closing
// one.
FakeRithmic::Reply Bar(int64_t volume, std::vector<std::string> codes = {}) {
  auto bar = std::make_shared<rti::ResponseTimeBarReplay>();
  bar->set_template_id(203);
  bar->set_volume(volume);
  if (codes.empty()) bar->add_rq_handler_rp_code("0");
  for (const std::string& code : codes) bar->add_rp_code(code);
  return bar;
}

// A single message that both carries the data and closes the request with code "0".
FakeRithmic::Reply FrontMonth(std::string trading_symbol) {
  auto answer = std::make_shared<rti::ResponseFrontMonthContract>();
  answer->set_template_id(114);
  answer->set_trading_symbol(std::move(trading_symbol));
  answer->add_rp_code("0");
  return answer;
}

FakeRithmic::Reply RejectOf(std::vector<std::string> codes) {
  auto reject = std::make_shared<rti::Reject>();
  reject->set_template_id(75);
  for (const std::string& code : codes) reject->add_rp_code(code);
  return reject;
}

// A market data message that answers no request, so it reaches the subscribers of MessageReceived.
rti::LastTrade Trade(double price) {
  rti::LastTrade trade;
  trade.set_template_id(150);
  trade.set_symbol("ESZ6");
  trade.set_trade_price(price);
  return trade;
}

// The cast is to a reference, so a message of another type in the result throws and fails the test
// instead of being skipped.
std::vector<int64_t> Volumes(const RithmicMessages& messages) {
  std::vector<int64_t> volumes;
  for (const RithmicMessage& message : messages) {
    volumes.push_back(dynamic_cast<const rti::ResponseTimeBarReplay&>(*message).volume());
  }
  return volumes;
}

TEST_F(PlantTest, AnswersCompleteRequestsByTheirCodes) {
  struct Case {
    const char* name;
    Replies replies;
    std::vector<int64_t> volumes;  // of the result, when it succeeds
    std::string failure;
    std::vector<std::string> codes;
  };
  // The closing bars carry volume 99, which is in no expected result: after data bars the closing
  // message is left out. In the second case the front month answer also has code "0", but its
  // template is 114 and not 203, so it neither joins nor ends the request. Code "7" succeeds with
  // an empty result, even though two bars came before it.
  const std::vector<Case> cases = {
      {"three bars then 0", {Bar(1), Bar(2), Bar(3), Bar(99, {"0"})}, {1, 2, 3}, "", {}},
      {"another template is ignored", {Bar(1), FrontMonth("ESH7"), Bar(99, {"0"})}, {1}, "", {}},
      {"7 after two bars", {Bar(1), Bar(2), Bar(99, {"7"})}, {}, "", {}},
      {"error codes",
       {Bar(1), Bar(99, {"3", "xyz"})},
       {},
       "Rithmic devolvio un error: 3 | xyz",
       {"3", "xyz"}},
      {"reject", {RejectOf({"3", "xyz"})}, {}, "Rithmic rechazo la peticion: 3, xyz", {"3", "xyz"}},
  };
  auto plant = Connected(RithmicPlantKind::History);
  for (const Case& c : cases) {
    // Each round replaces the script for template 202 while the same plant stays connected, so a
    // failed request must not disturb the next.
    fake_.OnRequest(202, [&](const FakeRithmicReceived&) { return c.replies; });
    QFuture<RithmicMessages> answer = plant->RequestAsync(BarRequest(), 203);
    ASSERT_TRUE(WaitFinished(answer)) << c.name;
    if (c.failure.empty()) {
      EXPECT_EQ(Volumes(answer.result()), c.volumes) << c.name;
      continue;
    }
    // Caught by hand because both the text and the separate list of codes are checked on the same
    // exception.
    try {
      answer.waitForFinished();
      ADD_FAILURE() << c.name << " succeeded";
    } catch (const RithmicException& error) {
      EXPECT_EQ(error.what(), c.failure) << c.name;
      EXPECT_EQ(error.Codes(), c.codes) << c.name;
    }
  }
  // Of the five cases only the reject writes a warning; an answer with error codes is reported to
  // its caller alone.
  EXPECT_EQ(LogLinesWith("WARNING  ["), 1);
  EXPECT_EQ(LogLinesWith("] Rithmic rechazo un mensaje: 3, xyz"), 1);
}

// Here the closing message is the only answer and has the symbol in it, so dropping it, as happens
// to the closing bars above, would lose the result.
TEST_F(PlantTest, AClosingAnswerThatCarriesDataIsKept) {
  fake_.OnRequest(113, [](const FakeRithmicReceived&) { return Replies{FrontMonth("ESH7")}; });
  auto plant = Connected();
  const RithmicMessages answer = plant->RequestAsync(FrontMonthRequest(), 114).result();
  ASSERT_EQ(answer.size(), 1U);
  EXPECT_EQ(dynamic_cast<const rti::ResponseFrontMonthContract&>(*answer[0]).trading_symbol(),
            "ESH7");
}

TEST_F(PlantTest, AnUnansweredRequestTimesOutAndItsLateAnswerIsPassedOn) {
  RithmicTiming timing = TestTiming();
  timing.RequestTimeout = 100ms;
  fake_.Silence(113);
  auto plant = Connected(RithmicPlantKind::Ticker, timing);
  // Subscribed before the request is made, so no message passed on later can be missed.
  ReceivedMessages received(*plant);

  QFuture<RithmicMessages> answer = plant->RequestAsync(FrontMonthRequest(), 114);
  EXPECT_EQ(FailureOf(answer), "Rithmic no respondio a tiempo (plantilla 114)");
  EXPECT_THROW(answer.waitForFinished(), RithmicException);

  const auto asked = fake_.WaitForReceived(113);
  ASSERT_TRUE(asked);
  auto late = std::dynamic_pointer_cast<rti::ResponseFrontMonthContract>(FrontMonth("ESH7"));
  // Copies the user message of the original request, which makes this a genuine late answer to the
  // request that has already timed out.
  late->add_user_msg(RithmicFields::UserMessage(*asked->Message).value_or(""));
  fake_.Push(*late);
  auto unknown = std::dynamic_pointer_cast<rti::ResponseFrontMonthContract>(FrontMonth("ESM7"));
  // An answer with an id that no request ever used must be treated in the same way as the late
  // one.
  unknown->add_user_msg("no-such-request");
  fake_.Push(*unknown);
  ASSERT_TRUE(received.WaitForCount(2));
  EXPECT_EQ(received.TemplateIds(), (std::vector<int>{114, 114}));
}

TEST_F(PlantTest, ACallerCancellationEndsTheRequestAsACancellation) {
  fake_.Silence(113);
  auto plant = Connected();
  std::stop_source stop;
  QFuture<RithmicMessages> answer = plant->RequestAsync(FrontMonthRequest(), 114, stop.get_token());
  // Waits until the request is on the gateway's side, so that the stop reaches a request waiting
  // for its answer and not one still being sent.
  ASSERT_TRUE(fake_.WaitForReceived(113));
  stop.request_stop();
  ASSERT_TRUE(WaitFinished(answer));
  EXPECT_THROW(answer.waitForFinished(), core::OperationCanceledError);
}

TEST_F(PlantTest, ForcedLogoutsAndHeartbeatAnswersAreNotPassedOn) {
  auto plant = Connected();
  ReceivedMessages received(*plant);
  std::atomic<int> forced = 0;
  plant->ForcedLogoutReceived.Subscribe([&] { ++forced; });

  rti::ForcedLogout logout;
  logout.set_template_id(77);
  rti::ResponseHeartbeat heartbeat;
  heartbeat.set_template_id(19);
  heartbeat.add_rp_code("0");
  fake_.Push(logout);
  fake_.Push(heartbeat);
  // The marker: when the trade is seen, the logout and the heartbeat answer have been read, so
  // their absence from the list is certain.
  fake_.Push(Trade(4500.25));
  ASSERT_TRUE(received.WaitForCount(1));
  EXPECT_EQ(received.TemplateIds(), std::vector<int>{150});
  EXPECT_EQ(forced.load(), 1);
  EXPECT_EQ(LogLinesWith("] Rithmic cerro la sesion (ForcedLogout): puede que se haya alcanzado "
                         "el maximo de sesiones simultaneas"),
            1);
  // The notice of a forced logout does not log the plant out by itself.
  EXPECT_TRUE(plant->LoggedIn());
}

TEST_F(PlantTest, FramesThatCannotBeUsedAreDroppedAndReadingGoesOn) {
  auto plant = Connected();
  ReceivedMessages received(*plant);
  fake_.PushRaw(FakeRithmic::ShortFrame());
  fake_.PushRaw(FakeRithmic::UnknownTemplateFrame());
  fake_.PushRaw(FakeRithmic::GarbageFrame());
  // A text frame with a length prefix of 5 and the body "hello", 9 bytes in all. The size is
  // explicit because the prefix starts with zero bytes.
  fake_.PushText(QByteArray("\x00\x00\x00\x05hello", 9));
  fake_.Push(Trade(4500.25));
  ASSERT_TRUE(received.WaitForCount(1));
  EXPECT_EQ(received.TemplateIds(), std::vector<int>{150});
  // Only the two bodies that are not protobuf are worth a line: the garbage and "hello".
  EXPECT_EQ(LogLinesWith("] Error procesando un mensaje de Rithmic; se descarta"), 2);
  EXPECT_TRUE(plant->LoggedIn());
}

TEST_F(PlantTest, AThrowingSubscriberIsLoggedAndLaterMessagesStillArrive) {
  auto plant = Connected();
  // This handler throws for every message, yet the subscriber added after it still receives both
  // trades.
  plant->MessageReceived.Subscribe(
      [](const RithmicMessage&) { throw std::runtime_error("suscriptor roto"); });
  ReceivedMessages received(*plant);
  fake_.Push(Trade(4500.25));
  fake_.Push(Trade(4500.5));
  ASSERT_TRUE(received.WaitForCount(2));
  // One line per failed handler call: two trades, two lines.
  EXPECT_EQ(LogLinesWith("] Error procesando un mensaje de Rithmic; se descarta"), 2);
  EXPECT_EQ(LogLinesWith("suscriptor roto"), 2);
}

TEST_F(PlantTest, RequestsFinishOutsideThePlantsThread) {
  fake_.OnRequest(113, [](const FakeRithmicReceived&) { return Replies{FrontMonth("ESH7")}; });
  auto plant = Connected();
  std::atomic<std::thread::id> reader;
  plant->MessageReceived.Subscribe(
      [&](const RithmicMessage&) { reader.store(std::this_thread::get_id()); });
  ReceivedMessages received(*plant);
  // Makes the plant's thread run the handler that stores its id. Without it the stored id would
  // belong to no thread, and the comparison at the end would prove nothing.
  fake_.Push(Trade(4500.25));
  ASSERT_TRUE(received.WaitForCount(1));

  // Answered only once the continuation is attached, so it cannot run here at once.
  fake_.Hold(113);
  // A continuation without an executor runs on the thread that finishes the future, so the id it
  // returns tells where the plant completes the request.
  QFuture<std::thread::id> continued =
      plant->RequestAsync(FrontMonthRequest(), 114).then([](const RithmicMessages&) {
        return std::this_thread::get_id();
      });
  ASSERT_TRUE(fake_.WaitForReceived(113));
  fake_.ReleaseHeld(113);
  ASSERT_TRUE(WaitFinished(continued));
  // Neither the plant's reading thread nor the test's own, so a slow continuation cannot hold up
  // the reading of messages.
  EXPECT_NE(continued.result(), reader.load());
  EXPECT_NE(continued.result(), std::this_thread::get_id());
}

}  // namespace
}  // namespace vc::rithmic::test
