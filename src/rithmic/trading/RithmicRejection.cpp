/*
 * Turns a broker notification that reports a refusal into one Spanish sentence for the user. Each
 * From overload maps the notification type to the refused action, or stops with none when nothing
 * was refused, and passes the broker's texts to Describe. Describe cleans and joins the texts,
 * asks CauseOf for a short cause and assembles the sentence. Nothing is kept between calls.
 */
#include "rithmic/trading/RithmicRejection.h"

#include <algorithm>
#include <array>

#include "core/util/Utf8.h"

namespace vc::rithmic {

namespace {

struct CauseRow {
  std::array<std::string_view, 2>
      Keywords;            // lower case; all must occur (an empty one always does)
  std::string_view Cause;  // written without accents
};

// First match wins, so the order matters: "max" with "position" comes before "max" with "size".
constexpr std::array<CauseRow, 16> kCauses = {{
    {{"buying power"}, "saldo o margen insuficiente"},
    {{"margin"}, "saldo o margen insuficiente"},
    {{"insufficient"}, "saldo o margen insuficiente"},
    {{"market", "closed"}, "mercado cerrado"},
    {{"session", "closed"}, "mercado cerrado"},
    {{"loss limit"}, "limite de perdida de la cuenta alcanzado"},
    {{"liquidat"}, "la cuenta esta en modo solo liquidar"},
    {{"trading", "disabled"}, "el trading esta deshabilitado en la cuenta"},
    {{"not allowed"}, "operacion no permitida por las reglas de riesgo de la cuenta"},
    {{"risk"}, "bloqueada por las reglas de riesgo de la cuenta"},
    {{"max", "position"}, "supera la posicion maxima permitida"},
    {{"max", "size"}, "supera el tamano maximo permitido"},
    {{"price", "band"}, "precio fuera del rango permitido"},
    {{"price", "limit"}, "precio fuera del rango permitido"},
    {{"price", "range"}, "precio fuera del rango permitido"},
    {{"tick"}, "precio que no es multiplo del tick"},
}};

// These phrases are placed right after "Rithmic rechazó" and before " en " with the symbol, so
// each must read as the object of that verb.
constexpr std::string_view kOrder = "la orden";
constexpr std::string_view kModify = "modificar la orden";
constexpr std::string_view kCancel = "cancelar la orden";
constexpr std::string_view kLink = "enlazar las ordenes";

}  // namespace

std::optional<std::string> RithmicRejection::From(
    const rti::ExchangeOrderNotification& notification) {
  std::string_view action;
  switch (notification.notify_type()) {
    case rti::ExchangeOrderNotification::REJECT:
      action = kOrder;
      break;
    case rti::ExchangeOrderNotification::NOT_MODIFIED:
      action = kModify;
      break;
    case rti::ExchangeOrderNotification::NOT_CANCELLED:
      action = kCancel;
      break;
    default:
      return std::nullopt;
  }
  return Describe(action, notification.symbol(), notification.status(),
                  {notification.text(), notification.report_text(), notification.remarks()});
}

std::optional<std::string> RithmicRejection::From(
    const rti::RithmicOrderNotification& notification) {
  std::string_view action;
  switch (notification.notify_type()) {
    case rti::RithmicOrderNotification::MODIFICATION_FAILED:
      action = kModify;
      break;
    case rti::RithmicOrderNotification::CANCELLATION_FAILED:
      action = kCancel;
      break;
    case rti::RithmicOrderNotification::LINK_ORDERS_FAILED:
      action = kLink;
      break;
    default:
      // No notification type is tested for a refused order here, so the status text decides. A
      // status of "Rejected" is lowered to "rejected", which contains "reject"; a status without
      // that part yields none.
      if (core::ToLowerInvariant(notification.status()).find("reject") == std::string::npos) {
        return std::nullopt;
      }
      action = kOrder;
  }
  // This notification has a fourth text, the completion reason. When it only repeats another text,
  // Describe drops it.
  return Describe(action, notification.symbol(), notification.status(),
                  {notification.text(), notification.report_text(), notification.remarks(),
                   notification.completion_reason()});
}

std::string RithmicRejection::Describe(std::string_view action, std::string_view symbol,
                                       std::string_view status,
                                       const std::vector<std::string>& reasons) {
  std::vector<std::string> kept;
  for (const std::string& reason : reasons) {
    std::string trimmed = core::TrimWhiteSpace(reason);
    // Repeats are compared after trimming but with letter case kept, so " Too big", "Too big" and
    // "" leave one entry, while "too big" would add a second. The order of first appearance is
    // preserved.
    if (trimmed.empty() || std::find(kept.begin(), kept.end(), trimmed) != kept.end()) continue;
    kept.push_back(std::move(trimmed));
  }
  std::string words;
  for (const std::string& reason : kept) {
    if (!words.empty()) words += " · ";
    words += reason;
  }
  const std::string place = symbol.empty() ? std::string() : " en " + std::string(symbol);
  const std::string refused = "Rithmic rechazó " + std::string(action) + place;
  // With no words left there is nothing to search for a cause, so the status is shown as the only
  // clue, or "desconocido" when that is empty too.
  if (words.empty()) {
    return refused + " sin indicar el motivo (estado: " +
           (status.empty() ? std::string("desconocido") : std::string(status)) + ")";
  }
  // The search covers the joined text, so the two keywords of a row may come from different
  // fields, such as "market" in the text and "closed" in the remarks. The broker's words still
  // follow the cause, because a keyword match is only an approximation.
  if (const std::optional<std::string> cause = CauseOf(words)) {
    return refused + ": " + *cause + ". Rithmic dice: " + words;
  }
  return refused + ": " + words;
}

std::optional<std::string> RithmicRejection::CauseOf(std::string_view words) {
  const std::string lower = core::ToLowerInvariant(words);
  for (const CauseRow& row : kCauses) {
    // Keywords match as plain substrings, not whole words: "liquidat" fits both "liquidate" and
    // "liquidation". For "Margin risk" the "margin" row wins, as it stands before the "risk" row.
    const bool matches = std::all_of(row.Keywords.begin(), row.Keywords.end(), [&](auto keyword) {
      return lower.find(keyword) != std::string::npos;
    });
    if (matches) return std::string(row.Cause);
  }
  return std::nullopt;
}

}  // namespace vc::rithmic
