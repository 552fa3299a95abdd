/*
 * Builds the Spanish text for a broker rejection from its numeric code and the gateway's own
 * wording. Explain first runs the wording through Clean, then joins the explanation of the code,
 * the code itself and what is left of the wording.
 */
#include "core/trading/BrokerRejectionReason.h"

#include <QRegularExpression>
#include <QString>
#include <string_view>

namespace vc::core {

namespace {

constexpr qsizetype kMaxTextLength = 220;

// Unlisted codes get a general sentence, so Explain has a text for any code.
std::string_view ExplanationOf(int code) {
  switch (code) {
    case 103:
      return "identificador de orden duplicado";
    case 104:
      return "la orden ya está ejecutada y no se puede modificar";
    case 110:
      return "el precio no respeta el tick mínimo del contrato";
    case 135:
      return "IBKR no encuentra la orden (ya estaba ejecutada o cancelada)";
    case 161:
      return "la orden no se puede cancelar en su estado actual (ya ejecutada o cancelada)";
    case 200:
      return "IBKR no reconoce el contrato";
    case 201:
      return "margen insuficiente: la cuenta no tiene fondos para cubrir el margen de esta orden "
             "(prueba con menos contratos o con el micro)";
    case 321:
      return "IBKR no valida la orden (revisa cuenta, contrato y tipo de orden)";
    case 10147:
      return "IBKR no encuentra la orden a cancelar";
    case 10148:
      return "la orden ya estaba cancelada o ejecutada";
    case 10149:
      return "la orden no se puede modificar en su estado actual";
    case 10311:
      return "IBKR exige confirmar la orden en el Gateway (precio fuera de rango)";
    default:
      return "IBKR no la acepta";
  }
}

}  // namespace

std::string BrokerRejectionReason::Clean(const std::optional<std::string>& text) {
  // Rejections are rare: one pair of expressions per call keeps callers on any thread apart.
  const QRegularExpression tag(QStringLiteral("<[^>]+>"));
  // With Unicode properties on, \s also matches characters such as the no-break space.
  const QRegularExpression white_space(QStringLiteral("\\s+"),
                                       QRegularExpression::UseUnicodePropertiesOption);
  QString cleaned = QString::fromStdString(text.value_or(std::string()));
  // Tags turn into spaces, so "a<br>b" stays two words. This goes before the white space step,
  // which merges the spaces it adds.
  cleaned.replace(tag, QStringLiteral(" "));
  cleaned.replace(white_space, QStringLiteral(" "));
  cleaned = cleaned.trimmed();
  // The size counts UTF-16 units after cleaning, so removed markup does not use up the limit.
  if (cleaned.size() > kMaxTextLength) {
    qsizetype keep = kMaxTextLength;
    // Never keep half of a character that takes two UTF-16 units.
    if (cleaned.at(keep - 1).isHighSurrogate()) --keep;
    // A text of 221 units keeps 220, or 219 when the 220th is the first half of a pair, and then
    // gains the ellipsis.
    cleaned = cleaned.left(keep) + QChar(0x2026);
  }
  return cleaned.toStdString();
}

std::string BrokerRejectionReason::Explain(int code, const std::optional<std::string>& text) {
  const std::string cleaned = Clean(text);
  std::string explanation(ExplanationOf(code));
  explanation += " (código " + std::to_string(code) + ")";
  // Text made only of tags is empty by now and adds nothing.
  if (!cleaned.empty()) explanation += ". IBKR dice: " + cleaned;
  return explanation;
}

}  // namespace vc::core
