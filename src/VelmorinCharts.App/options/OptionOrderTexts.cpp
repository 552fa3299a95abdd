/*
 * Turns an option plan, a price and IBKR's answers into the Spanish lines of the order dialog,
 * each with a colour where the meaning calls for one. The functions keep no state; Amount reads
 * the global hidden-amounts setting on each call, so a line has to be asked for again when that
 * setting changes. The wording follows the plan's shape, single option or combo, and the fields
 * that IBKR filled in.
 */
#include "VelmorinCharts.App/options/OptionOrderTexts.h"

#include <cmath>
#include <string>

#include "core/marketdata/Money.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app::OptionOrderTexts {

namespace {

using namespace Qt::StringLiterals;

constexpr auto kWorseSuffix =
    " · precio peor que el natural del mercado: pagarías más (o cobrarías menos) de lo necesario";

QString Q(const std::string& text) { return QString::fromStdString(text); }

QString Contracts(int contracts) { return QString::number(contracts) + u" contrato(s)"_s; }

// An empty string counts as no value, so a blank margin is not printed as a figure.
bool Given(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

QString Subtitle(const core::OptionOrderPlan& plan) {
  if (!plan.IsCombo()) return u"Opción suelta · "_s + Contracts(plan.Contracts);
  return u"Combinado de "_s + QString::number(plan.Legs.size()) + u" patas · "_s +
         Contracts(plan.Contracts);
}

Line Account(const std::string& account, bool live) {
  return {u"Cuenta "_s + Q(account) + (live ? u" · REAL"_s : u" · paper"_s),
          live ? RealMoney : Secondary};
}

// An action other than "BUY" reads as a sale. The quantity is the leg's ratio times the contracts:
// a ratio of 2 in an order of 3 contracts shows 6.
QString Leg(const core::OptionOrderLeg& leg, int contracts) {
  const core::StrategyLeg& option = leg.Leg;
  QString text = leg.Action == "BUY" ? u"Compra "_s : u"Vende "_s;
  // Widened before the multiplication, so a large product does not overflow int.
  text += QString::number(static_cast<long long>(leg.Ratio) * contracts);
  text += u" · "_s + Q(option.Underlying) + u' ' + Q(option.Expiry) + u' ';
  text += Q(core::NumberFormat::Custom(option.Strike, "0.####"));
  text += option.Right == core::OptionRight::Call ? u" C"_s : u" P"_s;
  if (option.Price) text += u" · precio "_s + Q(core::LocaleNumber::Custom(*option.Price, "0.00"));
  return text;
}

QString PriceCaption(const core::OptionOrderPlan& plan) {
  if (plan.IsCombo()) return u"Límite neto por acción (negativo = crédito, positivo = débito)"_s;
  return u"Límite por acción ("_s +
         (plan.Action() == "BUY" ? u"máximo que pagas"_s : u"mínimo que cobras"_s) + u')';
}

// The sign of the dollars becomes the word, zero counting as a debit, and the figure is printed
// without it. Hiding amounts masks the figure alone: the word and the warning about a worse price
// stay visible.
Line Amount(const core::OptionOrderPlan& plan, double price) {
  const double dollars = plan.Dollars(price);
  const bool worse = plan.IsWorseThanNatural(price);
  QString text = dollars >= 0 ? u"Débito "_s : u"Crédito "_s;
  text += core::Money::Hidden() ? Q(std::string(core::Money::HiddenText))
                                : Q(core::NumberFormat::Custom(std::fabs(dollars), "#,##0.00"));
  if (worse) text += QString::fromUtf8(kWorseSuffix);
  return {text, worse ? Warning : Secondary};
}

std::optional<QString> PriceProblem(const core::OptionOrderPlan& plan, double price) {
  if (!plan.IsCombo() && price <= 0) {
    return u"El precio de una opción suelta debe ser mayor que cero"_s;
  }
  if (plan.IsCombo() && price == 0) return u"El precio del combinado no puede ser cero"_s;
  return std::nullopt;
}

// A missing initial margin is stated, while a missing maintenance margin or commission is left
// out. The margins are text and shown as received.
QString WhatIf(const ibkr::OptionOrderOutcome& outcome) {
  const QString currency = Q(outcome.MarginCurrency.value_or(std::string()));
  QString text = u"IBKR acepta la orden · "_s;
  text += Given(outcome.InitMarginChange)
              ? u"margen inicial "_s + Q(*outcome.InitMarginChange) + u' ' + currency
              : u"margen sin dato"_s;
  if (Given(outcome.MaintMarginChange)) {
    text += u" · mantenimiento "_s + Q(*outcome.MaintMarginChange) + u' ' + currency;
  }
  if (outcome.Commission) {
    text += u" · comisión "_s + Q(core::NumberFormat::Custom(*outcome.Commission, "0.00"));
  }
  return text;
}

// A refusal is tested first and reads the same for a check and a real order. An unconfirmed order
// gets past that test because it counts as accepted, so the dialog treats it as sent, offers its
// cancellation and blocks another one.
Line Outcome(const ibkr::OptionOrderOutcome& outcome, bool what_if) {
  if (!outcome.Accepted) return {u"IBKR la rechaza: "_s + Q(outcome.Message), Warning};
  if (what_if) return {WhatIf(outcome), Result};
  const QString order = u"Orden #"_s + QString::number(outcome.OrderId);
  // Sent but never confirmed: it may be working at IBKR, so the warning stays in view.
  if (outcome.Status == ibkr::OptionOrderOutcome::NoAnswerStatus) {
    return {order + u" sin confirmar: "_s + Q(outcome.Message), Warning};
  }
  return {order + u" enviada · estado "_s + Q(outcome.Status), Result};
}

Line Failure(bool what_if, const std::string& message) {
  return {u"No se pudo "_s + (what_if ? u"validar"_s : u"enviar"_s) + u": "_s + Q(message),
          Warning};
}

Line Update(const ibkr::OptionOrderUpdate& update) {
  QString text = u"Orden #"_s + QString::number(update.OrderId) + u" · "_s + Q(update.Status);
  // Before the first fill there is no average price worth showing.
  if (update.Filled > 0) {
    text += u" · ejecutadas "_s + Q(core::NumberFormat::Custom(update.Filled, "0.##")) + u" a "_s +
            Q(core::NumberFormat::Custom(update.AverageFillPrice, "0.00"));
  }
  const bool bad = update.Status == "Rejected" || update.Status == "Inactive";
  return {text, bad ? Warning : Result};
}

// Compared exactly, case included. An unknown status counts as not final, which keeps the cancel
// button available.
bool IsFinal(const std::string& status) {
  return status == "Filled" || status == "Cancelled" || status == "ApiCancelled" ||
         status == "Rejected" || status == "Inactive";
}

}  // namespace vc::app::OptionOrderTexts
