/*
 * Builds currency texts in two layers: one step formats the number and attaches its symbol or
 * code, and the signed and unsigned forms put the sign in front of that. Those two forms read the
 * privacy switch first, so a hidden amount is not formatted at all.
 */
#include "core/marketdata/Money.h"

#include <QString>
#include <cmath>

#include "core/util/NumberFormat.h"

namespace vc::core {
namespace {

bool SameCode(const std::optional<std::string>& currency, std::string_view code) {
  return currency && QString::fromStdString(*currency).compare(
                         QLatin1String(code.data(), code.size()), Qt::CaseInsensitive) == 0;
}

}  // namespace

std::string Money::Mask(std::string_view text) {
  return Hidden() ? std::string(HiddenText) : std::string(text);
}

std::string Money::WithCurrency(double amount, const std::optional<std::string>& currency,
                                int decimals) {
  const std::string number = NumberFormat::Number(amount, decimals);
  if (SameCode(currency, DollarCode)) return "$" + number;
  if (SameCode(currency, EuroCode)) return number + " \u20ac";
  const std::string code = currency.value_or("");
  // Without a currency the code is empty, and trimming takes off the space left behind the number.
  return QString::fromStdString(number + " " + code).trimmed().toStdString();
}

std::string Money::Plain(double amount, const std::optional<std::string>& currency, int decimals) {
  if (Hidden()) return std::string(HiddenText);
  return (amount < 0 ? "-" : "") + WithCurrency(std::fabs(amount), currency, decimals);
}

std::string Money::Signed(double amount, const std::optional<std::string>& currency, int decimals) {
  if (Hidden()) return std::string(HiddenText);
  // Zero gets a plus here. The sign goes before the symbol, so -5 dollars starts with -$ and not
  // with $-.
  return (amount < 0 ? "-" : "+") + WithCurrency(std::fabs(amount), currency, decimals);
}

}  // namespace vc::core
