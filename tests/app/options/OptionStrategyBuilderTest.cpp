/*
 * Drives the option strategy panel as a user would and checks the text it shows and the quantities
 * it writes back. The fixture owns the strategy, and the builder works on that same object: tests
 * change legs directly or through key presses, and a rebuild at spot 5000 brings the panel into
 * line. Edits made in the panel come back through StrategyChanged, which rebuilds at once, while
 * direct edits need a rebuild by hand. Labels are found by object name and read after the event
 * loop has run. The fixture also pins the number format and clears the amount mask, both of which
 * outlive a single widget.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <optional>
#include <string>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/options/OptionStrategyBuilder.h"
#include "VelmorinCharts.App/options/PayoffChart.h"
#include "core/options/OptionOrderPlanner.h"
#include "core/options/OptionStrategy.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

using core::OptionRight;
using core::StrategyLeg;

// The sign of the quantity is the side: positive buys, negative sells. The multiplier of 100 turns
// a price into an amount, so one contract at 2.35 comes to 235.00.
StrategyLeg EsLeg(OptionRight right, double strike, int quantity, std::optional<double> price) {
  return StrategyLeg{.Underlying = "ES",
                     .Expiry = "20260320",
                     .TradingClass = "ES",
                     .Multiplier = 100,
                     .Right = right,
                     .Strike = strike,
                     .Quantity = quantity,
                     .Price = price,
                     .SecType = "FOP",
                     .Exchange = "CME",
                     .Currency = "USD"};
}

// The builder in a window of its own over a strategy, rebuilt on its own changes as the chain
// window does.
class OptionStrategyBuilderTest : public ::testing::Test {
 protected:
  OptionStrategyBuilderTest() : locale_(QLocale::c()) {
    // The account is handed over as a callback reading orders_, which stays null here, so a send
    // that passes planning ends at the missing account text.
    builder_ = std::make_unique<OptionStrategyBuilder>(strategy_, [this] { return orders_; });
    QObject::connect(builder_.get(), &OptionStrategyBuilder::StrategyChanged,
                     [this] { builder_->Rebuild(5000); });
    builder_->resize(900, 400);
    builder_->show();
    builder_->Rebuild(5000);
  }
  // The mask is set through a static call, not on the builder, so leaving it on would hide amounts
  // in later tests.
  ~OptionStrategyBuilderTest() override { AmountPrivacy::Set(false); }

  void Add(const StrategyLeg& leg) {
    strategy_.Add(leg);
    builder_->Rebuild(5000);
  }
  QStringList Texts(const char* name) const {
    // Rows added to a shown panel show from the event loop.
    QCoreApplication::processEvents();
    QStringList texts;
    for (const QLabel* label : builder_->Panel()->findChildren<QLabel*>(name)) {
      // Visibility is judged relative to the panel, so labels that are hidden inside it are left
      // out whatever the state of the window.
      if (label->isVisibleTo(builder_->Panel())) texts << label->text();
    }
    return texts;
  }
  // Looked up by key at each use, because a rebuild after an edit may put another box in place of
  // the one held before.
  QLineEdit* Box(const StrategyLeg& leg) const { return builder_->QuantityBox(leg.Key()); }
  void Type(QLineEdit* box, const QString& text) {
    box->setFocus();
    // Selecting first makes the typed text replace the old quantity instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, text);
    QCoreApplication::processEvents();
  }
  void Enter(QLineEdit* box) {
    QTest::keyClick(box, Qt::Key_Return);
    QCoreApplication::processEvents();
  }
  QString Send() {
    builder_->SendButton()->click();
    return builder_->SendNote()->text();
  }

  test::LocaleGuard locale_;
  // Declared before the builder, so that it is destroyed after it.
  core::OptionStrategy strategy_;
  ibkr::TwsOptionOrders* orders_ = nullptr;
  std::unique_ptr<OptionStrategyBuilder> builder_;
};

TEST_F(OptionStrategyBuilderTest, AnEmptyStrategyShowsTheHeaderAndTheHintOnly) {
  auto* clear = builder_->Panel()->findChild<QPushButton*>("ClearButton");
  ASSERT_NE(clear, nullptr);
  EXPECT_FALSE(clear->isEnabled());
  QCoreApplication::processEvents();
  bool hint = false;
  for (const QLabel* label : builder_->Panel()->findChildren<QLabel*>()) {
    // The hint is matched by its text among the visible labels, so a hint that exists but is
    // hidden does not count.
    hint |= label->isVisibleTo(builder_->Panel()) &&
            label->text() == QString::fromUtf8(OptionStrategyBuilder::Hint);
  }
  EXPECT_TRUE(hint);
  EXPECT_FALSE(builder_->SendBar()->isVisible());
  EXPECT_FALSE(builder_->Payoff()->isVisible());
}

TEST_F(OptionStrategyBuilderTest, OneBoughtCallReadsInTheUsersNumberFormat) {
  struct Case {
    QLocale Locale;
    QString Price;
    QString Premium;
    QString Loss;
  };
  for (const Case& c :
       {Case{QLocale::c(), "@ 2.35   =  235.00", "Débito neto  235.00", "\u2212235.00"},
        Case{QLocale(QLocale::Spanish, QLocale::Spain), "@ 2,35   =  235,00", "Débito neto  235,00",
             "\u2212235,00"}}) {
    SCOPED_TRACE(c.Locale.name().toStdString());
    const test::LocaleGuard locale(c.Locale);
    // The panel redraws for a change of the legs, not of the number format.
    strategy_.Clear();
    // Rebuilding with no legs makes the next Add a real change; otherwise the same leg would keep
    // the text of the previous format.
    builder_->Rebuild(5000);
    Add(EsLeg(OptionRight::Call, 5000, 1, 2.35));
    EXPECT_EQ(Texts("LegDescription"),
              QStringList{"Compra 1 \u00D7 ES 5000 Call \u00B7 20/03/26 \u00B7 ES"});
    EXPECT_EQ(Texts("LegPrice"), QStringList{c.Price});
    EXPECT_EQ(Texts("PremiumLine"), QStringList{c.Premium});
    // Only the first two metrics are compared: a bought call can lose its premium of 235.00, and
    // its gain has no ceiling.
    EXPECT_EQ(Texts("MetricValue").mid(0, 2), (QStringList{c.Loss, "Ilimitado"}));
    EXPECT_TRUE(builder_->SendBar()->isVisible());
    EXPECT_TRUE(builder_->Payoff()->isVisible());
    EXPECT_EQ(builder_->Payoff()->Spot(), 5000);
  }

  AmountPrivacy::Set(true);
  builder_->Rebuild(5000);
  // The guard of the loop is gone, so the C format applies again. The price per share stays
  // readable and only the amounts are masked.
  EXPECT_EQ(Texts("LegPrice"), QStringList{"@ 2.35   =  \u2022\u2022\u2022\u2022"});
  EXPECT_EQ(Texts("PremiumLine"), QStringList{"Débito neto  \u2022\u2022\u2022\u2022"});
}

TEST_F(OptionStrategyBuilderTest, QuantitiesOutsideTheRangeWaitForEnterAndAreClamped) {
  const StrategyLeg bought = EsLeg(OptionRight::Call, 5000, 5, 2.35);
  Add(bought);
  Type(Box(bought), "0");
  // Zero is below the range, so typing it leaves the 5 contracts alone; Enter then raises it to 1.
  EXPECT_EQ(strategy_.Legs()[0].Quantity, 5);
  Enter(Box(bought));
  EXPECT_EQ(strategy_.Legs()[0].Quantity, 1);
  EXPECT_EQ(Box(bought)->text(), "1");

  // Pasted text is not cut to the box's length.
  Box(bought)->setFocus();
  Box(bought)->setText("1000");
  QCoreApplication::processEvents();
  EXPECT_EQ(strategy_.Legs()[0].Quantity, 1);
  Enter(Box(bought));
  EXPECT_EQ(strategy_.Legs()[0].Quantity, 999);
  EXPECT_EQ(Box(bought)->text(), "999");
  QTest::keyClicks(Box(bought), "9");
  EXPECT_EQ(Box(bought)->text(), "999") << "typing stops at three characters";
}

TEST_F(OptionStrategyBuilderTest, TypingInASoldLegKeepsTheSaleAndTheCaret) {
  builder_->activateWindow();
  // A widget has keyboard focus only in an active window, so the focus check below depends on this
  // wait.
  ASSERT_TRUE(QTest::qWaitForWindowActive(builder_.get()));
  const StrategyLeg sold = EsLeg(OptionRight::Put, 5000, -1, 1.20);
  Add(sold);
  QLineEdit* typed = Box(sold);
  Type(typed, "3");
  // The box shows the size without the sign, and the leg keeps its side: 3 typed over a sale of 1
  // gives -3.
  EXPECT_EQ(strategy_.Legs()[0].Quantity, -3);
  QLineEdit* redrawn = Box(sold);
  ASSERT_NE(redrawn, nullptr);
  EXPECT_EQ(redrawn->text(), "3");
  EXPECT_TRUE(redrawn->hasFocus());
  EXPECT_EQ(redrawn->cursorPosition(), 1);
  EXPECT_EQ(Texts("LegDescription").at(0).left(9), "Venta 3 \u00D7");
}

TEST_F(OptionStrategyBuilderTest, ThePutCreditSpreadVerdictStopsAtFiveContracts) {
  Add(EsLeg(OptionRight::Put, 5000, -5, 1.20));
  Add(EsLeg(OptionRight::Put, 4950, 5, 0.45));
  // The limit is what the sold put brings in less what the bought one costs: 1.20 - 0.45 = 0.75.
  EXPECT_EQ(Texts("SpreadVerdict"),
            QStringList{"Put spread de crédito · límite neto 0.75 por acción (precio natural: "
                        "vendes al bid, compras al ask) · 5 contrato(s)"});
  // The leg was added with -5 and is found with a key made from -6, so the key must not depend on
  // the quantity.
  strategy_.SetQuantity(EsLeg(OptionRight::Put, 5000, -6, 1.20).Key(), -6);
  strategy_.SetQuantity(EsLeg(OptionRight::Put, 4950, 6, 0.45).Key(), 6);
  builder_->Rebuild(5000);
  EXPECT_TRUE(Texts("SpreadVerdict").isEmpty());
}

TEST_F(OptionStrategyBuilderTest, SendingSaysWhyNoDialogOpens) {
  Add(EsLeg(OptionRight::Call, 5000, 11, 2.35));
  // Planned with a limit of 10, the 11 contracts fail. The panel must show that same error, which
  // also proves that planning is checked before the account.
  const std::optional<std::string> error = core::OptionOrderPlanner::Build(strategy_, 10).Error;
  ASSERT_TRUE(error);
  EXPECT_EQ(Send(), QString::fromStdString(*error));
  strategy_.SetQuantity(strategy_.Legs()[0].Key(), 2);
  builder_->Rebuild(5000);
  EXPECT_EQ(Send(), QString::fromUtf8(OptionStrategyBuilder::NoAccountText));
}

}  // namespace
}  // namespace vc::app
