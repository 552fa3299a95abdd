#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>

#include "core/trading/TradingSnapshot.h"

namespace vc::app {

// The working orders of a trading panel's session, one row each: the order's description and, for
// an own order, a "✕" button that asks to cancel it.
class PanelOrderList : public QWidget {
  Q_OBJECT

 public:
  explicit PanelOrderList(QWidget* parent = nullptr);

  // Replaces the rows; the cancel buttons take the given enabled state.
  void Fill(const std::optional<core::TradingSnapshot>& snapshot, bool cancel_enabled);

 signals:
  void CancelRequested(int32_t order_id);
};

}  // namespace vc::app
