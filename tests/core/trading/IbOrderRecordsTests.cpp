/*
 * Checks the plain values that order code hands around: the account prefix test, order tickets,
 * open-order and execution reports, and the text shown for a broker rejection. Tickets start from
 * one market ticket that the tests copy and alter field by field, so a changed comparison or
 * computed value points to the altered field. No router or gateway takes part, and the tests share
 * no mutable state.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <string>

#include "core/trading/BrokerRejectionReason.h"
#include "core/trading/IbExecution.h"
#include "core/trading/IbOpenOrder.h"
#include "core/trading/IbOrderRefs.h"
#include "core/trading/IbOrderTicket.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

// Prices, OCA fields and Exchange stay at their defaults, which the equality and text tests rely
// on.
IbOrderTicket MarketTicket() {
  return IbOrderTicket{.OrderId = 7,
                       .ConId = 495512563,
                       .Action = "BUY",
                       .OrderType = "MKT",
                       .TotalQuantity = 3,
                       .OrderRef = "KVX",
                       .Tif = "DAY",
                       .OutsideRth = true};
}

// Only the first two letters count, in either case: "df" alone passes, while "UD1" fails because
// the letters must lead.
TEST(IbOrderRefsTest, PaperAccountsStartWithDuOrDf) {
  for (const char* account : {"du123", "DU123456", "DF9", "df", "Du1"}) {
    EXPECT_TRUE(IbOrderRefs::IsPaperAccount(account)) << account;
  }
  for (const char* account : {"D", "", "U123", "DX1", "UD1"}) {
    EXPECT_FALSE(IbOrderRefs::IsPaperAccount(account)) << account;
  }
}

// Price() reads LmtPrice for a limit ticket and AuxPrice otherwise, so setting AuxPrice to 4990
// changes the market ticket's price at once.
TEST(IbOrderTicketTest, ComputedMembersFollowTheOrderType) {
  IbOrderTicket market = MarketTicket();
  EXPECT_FALSE(market.IsLimit());
  EXPECT_EQ(market.Price(), 0);  // the aux price, 0 as the router builds it
  EXPECT_EQ(market.Side(), Side::Buy);
  market.AuxPrice = 4990;
  EXPECT_EQ(market.Price(), 4990);

  IbOrderTicket limit = MarketTicket();
  limit.OrderType = "LMT";
  limit.LmtPrice = 5012.25;
  limit.Action = "buy";  // only exactly "BUY" buys
  EXPECT_TRUE(limit.IsLimit());
  EXPECT_EQ(limit.Price(), 5012.25);
  EXPECT_EQ(limit.Side(), Side::Sell);
}

TEST(IbOrderTicketTest, EqualityCoversTheStoredFieldsOnly) {
  const IbOrderTicket ticket = MarketTicket();
  IbOrderTicket other = ticket;
  EXPECT_EQ(other, ticket);
  other.Tif = "GTC";
  EXPECT_NE(other, ticket);
  other = ticket;
  other.Exchange = "CME";
  EXPECT_NE(other, ticket);
  other = ticket;
  // NaN never equals itself under the built-in comparison. Ticket equality must treat two NaN
  // prices as the same value, or an unchanged ticket would look changed.
  other.LmtPrice = std::nan("");
  IbOrderTicket nan_too = ticket;
  nan_too.LmtPrice = std::nan("");
  EXPECT_EQ(other, nan_too);

  // Text output follows the locale: with Spanish rules 5012.25 prints as 5012,25. Computed members
  // are printed after the stored ones although equality ignores them.
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  IbOrderTicket limit = ticket;
  limit.OrderType = "LMT";
  limit.LmtPrice = 5012.25;
  EXPECT_EQ(ToString(limit),
            "IbOrderTicket { OrderId = 7, ConId = 495512563, Action = BUY, OrderType = LMT, "
            "TotalQuantity = 3, LmtPrice = 5012,25, AuxPrice = 0, OrderRef = KVX, Tif = DAY, "
            "OutsideRth = True, OcaGroup = , OcaType = 0, Exchange = , Side = Buy, IsLimit = "
            "True, Price = 5012,25 }");
}

TEST(IbOrderRecordsTest, ReportsCompareByValue) {
  // The NaN price makes even the self-comparison meaningful, and this PermId is above the signed
  // 32-bit limit of 2147483647.
  const IbOpenOrder order{.OrderId = 1, .PermId = 3000000001, .LmtPrice = std::nan("")};
  EXPECT_EQ(order, order);
  IbOpenOrder other = order;
  other.Status = "Filled";
  EXPECT_NE(other, order);

  const QDateTime utc = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
  const IbExecution fill{.ExecId = "E1", .Time = utc};
  IbExecution same_instant = fill;
  // An offset of one hour changes the wall clock but not the instant, and QDateTime compares
  // instants.
  same_instant.Time = utc.toOffsetFromUtc(3600);
  EXPECT_EQ(fill, same_instant);
}

TEST(BrokerRejectionReasonTest, ExplainsCodesWithTheCleanedGatewayText) {
  struct Case {
    int Code;
    std::optional<std::string> Text;
    std::string Expected;
  };
  const std::string margin =
      "margen insuficiente: la cuenta no tiene fondos para cubrir el margen de esta orden "
      "(prueba con menos contratos o con el micro)";
  // Cleaning replaces tags with spaces, collapses whitespace and trims: "-<br>reason:
  // Insufficient" becomes "- reason: Insufficient". A code without its own explanation gets the
  // general sentence, and a text that cleans to nothing drops the "IBKR dice" part, as if no text
  // had come.
  const Case cases[] = {
      {201, "Order rejected -<br>reason:  Insufficient\tmargin ",
       margin + " (código 201). IBKR dice: Order rejected - reason: Insufficient margin"},
      {10311, std::nullopt,
       "IBKR exige confirmar la orden en el Gateway (precio fuera de rango) (código 10311)"},
      {399, std::nullopt, "IBKR no la acepta (código 399)"},
      {399, " <b> </b>\n ", "IBKR no la acepta (código 399)"},
      {110, "x", "el precio no respeta el tick mínimo del contrato (código 110). IBKR dice: x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrokerRejectionReason::Explain(c.Code, c.Text), c.Expected) << c.Code;
  }
}

TEST(BrokerRejectionReasonTest, LongTextsAreCutTo220Characters) {
  // 300 characters lose 80 and gain an ellipsis, while exactly 220 stay untouched, so the limit is
  // inclusive.
  const std::string long_text(300, 'a');
  EXPECT_EQ(BrokerRejectionReason::Clean(long_text), std::string(220, 'a') + "\u2026");
  EXPECT_EQ(BrokerRejectionReason::Clean(std::string(220, 'b')), std::string(220, 'b'));
  // Counted in characters, not bytes.
  std::string accented;
  // Each accented letter takes two bytes in UTF-8, so a limit of 220 bytes would keep just 110 of
  // them.
  for (int i = 0; i < 230; ++i) accented += "\u00e1";
  std::string cut;
  for (int i = 0; i < 220; ++i) cut += "\u00e1";
  EXPECT_EQ(BrokerRejectionReason::Clean(accented), cut + "\u2026");
}

}  // namespace
}  // namespace vc::core
