#pragma once

#include <QColor>
#include <QString>
#include <optional>

#include "core/options/OptionOrderPlan.h"
#include "ibkr/options/OptionOrderOutcome.h"

// The texts of the option order dialog, built from the plan, the price and IBKR's answers. Money
// amounts read "••••" while amounts are hidden.
namespace vc::app::OptionOrderTexts {

inline const QColor Warning{QRgb{0xd29922}};
inline const QColor Secondary{QRgb{0x8b95a5}};
inline const QColor Result{Qt::white};
inline const QColor RealMoney{QRgb{0xa8433b}};

struct Line {
  QString Text;
  QColor Colour;

  bool operator==(const Line& other) const = default;
};

// "Opción suelta · 1 contrato(s)" or "Combinado de 2 patas · 3 contrato(s)".
QString Subtitle(const core::OptionOrderPlan& plan);
// "Cuenta DU777 · REAL" in the real-money colour, or "… · paper" in the secondary one.
Line Account(const std::string& account, bool live);
// "Vende 1 · SPX 20251219 5000 P · precio 1.20": the strike invariant, the price in the user's
// number format.
QString Leg(const core::OptionOrderLeg& leg, int contracts);
QString PriceCaption(const core::OptionOrderPlan& plan);
// "Débito 120.00" or "Crédito 120.00", amber with a warning when the price is worse than the
// market's natural one.
Line Amount(const core::OptionOrderPlan& plan, double price);
// Why a price must not be sent, if it must not.
std::optional<QString> PriceProblem(const core::OptionOrderPlan& plan, double price);
// "IBKR acepta la orden · margen inicial … · mantenimiento … · comisión …".
QString WhatIf(const ibkr::OptionOrderOutcome& outcome);
// The line after IBKR's answer to a submission.
Line Outcome(const ibkr::OptionOrderOutcome& outcome, bool what_if);
// "No se pudo validar: …" or "No se pudo enviar: …".
Line Failure(bool what_if, const std::string& message);
// "Orden #7 · Filled · ejecutadas 2 a 1.25".
Line Update(const ibkr::OptionOrderUpdate& update);
// Filled, cancelled, rejected or inactive: nothing is left to cancel.
bool IsFinal(const std::string& status);

}  // namespace vc::app::OptionOrderTexts
