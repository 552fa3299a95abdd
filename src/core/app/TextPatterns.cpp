/*
 * Builds three regular expressions, each held in a function-local static that the first call of
 * its accessor creates and later calls hand out by reference, so callers share one object.
 */
#include "core/app/TextPatterns.h"

namespace vc::core {

namespace {

QRegularExpression Build(const char* pattern) {
  QRegularExpression expression(QString::fromUtf8(pattern),
                                QRegularExpression::UseUnicodePropertiesOption);
  // Compiles the pattern at once instead of at the first match.
  expression.optimize();
  return expression;
}

}  // namespace

const QRegularExpression& TextPatterns::HexColor() {
  static const QRegularExpression expression = Build(R"(^#[0-9a-fA-F]{6}$)");
  return expression;
}

const QRegularExpression& TextPatterns::SymbolPattern() {
  static const QRegularExpression expression =
      Build(R"(^(?<root>[A-Z]+?)(?<date>\d{6})(?<right>[CP])(?<strike>\d{8})$)");
  return expression;
}

const QRegularExpression& TextPatterns::LeadingNumber() {
  static const QRegularExpression expression = Build(R"(^[+-]?[\d,.]+)");
  return expression;
}

}  // namespace vc::core
