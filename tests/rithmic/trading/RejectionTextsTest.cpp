/*
 * Checks how refusals from the exchange and from the order system become one Spanish sentence for
 * the user. The notify type, and for order system messages also the status, decides whether there
 * is a refusal and which action it names. The broker's words then select a known cause and are
 * quoted after it; words that match no cause stand alone. A notification that refuses nothing
 * gives no text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "rithmic/trading/RithmicRejection.h"

namespace vc::rithmic::test {
namespace {

// One row of the table below, with defaults for a plain rejection in ESZ5 so that a row names only
// what differs. Designated initializers must follow the order of these fields. An empty Expected
// means that no text may be produced.
struct ExchangeRejection {
  int NotifyType = rti::ExchangeOrderNotification::REJECT;
  std::string Symbol = "ESZ5";
  std::string Status;
  std::string Text;
  std::string ReportText;
  std::string Remarks;
  std::optional<std::string> Expected;
};

TEST(RithmicRejection, ExchangeNotificationsBecomeTheTextsTheUserSees) {
  // The last two rows carry words that would match a cause, but their notify types refuse nothing,
  // so neither those words nor a "rejected" status is enough. Where no cause matches, the
  // different words are joined, as in "Something odd · see desk".
  const ExchangeRejection cases[] = {
      // Row 2 (margin) comes before row 3 (insufficient).
      {.Text = "Insufficient margin",
       .Expected = "Rithmic rechazó la orden en ESZ5: saldo o margen insuficiente. Rithmic dice: "
                   "Insufficient margin"},
      // The same words twice, one with spaces around them, are quoted once.
      {.Text = "Insufficient margin",
       .ReportText = "  Insufficient margin ",
       .Expected = "Rithmic rechazó la orden en ESZ5: saldo o margen insuficiente. Rithmic dice: "
                   "Insufficient margin"},
      {.Expected = "Rithmic rechazó la orden en ESZ5 sin indicar el motivo (estado: desconocido)"},
      {.Status = "rejected",
       .Expected = "Rithmic rechazó la orden en ESZ5 sin indicar el motivo (estado: rejected)"},
      {.Symbol = "",
       .Text = "Market closed",
       .Expected = "Rithmic rechazó la orden: mercado cerrado. Rithmic dice: Market closed"},
      {.Text = "Order price outside the price band",
       .Expected = "Rithmic rechazó la orden en ESZ5: precio fuera del rango permitido. Rithmic "
                   "dice: Order price outside the price band"},
      // Row 11 needs "position"; row 12 takes "max" with "size".
      {.Text = "Max order size exceeded",
       .Expected = "Rithmic rechazó la orden en ESZ5: supera el tamano maximo permitido. Rithmic "
                   "dice: Max order size exceeded"},
      {.Text = "Something odd",
       .Remarks = "see desk",
       .Expected = "Rithmic rechazó la orden en ESZ5: Something odd · see desk"},
      {.NotifyType = rti::ExchangeOrderNotification::NOT_MODIFIED,
       .Text = "Price not on tick",
       .Expected = "Rithmic rechazó modificar la orden en ESZ5: precio que no es multiplo del "
                   "tick. Rithmic dice: Price not on tick"},
      {.NotifyType = rti::ExchangeOrderNotification::NOT_CANCELLED,
       .Text = "Too late",
       .Expected = "Rithmic rechazó cancelar la orden en ESZ5: Too late"},
      {.NotifyType = rti::ExchangeOrderNotification::FILL,
       .Text = "Insufficient margin",
       .Expected = std::nullopt},
      {.NotifyType = rti::ExchangeOrderNotification::STATUS,
       .Status = "rejected",
       .Text = "Market closed",
       .Expected = std::nullopt},
  };
  for (const ExchangeRejection& row : cases) {
    rti::ExchangeOrderNotification notification;
    notification.set_notify_type(row.NotifyType);
    // Set even when empty, unlike the fields below, so the row without a symbol sends a present
    // but empty one. The text then leaves out " en ".
    notification.set_symbol(row.Symbol);
    // Empty strings leave the field unset, so those rows test a notification that lacks it.
    if (!row.Status.empty()) notification.set_status(row.Status);
    if (!row.Text.empty()) notification.set_text(row.Text);
    if (!row.ReportText.empty()) notification.set_report_text(row.ReportText);
    if (!row.Remarks.empty()) notification.set_remarks(row.Remarks);
    EXPECT_EQ(RithmicRejection::From(notification), row.Expected) << row.Text;
  }
}

TEST(RithmicRejection, OrderSystemNotificationsRefuseOnFailuresAndRejectedStatuses) {
  // Row 10 (risk) gives the cause; completion_reason is among the broker's words here.
  const std::string cause =
      " en ESZ5: bloqueada por las reglas de riesgo de la cuenta. Rithmic dice: Risk check failed";
  // COMPLETE is a refusal only with a rejected status, in any letter case as "Rejected" shows. The
  // three failure types refuse although the status is "open", and each names its own action.
  const struct {
    int NotifyType;
    std::string Status;
    std::optional<std::string> Expected;
  } cases[] = {
      {rti::RithmicOrderNotification::COMPLETE, "Rejected", "Rithmic rechazó la orden" + cause},
      {rti::RithmicOrderNotification::COMPLETE, "complete", std::nullopt},
      {rti::RithmicOrderNotification::MODIFICATION_FAILED, "open",
       "Rithmic rechazó modificar la orden" + cause},
      {rti::RithmicOrderNotification::CANCELLATION_FAILED, "open",
       "Rithmic rechazó cancelar la orden" + cause},
      {rti::RithmicOrderNotification::LINK_ORDERS_FAILED, "open",
       "Rithmic rechazó enlazar las ordenes" + cause},
  };
  for (const auto& row : cases) {
    rti::RithmicOrderNotification notification;
    notification.set_notify_type(row.NotifyType);
    notification.set_symbol("ESZ5");
    notification.set_status(row.Status);
    // Every row gets the reason, including the completed order, which shows that a reason alone
    // does not make a refusal.
    notification.set_completion_reason("Risk check failed");
    EXPECT_EQ(RithmicRejection::From(notification), row.Expected) << row.Status;
  }
}

}  // namespace
}  // namespace vc::rithmic::test
