#pragma once

#include <QString>

namespace vc::app {

// The terms of use and the real-order risk notice the user must accept, with their versions.
class LegalTexts {
 public:
  static const QString TermsVersion;
  static const QString OrderRiskVersion;
  static const QString TermsTitle;
  static const QString OrderRiskTitle;

  // Paragraphs separated by a blank line, each section's title in capitals on its own line;
  // the closing line names the product's web page in full.
  static QString TermsBody();
  // Four paragraphs, then a blank line and "Cuenta: ", to which the caller appends the account.
  static QString OrderRiskBody();
};

}  // namespace vc::app
