/*
 * Tests the dialog that checks, sends, follows and cancels an option order, with the real
 * TwsOptionOrders talking to a fake TWS. A test scripts the answer to the next order, submits
 * through a button or SubmitAsync, and reads the status line, its colour and which controls are
 * enabled. Status messages sent afterwards reach the dialog as updates; the fixture gathers the
 * same updates separately, so a test can wait for their arrival before it checks what the dialog
 * made of them. The last test covers the texts alone, without a connection.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/options/OptionOrderDialog.h"
#include "VelmorinCharts.App/options/OptionOrderTexts.h"
#include "core/options/StrategyLegTestSupport.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/LocaleGuard.h"
#include "support/Polling.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;
using core::Leg;
using core::OptionOrderLeg;
using core::OptionOrderPlan;
using core::OptionRight;
using ibkr::OptionOrderOutcome;
using ibkr::OptionOrderUpdate;
using ibkr::TwsOptionOrders;
using test::TwsFields;
using test::TwsMessages;
using test::TwsRequest;

constexpr int kPlaceOrder = 3;
constexpr int kCancelOrder = 4;
constexpr int kReqContractData = 9;
// Positions in the fields of a contract lookup.
constexpr size_t kLookupIdField = 1;
constexpr size_t kLookupStrikeField = 6;

const QColor kWarning = OptionOrderTexts::Warning;
const QColor kSecondary = OptionOrderTexts::Secondary;
const QColor kWhite = Qt::white;

// Sells one 5000 put at its bid of 1.20.
OptionOrderPlan SoldPut() {
  // Money received is a negative net, -1.20 here, although the price of a single option is entered
  // as a positive number.
  return {.Legs = {OptionOrderLeg{Leg(OptionRight::Put, 5000, -1, 1.20), 1, "SELL"}},
          .Contracts = 1,
          .NaturalNetPerShare = -1.20};
}

// Buys one 5100 call at its ask of 2.35.
OptionOrderPlan BoughtCall() {
  return {.Legs = {OptionOrderLeg{Leg(OptionRight::Call, 5100, 1, 2.35), 1, "BUY"}},
          .Contracts = 1,
          .NaturalNetPerShare = 2.35};
}

// A put credit spread of three units: sell the 5000 put, buy the 4950 put.
OptionOrderPlan Spread() {
  // Per share the spread brings in 1.20 and costs 0.45, a net of -0.75. Three units with
  // multiplier 100 make a credit of 225.00.
  return {.Legs = {OptionOrderLeg{Leg(OptionRight::Put, 5000, -1, 1.20), 1, "SELL"},
                   OptionOrderLeg{Leg(OptionRight::Put, 4950, 1, 0.45), 1, "BUY"}},
          .Contracts = 3,
          .NaturalNetPerShare = -0.75};
}

// Reads the accent back from the tile's background, found by its object name, which must stay
// "HeroTile" for this to work.
QColor HeroAccentShade(const OptionOrderDialog& dialog) {
  return dialog.findChild<KitPanel*>(u"HeroTile"_s)->Background().color();
}

// Repeats the mixing the dialog applies to its accent, so the 0.28 here has to change together
// with the dialog's.
QColor ShadeOf(const QColor& accent) {
  return DialogKit::Mix(accent, DialogKit::WindowBackground, 0.28);
}

class OptionOrderDialogTest : public ::testing::Test {
 protected:
  OptionOrderDialogTest() : invariant_(QLocale::c()) {
    tws_.OnRequest(kReqContractData, [](const TwsRequest& request) {
      const int id = std::stoi(request.Fields[kLookupIdField]);
      // Uses the strike as contract id, which gives the two legs of a spread different contracts.
      // A strike of 5012.5 would become 5012, since stoi stops at the point. No end message is
      // sent, and the orders below go through without it.
      const int con_id = std::stoi(request.Fields[kLookupStrikeField]);
      return std::vector<TwsFields>{TwsMessages::ContractData(id, {.Contract = {.ConId = con_id}})};
    });
  }
  // The setting is shared by the whole process, so it is reset here even when a test fails while
  // amounts are hidden.
  ~OptionOrderDialogTest() override { AmountPrivacy::Set(false); }

  // Without a port the orders go to the fake TWS. The answer wait is a parameter so that the test
  // of an unanswered order need not sit through ten seconds.
  std::unique_ptr<TwsOptionOrders> Orders(std::optional<int> port = std::nullopt,
                                          std::chrono::milliseconds answer = 10s) {
    auto orders = std::make_unique<TwsOptionOrders>(
        ibkr::TwsConnectionSettings{"127.0.0.1", port.value_or(tws_.Port()), 1235, "DU777", "CME"},
        ibkr::TwsOptionOrderWaits{10s, answer});
    // A direct connection records the update at once on the thread that raises it, without waiting
    // for the event loop. The lambda uses the fixture, which outlives the orders because tests
    // hold them as locals.
    QObject::connect(
        orders.get(), &TwsOptionOrders::Updated, orders.get(),
        [this](const OptionOrderUpdate& update) { seen_.Add(update); }, Qt::DirectConnection);
    return orders;
  }

  // Each later order is answered as IBKR answers a what-if check, or a real order.
  void AnswerWhatIf(std::string init_margin = {}, std::string commission = {}) {
    // Captures copies, because the handler runs long after the arguments of this call are gone. An
    // empty margin or commission stands for a figure IBKR did not give.
    tws_.OnRequest(kPlaceOrder, [=](const TwsRequest& request) {
      return std::vector<TwsFields>{
          TwsMessages::OpenOrder(200, {.OrderId = std::stoi(request.Fields[0]),
                                       .WhatIf = true,
                                       .Status = "PreSubmitted",
                                       .InitMarginChange = init_margin,
                                       .CommissionAndFees = commission,
                                       .MarginCurrency = "USD"})};
    });
  }
  // The extra messages travel in the same answer, directly behind the acceptance, so a status can
  // arrive before the dialog has dealt with the answer itself.
  void AnswerReal(std::vector<TwsFields> after = {}) {
    tws_.OnRequest(kPlaceOrder, [after](const TwsRequest& request) {
      std::vector<TwsFields> answer{TwsMessages::OpenOrder(
          200, {.OrderId = std::stoi(request.Fields[0]), .Status = "Submitted"})};
      answer.insert(answer.end(), after.begin(), after.end());
      return answer;
    });
  }

  // Keeps the event loop turning while it waits; a blocking wait would hold up the very handlers
  // the dialog needs to finish.
  static void Await(const QFuture<void>& future) {
    ASSERT_TRUE(test::RunEventsUntil([&] { return future.isFinished(); }));
  }
  static void SetPrice(OptionOrderDialog& dialog, double price) {
    dialog.PriceBox()->setValue(price);
  }
  // Waits until the updates raised so far have been posted and handled.
  void SettleUpdates(size_t count) {
    // The count is the total since the test began, not the number of new updates: a test that has
    // already had one waits for 2.
    ASSERT_TRUE(seen_.WaitForCount(count));
    QCoreApplication::processEvents();
  }

  test::LocaleGuard invariant_;
  test::FakeTws tws_;
  test::Gathered<OptionOrderUpdate> seen_;
};

TEST_F(OptionOrderDialogTest, ASoldPutOpensAtItsBidAndTheAmountFollowsThePrice) {
  const std::unique_ptr<TwsOptionOrders> orders = Orders();
  std::optional<OptionOrderDialog> dialog;
  {
    // The leg line is written while the dialog is built, so it keeps the Spanish comma after this
    // guard ends. The amounts are written again on each price change and come out in the C locale.
    const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
    OptionOrderPlan plan = SoldPut();
    // A fractional strike shows that strikes keep the point even where prices get a comma.
    plan.Legs[0].Leg.Strike = 5012.5;
    dialog.emplace(plan, *orders);
  }
  EXPECT_EQ(dialog->windowTitle(), u"Enviar orden de opciones"_s);
  EXPECT_EQ(dialog->width(), 680);
  // The natural net is -1.20, but a single option opens at the plain 1.20. The caption says
  // whether that is a minimum to receive or a maximum to pay.
  EXPECT_EQ(dialog->PriceBox()->value(), 1.20);
  EXPECT_EQ(dialog->PriceBox()->minimum(), -100000);
  EXPECT_EQ(dialog->PriceBox()->maximum(), 100000);
  EXPECT_EQ(dialog->PriceBox()->singleStep(), 0.01);
  EXPECT_EQ(dialog->PriceBox()->decimals(), 2);
  EXPECT_EQ(dialog->PriceCaption()->text(), u"Límite por acción (mínimo que cobras)"_s);
  ASSERT_EQ(dialog->LegLines().size(), 1);
  // The strike invariant, the price in the user's number format.
  EXPECT_EQ(dialog->LegLines()[0]->text(), u"Vende 1 · SPX 20251219 5012.5 P · precio 1,20"_s);
  EXPECT_EQ(dialog->AccountLine()->text(), u"Cuenta DU777 · paper"_s);
  EXPECT_EQ(HeroAccentShade(*dialog), ShadeOf(DialogKit::AccentBlue));
  EXPECT_TRUE(dialog->CancelOrderButton()->isHidden());
  EXPECT_TRUE(dialog->StatusText()->text().isEmpty());

  // A seller is worse off with less: 1.30 times 100 is a credit of 130.00 and raises no warning,
  // 1.10 falls below the bid of 1.20 and does.
  struct Case {
    double price;
    QString amount;
    QColor colour;
  };
  const QString worse =
      u" · precio peor que el natural del mercado: pagarías más (o cobrarías menos) de lo "
      u"necesario"_s;
  for (const Case& c :
       {Case{1.20, u"Crédito 120.00"_s, kSecondary}, Case{1.30, u"Crédito 130.00"_s, kSecondary},
        Case{1.10, u"Crédito 110.00"_s + worse, kWarning}}) {
    SetPrice(*dialog, c.price);
    EXPECT_EQ(dialog->AmountText()->text(), c.amount) << c.price;
    EXPECT_EQ(dialog->AmountColour(), c.colour) << c.price;
  }
  // Building the dialog and changing the price does not connect to TWS.
  EXPECT_EQ(tws_.ClientsSeen(), 0);

  // A bought option above its ask pays more than needed.
  OptionOrderDialog bought(BoughtCall(), *orders);
  EXPECT_EQ(bought.PriceCaption()->text(), u"Límite por acción (máximo que pagas)"_s);
  EXPECT_EQ(bought.AmountText()->text(), u"Débito 235.00"_s);
  // For a buyer the comparison turns round: 2.40 is above the ask of 2.35, so the debit of 240.00
  // comes with the warning.
  SetPrice(bought, 2.40);
  EXPECT_EQ(bought.AmountText()->text(), u"Débito 240.00"_s + worse);
  EXPECT_EQ(bought.AmountColour(), kWarning);
}

TEST_F(OptionOrderDialogTest, ALivePortShowsTheRedAccentAndTheRealAccount) {
  // The account is the same DU777 as in the other tests and only the port differs, so it is the
  // port that turns "paper" into "REAL".
  const std::unique_ptr<TwsOptionOrders> orders = Orders(4001);
  OptionOrderDialog dialog(Spread(), *orders);
  EXPECT_EQ(HeroAccentShade(dialog), ShadeOf(DialogKit::AccentRed));
  EXPECT_EQ(dialog.AccountLine()->text(), u"Cuenta DU777 · REAL"_s);
  EXPECT_EQ(dialog.AccountLine()->palette().color(QPalette::WindowText),
            OptionOrderTexts::RealMoney);
  // A combination keeps its sign in the price box, unlike a single option, because it may be
  // either a credit or a debit.
  EXPECT_EQ(dialog.PriceBox()->value(), -0.75);
  EXPECT_EQ(dialog.PriceCaption()->text(),
            u"Límite neto por acción (negativo = crédito, positivo = débito)"_s);
  ASSERT_EQ(dialog.LegLines().size(), 2);
  // The quantity shown is the leg's ratio times the contracts, 1 x 3.
  EXPECT_EQ(dialog.LegLines()[1]->text(), u"Compra 3 · SPX 20251219 4950 P · precio 0.45"_s);
  EXPECT_EQ(dialog.AmountText()->text(), u"Crédito 225.00"_s);
}

TEST_F(OptionOrderDialogTest, APriceThatMustNotBeSentIsRefusedAndNothingIsSent) {
  const std::unique_ptr<TwsOptionOrders> orders = Orders();
  struct Case {
    OptionOrderPlan plan;
    double price;
    QString problem;
  };
  // A combination may have a negative price but not zero; a single option needs a price above
  // zero, so -0.05 and 0 are both refused.
  const std::vector<Case> cases{
      {Spread(), 0, u"El precio del combinado no puede ser cero"_s},
      {SoldPut(), -0.05, u"El precio de una opción suelta debe ser mayor que cero"_s},
      {BoughtCall(), 0, u"El precio de una opción suelta debe ser mayor que cero"_s},
  };
  for (const Case& c : cases) {
    OptionOrderDialog dialog(c.plan, *orders);
    SetPrice(dialog, c.price);
    for (QPushButton* button : {dialog.WhatIfButton(), dialog.SendButton()}) {
      // Clears the status line first, or the second button would pass on the message left by the
      // first.
      dialog.Show(QString());
      QTest::mouseClick(button, Qt::LeftButton);
      EXPECT_EQ(dialog.StatusText()->text(), c.problem) << c.price;
      EXPECT_EQ(dialog.StatusColour(), kWarning);
      // A refused price leaves the controls enabled, so the user can correct it and try again.
      EXPECT_TRUE(dialog.WhatIfButton()->isEnabled());
      EXPECT_TRUE(dialog.SendButton()->isEnabled());
      EXPECT_TRUE(dialog.PriceBox()->isEnabled());
    }
  }
  // A credit combination is a negative price, and allowed.
  OptionOrderDialog credit(Spread(), *orders);
  // The spread opens at -0.75, which passes the price check.
  EXPECT_EQ(credit.PriceProblem(), std::nullopt);
  EXPECT_EQ(tws_.ClientsSeen(), 0);
}

TEST_F(OptionOrderDialogTest, AWhatIfCheckShowsTheMarginsIbkrGave) {
  const std::unique_ptr<TwsOptionOrders> orders = Orders();
  OptionOrderDialog dialog(SoldPut(), *orders);
  // Has to be in place before the click. The missing margin reads "sin dato", and the commission
  // "1.5" is shown as 1.50.
  AnswerWhatIf("", "1.5");
  QTest::mouseClick(dialog.WhatIfButton(), Qt::LeftButton);
  // Checked before the event loop runs again, so this is the state during the query: buttons and
  // price are locked against a second request, but the dialog can still be closed.
  EXPECT_EQ(dialog.StatusText()->text(), u"Consultando a IBKR…"_s);
  EXPECT_FALSE(dialog.WhatIfButton()->isEnabled());
  EXPECT_FALSE(dialog.SendButton()->isEnabled());
  EXPECT_FALSE(dialog.PriceBox()->isEnabled());
  EXPECT_TRUE(dialog.CloseButton()->isEnabled());
  // The check button being enabled again marks the end of the query.
  ASSERT_TRUE(test::RunEventsUntil([&] { return dialog.WhatIfButton()->isEnabled(); }));
  EXPECT_EQ(dialog.StatusText()->text(),
            u"IBKR acepta la orden · margen sin dato · comisión 1.50"_s);
  EXPECT_EQ(dialog.StatusColour(), kWhite);
  // A check does not count as a sent order, so the real order can still follow.
  EXPECT_FALSE(dialog.Sent());
  EXPECT_TRUE(dialog.SendButton()->isEnabled());
  EXPECT_TRUE(dialog.CancelOrderButton()->isHidden());

  // Margins are shown as IBKR wrote them, 1250.5 and not 1250.50, and the commission is left out
  // when there is none.
  OptionOrderOutcome figures{.Accepted = true,
                             .InitMarginChange = "1250.5",
                             .MaintMarginChange = "1000",
                             .MarginCurrency = "USD"};
  EXPECT_EQ(OptionOrderTexts::WhatIf(figures),
            u"IBKR acepta la orden · margen inicial 1250.5 USD · mantenimiento 1000 USD"_s);
}

TEST_F(OptionOrderDialogTest, ARealOrderIsSentOnceAndFollowedByItsOwnUpdates) {
  const std::unique_ptr<TwsOptionOrders> orders = Orders();
  OptionOrderDialog dialog(SoldPut(), *orders);
  AnswerReal();
  // False sends the real order, true asks for a what-if check.
  Await(dialog.SubmitAsync(false));
  EXPECT_EQ(dialog.StatusText()->text(), u"Orden #1 enviada · estado Submitted"_s);
  EXPECT_EQ(dialog.StatusColour(), kWhite);
  EXPECT_TRUE(dialog.Sent());
  // Once the order is out, sending and the price stay locked, while checking and cancelling are
  // available.
  EXPECT_FALSE(dialog.SendButton()->isEnabled());
  EXPECT_FALSE(dialog.PriceBox()->isEnabled());
  EXPECT_TRUE(dialog.WhatIfButton()->isEnabled());
  EXPECT_FALSE(dialog.CancelOrderButton()->isHidden());

  // The check still works, and leaves the real order alone.
  AnswerWhatIf();
  Await(dialog.SubmitAsync(true));
  EXPECT_EQ(dialog.StatusText()->text(), u"IBKR acepta la orden · margen sin dato"_s);
  EXPECT_FALSE(dialog.SendButton()->isEnabled());
  EXPECT_FALSE(dialog.PriceBox()->isEnabled());
  // A click on the disabled button has no effect, so the two requests counted are the real order
  // and the check.
  QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
  EXPECT_EQ(tws_.RequestsWithId(kPlaceOrder).size(), 2u);

  QTest::mouseClick(dialog.CancelOrderButton(), Qt::LeftButton);
  EXPECT_EQ(dialog.StatusText()->text(), u"Cancelación de la orden #1 pedida a IBKR"_s);
  const std::optional<TwsRequest> cancel = tws_.WaitForRequest(kCancelOrder);
  ASSERT_TRUE(cancel);
  // The cancel names order 1, the real one, although a check was submitted after it.
  EXPECT_EQ(cancel->Fields[0], "1");

  // Another order's final status changes nothing; this one's own statuses do.
  dialog.OnUpdated({2, "Cancelled", 0, 0});
  dialog.OnUpdated({99, "Filled", 1, 1.2});
  tws_.Send(TwsMessages::OrderStatus(1, "PreSubmitted", 0, 1, 0));
  SettleUpdates(1);
  ASSERT_TRUE(test::RunEventsUntil(
      [&] { return dialog.StatusText()->text() == u"Orden #1 · PreSubmitted"_s; }));
  EXPECT_FALSE(dialog.CancelOrderButton()->isHidden());

  // A final status ends the following: the fill is shown with quantity and price, and cancelling
  // is no longer offered.
  tws_.Send(TwsMessages::OrderStatus(1, "Filled", 2, 0, 1.25));
  ASSERT_TRUE(test::RunEventsUntil(
      [&] { return dialog.StatusText()->text() == u"Orden #1 · Filled · ejecutadas 2 a 1.25"_s; }));
  EXPECT_EQ(dialog.StatusColour(), kWhite);
  EXPECT_TRUE(dialog.CancelOrderButton()->isHidden());
}

TEST_F(OptionOrderDialogTest, AStatusThatOvertakesTheAnswerIsStillShown) {
  const std::unique_ptr<TwsOptionOrders> orders = Orders();
  OptionOrderDialog dialog(SoldPut(), *orders);
  // The fill comes right behind the acceptance. Were the answer written to the status line last,
  // it would cover the fill with "enviada" and offer to cancel a finished order.
  AnswerReal({TwsMessages::OrderStatus(1, "Filled", 1, 0, 1.2)});
  Await(dialog.SubmitAsync(false));
  SettleUpdates(1);
  EXPECT_EQ(dialog.StatusText()->text(), u"Orden #1 · Filled · ejecutadas 1 a 1.20"_s);
  EXPECT_TRUE(dialog.CancelOrderButton()->isHidden());
}

TEST_F(OptionOrderDialogTest, RejectionsAndFailuresEndInTheStatusLine) {
  const std::unique_ptr<TwsOptionOrders> orders = Orders();
  OptionOrderDialog dialog(SoldPut(), *orders);
  // TWS reports a refusal as an error carrying the order's id. The dialog treats the order as not
  // sent, so it can be changed and sent again.
  tws_.OnRequest(kPlaceOrder, [](const TwsRequest& request) {
    return std::vector<TwsFields>{
        TwsMessages::Error(std::stoi(request.Fields[0]), 201, "Margen insuficiente")};
  });
  Await(dialog.SubmitAsync(false));
  EXPECT_EQ(dialog.StatusText()->text(), u"IBKR la rechaza: Margen insuficiente"_s);
  EXPECT_EQ(dialog.StatusColour(), kWarning);
  EXPECT_FALSE(dialog.Sent());
  EXPECT_TRUE(dialog.SendButton()->isEnabled());
  EXPECT_TRUE(dialog.CancelOrderButton()->isHidden());

  // No gateway listens on this port any more.
  int port = 0;
  {
    // Taking a port from a fake that is then destroyed gives one with nothing behind it, so the
    // connection fails.
    const test::FakeTws gone;
    port = gone.Port();
  }
  const std::unique_ptr<TwsOptionOrders> unreachable = Orders(port);
  OptionOrderDialog lost(SoldPut(), *unreachable);
  Await(lost.SubmitAsync(true));
  // The rest of the message depends on the connection error, so the test compares just the
  // beginning.
  EXPECT_TRUE(lost.StatusText()->text().startsWith(u"No se pudo validar: "_s))
      << lost.StatusText()->text().toStdString();
  EXPECT_EQ(lost.StatusColour(), kWarning);
  EXPECT_TRUE(lost.WhatIfButton()->isEnabled());
}

TEST_F(OptionOrderDialogTest, HiddenAmountsMaskTheAmountButNotThePrices) {
  const std::unique_ptr<TwsOptionOrders> orders = Orders();
  OptionOrderDialog dialog(BoughtCall(), *orders);
  // The open dialog has to follow the switch by itself, since nothing else is touched before the
  // text is read.
  AmountPrivacy::Set(true);
  EXPECT_EQ(dialog.AmountText()->text(), u"Débito ••••"_s);
  OptionOrderDialog sale(SoldPut(), *orders);
  EXPECT_EQ(sale.AmountText()->text(), u"Crédito ••••"_s);
  // What is masked is the amount for the whole order; the price per share in the leg line stays
  // readable.
  EXPECT_EQ(sale.LegLines()[0]->text(), u"Vende 1 · SPX 20251219 5000 P · precio 1.20"_s);
  AmountPrivacy::Set(false);
  EXPECT_EQ(dialog.AmountText()->text(), u"Débito 235.00"_s);
}

TEST_F(OptionOrderDialogTest, AnUnconfirmedRealOrderCountsAsSentAndIsStillFollowed) {
  // The contract lookups are answered at once; the order itself never is.
  const std::unique_ptr<TwsOptionOrders> orders = Orders(std::nullopt, 3s);
  OptionOrderDialog dialog(SoldPut(), *orders);
  QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
  ASSERT_TRUE(test::RunEventsUntil([&] { return dialog.WhatIfButton()->isEnabled(); }));
  EXPECT_EQ(dialog.StatusText()->text(),
            u"Orden #1 sin confirmar: IBKR no ha confirmado la orden todavía: míralo en TWS "
            u"antes de reenviarla"_s);
  EXPECT_EQ(dialog.StatusColour(), QColor(QRgb{0xd29922}));
  // An order without confirmation may still have reached IBKR. Treating it as unsent would allow a
  // duplicate, so sending stays locked and the id is kept for later updates and for cancelling.
  EXPECT_TRUE(dialog.Sent());
  EXPECT_EQ(dialog.SentOrderId(), 1);
  EXPECT_FALSE(dialog.SendButton()->isEnabled());
  EXPECT_FALSE(dialog.PriceBox()->isEnabled());
  EXPECT_FALSE(dialog.CancelOrderButton()->isHidden());
  QTest::mouseClick(dialog.SendButton(), Qt::LeftButton);
  QCoreApplication::processEvents();
  EXPECT_EQ(tws_.RequestsWithId(kPlaceOrder).size(), 1u);

  // A late status replaces the "sin confirmar" line and its colour, because it carries the id the
  // dialog kept.
  tws_.Send(TwsMessages::OrderStatus(1, "Submitted", 0, 1, 0));
  ASSERT_TRUE(test::RunEventsUntil(
      [&] { return dialog.StatusText()->text() == u"Orden #1 · Submitted"_s; }));
  EXPECT_EQ(dialog.StatusColour(), kWhite);
  EXPECT_FALSE(dialog.CancelOrderButton()->isHidden());

  // Closed, the dialog no longer follows the order, which lives on at IBKR.
  QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
  EXPECT_FALSE(dialog.isVisible());
  tws_.Send(TwsMessages::OrderStatus(1, "Filled", 1, 0, 1.2));
  // Two updates in total, the Submitted before and this one. After that wait, an unchanged text
  // means the closed dialog ignored the fill rather than not having received it yet.
  SettleUpdates(2);
  EXPECT_EQ(dialog.StatusText()->text(), u"Orden #1 · Submitted"_s);
  EXPECT_FALSE(dialog.CancelOrderButton()->isHidden());
  // Closing the dialog must not cancel the order.
  EXPECT_EQ(tws_.RequestsWithId(kCancelOrder).size(), 0u);
}

TEST_F(OptionOrderDialogTest, AnUpdateAfterTheDialogWentTouchesNothing) {
  const std::unique_ptr<TwsOptionOrders> orders = Orders();
  QWidget owner;
  AnswerReal();
  // The dialog is created as a child of the owner and deletes itself later, so the test reaches it
  // through findChild and keeps a QPointer to it.
  QFuture<void> closed = OptionOrderDialog::OpenAsync(&owner, SoldPut(), *orders);
  QPointer<OptionOrderDialog> dialog = owner.findChild<OptionOrderDialog*>();
  ASSERT_TRUE(dialog);
  EXPECT_TRUE(dialog->isModal());
  Await(dialog->SubmitAsync(false));
  ASSERT_TRUE(dialog->Sent());

  // An update already posted when the dialog goes is dropped with it.
  dialog->OnUpdated({1, "Submitted", 0, 0});
  QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
  Await(closed);
  // processEvents does not carry out deferred deletes by itself at this level, so they are sent
  // explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_FALSE(dialog);
  // With the dialog gone, the update is still raised. The test passes if handling it does not
  // reach the deleted object.
  tws_.Send(TwsMessages::OrderStatus(1, "Filled", 1, 0, 1.2));
  SettleUpdates(1);
  QCoreApplication::processEvents();
}

TEST(OptionOrderTextsTest, UpdatesReadTheirStatusFillsAndWhetherTheyEndTheOrder) {
  struct Case {
    OptionOrderUpdate update;
    QString text;
    QColor colour;
    bool final;
  };
  // Fills are mentioned once the quantity is above 0, the price with two decimals. Cancelled
  // orders are final but keep the normal colour; Rejected and Inactive are final and warn. The
  // match is case-sensitive, so "filled" does not end the order.
  const std::vector<Case> cases{
      {{7, "Submitted", 0, 0}, u"Orden #7 · Submitted"_s, kWhite, false},
      {{7, "PartiallyFilled", 1.5, 2},
       u"Orden #7 · PartiallyFilled · ejecutadas 1.5 a 2.00"_s,
       kWhite,
       false},
      {{7, "Cancelled", 0, 0}, u"Orden #7 · Cancelled"_s, kWhite, true},
      {{7, "ApiCancelled", 0, 0}, u"Orden #7 · ApiCancelled"_s, kWhite, true},
      {{7, "Rejected", 0, 0}, u"Orden #7 · Rejected"_s, kWarning, true},
      {{7, "Inactive", 0, 0}, u"Orden #7 · Inactive"_s, kWarning, true},
      {{7, "filled", 0, 0}, u"Orden #7 · filled"_s, kWhite, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(OptionOrderTexts::Update(c.update), (OptionOrderTexts::Line{c.text, c.colour}))
        << c.update.Status;
    EXPECT_EQ(OptionOrderTexts::IsFinal(c.update.Status), c.final) << c.update.Status;
  }
  // One leg is named a single option, more than one a combination with its number of legs; the
  // contracts are the units of the plan, 3 for the spread.
  EXPECT_EQ(OptionOrderTexts::Subtitle(SoldPut()), u"Opción suelta · 1 contrato(s)"_s);
  EXPECT_EQ(OptionOrderTexts::Subtitle(Spread()), u"Combinado de 2 patas · 3 contrato(s)"_s);
}

}  // namespace
}  // namespace vc::app
