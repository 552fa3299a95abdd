/*
 * Covers the life of a hub from login to disposal. Opening logs in to the ticker plant first and
 * then to the history plant; when the gateway refuses the system name and lists the valid ones,
 * the hub may correct the spelling and try again. The remaining tests check that market data is
 * available only between opening and disposal, that disposal releases the plants, and how a
 * front-month contract is picked from several answers.
 */
#include <exception>

#include "HubFixture.h"
#include "core/util/Errors.h"
#include "rithmic/proto/request_login.pb.h"
#include "rithmic/proto/response_login.pb.h"
#include "rithmic/protocol/RithmicException.h"

namespace vc::rithmic::test {
namespace {

// A gateway that accepts only the system name it lists, in its own spelling.
class HubOpeningTest : public HubTest {
 protected:
  // The comparison is exact, so a name that differs only in letter case is refused with code 13
  // and the given text. The strings are captured by value because the handler outlives this call.
  void Accept(std::string accepted, std::string refusal) {
    fake_.OnRequest(10, [accepted, refusal](const FakeRithmicReceived& received) {
      const auto& login = dynamic_cast<const rti::RequestLogin&>(*received.Message);
      auto answer = std::make_shared<rti::ResponseLogin>();
      answer->set_template_id(11);
      if (login.system_name() == accepted) {
        answer->add_rp_code("0");
      } else {
        answer->add_rp_code("13");
        answer->add_rp_code(refusal);
      }
      return std::vector<FakeRithmic::Reply>{answer};
    });
  }

  // (plant, system name) of every login, in order.
  std::vector<std::pair<int, std::string>> Logins() const {
    std::vector<std::pair<int, std::string>> logins;
    for (const FakeRithmicReceived& received : fake_.ReceivedWithTemplate(10)) {
      logins.emplace_back(received.Plant,
                          dynamic_cast<const rti::RequestLogin&>(*received.Message).system_name());
    }
    return logins;
  }
};

// Outer spaces are removed before the first login, and the list is read even though it spans two
// lines. The history plant logs in with the corrected name straight away, so there are three
// logins and not four.
TEST_F(HubOpeningTest, ASystemNameListedInOtherLetterCaseIsCorrectedOnce) {
  Accept("Alpha Paper",
         "permission denied\nvalid SYSTEM_NAME in the credentials: ['Beta',\n'Alpha Paper']");
  auto hub = Opened("  alpha paper ");

  const std::vector<std::pair<int, std::string>> expected = {
      {kTickerPlant, "alpha paper"}, {kTickerPlant, "Alpha Paper"}, {kHistoryPlant, "Alpha Paper"}};
  EXPECT_EQ(Logins(), expected);
  EXPECT_EQ(hub->SystemName(), "Alpha Paper");
  const auto correction = LogLineEndingWith("] Sistema 'alpha paper' corregido a 'Alpha Paper'");
  ASSERT_TRUE(correction);
  EXPECT_NE(correction->find(" INFO     ["), std::string::npos) << *correction;
  EXPECT_TRUE(hub->TickerPlant()->LoggedIn());
  EXPECT_TRUE(hub->HistoryPlant()->LoggedIn());
  EXPECT_NE(hub->Subscriptions(), nullptr);
}

// The gateway lists ALPHA but refuses that too, which shows that the correction is tried only
// once. The second error passes through as it is, and the history plant is never reached.
TEST_F(HubOpeningTest, ASecondRefusalEndsTheOpeningWithThatRefusal) {
  Accept("nobody", "valid SYSTEM_NAME in the credentials: ['ALPHA']");
  auto hub = Hub("alpha");
  QFuture<void> opened = hub->OpenAsync();
  EXPECT_EQ(FailureOf(opened),
            "Rithmic devolvio un error: 13 | valid SYSTEM_NAME in the credentials: ['ALPHA']");
  EXPECT_THROW(opened.waitForFinished(), RithmicException);
  const std::vector<std::pair<int, std::string>> expected = {{kTickerPlant, "alpha"},
                                                             {kTickerPlant, "ALPHA"}};
  EXPECT_EQ(Logins(), expected);
}

// A longer name is not a difference in letter case, so there is no second login. The message
// suggests the similar name and leaves out Gamma.
TEST_F(HubOpeningTest, ARefusalWithoutACloseNameNamesTheCandidates) {
  Accept("Alpha Paper Trading",
         "valid SYSTEM_NAME in the credentials: ['Gamma', 'Alpha Paper Trading']");
  auto hub = Hub("Alpha Paper");
  QFuture<void> opened = hub->OpenAsync();
  EXPECT_EQ(FailureOf(opened),
            "El sistema «Alpha Paper» no existe en este servidor. ¿Quizá Alpha Paper Trading?");
  try {
    // waitForFinished rethrows the error stored in the future, which gives access to its type and
    // not only its text.
    opened.waitForFinished();
    FAIL() << "the opening succeeded";
  } catch (const core::InvalidOperationError& error) {
    // The gateway's own error travels nested inside the friendlier one, so the original cause is
    // not lost.
    const auto* nested = dynamic_cast<const std::nested_exception*>(&error);
    ASSERT_NE(nested, nullptr);
    EXPECT_THROW(nested->rethrow_nested(), RithmicException);
  }
  EXPECT_EQ(Logins().size(), 1U);
}

// Without a list there is nothing to correct or suggest, so neither a retry nor a new message is
// made.
TEST_F(HubOpeningTest, ARefusalWithoutTheListPassesOnUnchanged) {
  Accept("nobody", "permission denied");
  auto hub = Hub();
  QFuture<void> opened = hub->OpenAsync();
  EXPECT_EQ(FailureOf(opened), "Rithmic devolvio un error: 13 | permission denied");
  EXPECT_THROW(opened.waitForFinished(), RithmicException);
  EXPECT_EQ(Logins().size(), 1U);
}

// The same call throws before opening, works while open and throws again after disposal.
TEST_F(HubTest, OutsideItsOpeningTheHubHasNoMarketData) {
  auto hub = Hub();
  Gathered<std::string> texts;
  hub->ConnectionMessage.Subscribe([&texts](const std::string& text) { texts.Add(text); });
  const auto create = [&hub] {
    return hub->CreateMarketData(Es(), {}, {}, nullptr, 0, {}, {}, nullptr);
  };
  const std::string text = "Los datos de Rithmic (Demo) no están conectados";

  EXPECT_THROW(create(), core::InvalidOperationError);
  EXPECT_EQ(FailureOf(hub->OpenAsync()), "");
  EXPECT_NE(create(), nullptr);
  EXPECT_TRUE(hub->ResolveFrontMonthAsync(Es()).result().has_value());

  ASSERT_TRUE(WaitFinished(hub->DisposeAsync()));
  // Dropping the connections after disposal must not produce a connection message, which the empty
  // list at the end confirms.
  fake_.DropConnections();
  try {
    create();
    FAIL() << "a feed was created after disposal";
  } catch (const core::InvalidOperationError& error) {
    EXPECT_EQ(error.what(), text);
  }
  // The error is thrown by the call itself and not stored in a future.
  EXPECT_THROW(hub->ResolveFrontMonthAsync(Es()), core::InvalidOperationError);
  EXPECT_TRUE(fake_.WaitForOpenConnections(0));
  EXPECT_EQ(texts.Count(), 0U);
}

// The weak pointers are checked without polling, since the plants must be gone by the time the
// future finishes. The fixture still holds the hub, so it is the disposal and not the hub's
// destruction that releases them. Repeating the round gives a late release more chances to show.
TEST_F(HubTest, ADisposedHubHasLetItsPlantsGoWhenItsDisposalFinishes) {
  for (int round = 0; round < 5; ++round) {
    auto hub = Opened();
    const std::weak_ptr<RithmicPlant> ticker = hub->TickerPlant();
    const std::weak_ptr<RithmicPlant> history = hub->HistoryPlant();
    ASSERT_TRUE(WaitFinished(hub->DisposeAsync()));
    EXPECT_TRUE(ticker.expired());
    EXPECT_TRUE(history.expired());
  }
}

// Empty symbols are skipped until one is filled in, and none at all gives an empty result. An
// error code such as 7 also gives an empty result, even beside a symbol, and the future does not
// fail.
TEST_F(HubTest, TheFirstNonEmptyTradingSymbolIsTheFrontMonth) {
  struct Case {
    std::vector<FakeRithmic::Reply> answers;
    std::optional<std::string> front_month;
  };
  const std::vector<Case> cases = {
      {{FrontMonthAnswer("", std::nullopt), FrontMonthAnswer("NQH6", "0")}, "NQH6"},
      {{FrontMonthAnswer("", std::nullopt), FrontMonthAnswer("", "0")}, std::nullopt},
      {{FrontMonthAnswer("ESZ6", "7")}, std::nullopt},
  };
  auto hub = Opened();
  for (const Case& c : cases) {
    fake_.OnRequest(113, [&c](const FakeRithmicReceived&) { return c.answers; });
    QFuture<std::optional<std::string>> resolved = hub->ResolveFrontMonthAsync(Es());
    ASSERT_EQ(FailureOf(resolved), "");
    EXPECT_EQ(resolved.result(), c.front_month);
  }
  const auto request = fake_.WaitForReceived(113);
  ASSERT_TRUE(request);
  // symbol, exchange, need_updates written as false, template id
  EXPECT_TRUE(request->Frame.contains(QByteArray("\x80\xaf\x4b\x00", 4)));
}

}  // namespace
}  // namespace vc::rithmic::test
