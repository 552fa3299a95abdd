#pragma once

#include <QRegularExpression>

namespace vc::core {

// Fixed patterns shared by several stores and parsers. Built once; safe to use from any thread.
// Like the platform's standard dialect, "\d" takes any Unicode decimal digit and "$" also
// matches before a final line break.
struct TextPatterns {
  // A colour text: "#" and six hexadecimal digits.
  static const QRegularExpression& HexColor();
  // An option symbol: groups "root", "date" (yyMMdd), "right" (C or P), "strike" (thousandths).
  static const QRegularExpression& SymbolPattern();
  // The number at the start of an economic-calendar value, with sign and separators.
  static const QRegularExpression& LeadingNumber();
};

}  // namespace vc::core
