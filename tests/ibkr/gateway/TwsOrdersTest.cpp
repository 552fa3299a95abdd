/*
 * Checks how an order ticket becomes a TWS order and how execution time texts become date-times.
 * The ticket has both prices and an OCA type filled in, so a value that the order type or an empty
 * group does not call for must be dropped on the way. Time results are compared as ISO text, which
 * pins down the offset as well as the clock time.
 */
#include <gtest/gtest.h>

#include <QTimeZone>

#include "core/trading/IbOrderTicket.h"
#include "core/util/Errors.h"
#include "ibkr/gateway/TwsOrders.h"
#include "ibkr/gateway/TwsTime.h"
#include "ibkr/twsapi/TwsApiBasics.h"

using vc::core::IbOrderTicket;
using vc::ibkr::kUnsetDouble;
using vc::ibkr::Order;
namespace TwsOrders = vc::ibkr::TwsOrders;
namespace TwsTime = vc::ibkr::TwsTime;

namespace {

IbOrderTicket Ticket(std::string type, std::string oca_group) {
  return IbOrderTicket{.OrderId = 7,
                       .ConId = 495512563,
                       .Action = "SELL",
                       .OrderType = std::move(type),
                       .TotalQuantity = 3,
                       .LmtPrice = 5012.25,
                       .AuxPrice = 5000.5,
                       .OrderRef = "KVX-BE:hedge",
                       .Tif = "DAY",
                       .OutsideRth = true,
                       .OcaGroup = std::move(oca_group),
                       .OcaType = 2};
}

TEST(TwsOrders, OnlyWhatTheTicketSetsLeavesTheApiDefaults) {
  struct Case {
    std::string Type;
    std::string OcaGroup;
    std::string Account;
    double Limit;
    double Aux;
    std::string ExpectedOca;
    int ExpectedOcaType;
  };
  // The STP ticket still holds a limit of 5012.25 and OcaType 2, yet the order must have an unset
  // limit and, as its group is empty, OcaType 0.
  const Case cases[] = {
      {"LMT", "KVX-1", "DU1", 5012.25, kUnsetDouble, "KVX-1", 2},
      {"STP", "", "", kUnsetDouble, 5000.5, "", 0},
      {"MKT", "KVX-1", "", kUnsetDouble, kUnsetDouble, "KVX-1", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Type);
    const Order order = TwsOrders::ToTwsOrder(Ticket(c.Type, c.OcaGroup), c.Account);
    EXPECT_EQ(order.OrderId, 7);
    EXPECT_EQ(order.Action, "SELL");
    EXPECT_EQ(order.OrderType, c.Type);
    EXPECT_EQ(order.TotalQuantity, 3);
    EXPECT_EQ(order.LmtPrice, c.Limit);
    EXPECT_EQ(order.AuxPrice, c.Aux);
    EXPECT_EQ(order.Tif, "DAY");
    EXPECT_TRUE(order.OutsideRth);
    EXPECT_EQ(order.OrderRef, "KVX-BE:hedge");
    EXPECT_TRUE(order.Transmit);
    EXPECT_EQ(order.OcaGroup, c.ExpectedOca);
    EXPECT_EQ(order.OcaType, c.ExpectedOcaType);
    EXPECT_EQ(order.Account, c.Account);
  }
  const vc::ibkr::Contract contract = TwsOrders::ContractFor(495512563, "CME");
  vc::ibkr::Contract expected;
  expected.ConId = 495512563;
  expected.Exchange = "CME";
  EXPECT_EQ(contract, expected);
}

TEST(TwsTime, ExecutionTimesInTheirThreeForms) {
  const QTimeZone madrid("Europe/Madrid");
  struct Case {
    std::string Text;
    std::string Expected;  // ISO 8601 with offset
  };
  // A dash between date and time means UTC, whatever the fallback zone. After a space the named
  // zone counts, and Madrid when the name is absent or unknown: 16:30:05 gets +01:00 in January
  // and +02:00 in July.
  const Case cases[] = {
      {"20240102-15:30:00", "2024-01-02T15:30:00Z"},
      {"  20240102-15:30:00 extra", "2024-01-02T15:30:00Z"},
      {"20240102 16:30:05 US/Eastern", "2024-01-02T16:30:05-05:00"},
      {"20240702  16:30:05   America/Chicago", "2024-07-02T16:30:05-05:00"},
      {"20240702 16:30:05 Nowhere/Unknown", "2024-07-02T16:30:05+02:00"},
      {"20240102 16:30:05", "2024-01-02T16:30:05+01:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TwsTime::ParseExecution(c.Text, madrid).toString(Qt::ISODate).toStdString(),
              c.Expected)
        << c.Text;
  }
  try {
    TwsTime::ParseExecution(" 20240102 ", madrid);
    ADD_FAILURE() << "a date alone parsed";
  } catch (const vc::core::FormatError& e) {
    // The message quotes the input untrimmed, spaces included.
    EXPECT_STREQ(e.what(), "Hora de ejecucion no reconocida: ' 20240102 '");
  }
  // Month 13, dashes within the date, a one-digit hour and hour 25 all throw; a valid zone name
  // does not rescue a bad time.
  for (const char* bad :
       {"20241302 10:00:00", "2024-01-02 10:00:00", "20240102-1:30:00x", "20240102 25:00:00 UTC"}) {
    EXPECT_THROW(TwsTime::ParseExecution(bad, madrid), vc::core::FormatError) << bad;
  }
}

TEST(TwsTime, ZonesAreFoundByTheirIdentifiers) {
  EXPECT_TRUE(TwsTime::FindZone("US/Eastern"));
  // A Windows zone name, found beside the IANA one above.
  EXPECT_TRUE(TwsTime::FindZone("Eastern Standard Time"));
  EXPECT_FALSE(TwsTime::FindZone("Nowhere/Unknown"));
  EXPECT_FALSE(TwsTime::FindZone(""));
}

}  // namespace
