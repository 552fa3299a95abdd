#pragma once

#include <QFuture>
#include <QString>
#include <QWidget>
#include <memory>

#include "core/settings/LegalAcceptance.h"

namespace vc::app {

// Asks for the acceptances the program needs before it goes on: the terms of use at start-up
// and, once per version, the risk of sending real orders. UI thread only.
class LegalGate {
 public:
  // The store the gate reads and writes. Until the start-up installs the real one, a
  // placeholder in the user's private temporary folder, so nothing lands in the data folder.
  static core::LegalAcceptance& Acceptance();
  static void SetAcceptance(std::shared_ptr<core::LegalAcceptance> acceptance);

  // True when the current terms are accepted: at once when stored, otherwise after the terms
  // dialog, with `window` (the splash, may be null) hidden while it is open. An acceptance that
  // cannot be stored fails the future.
  static QFuture<bool> EnsureTermsAsync(QWidget* window);
  // True when the current real-order risk notice is accepted, asking over `owner` when it is
  // not. Asked once per version of the notice, for every account.
  static QFuture<bool> EnsureOrderRiskAsync(QWidget* owner, const QString& account);
};

}  // namespace vc::app
