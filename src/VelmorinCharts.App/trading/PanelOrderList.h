#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/panels/StillRows.h"
#include "core/trading/TradingSnapshot.h"

namespace vc::app {

// The working orders of a trading panel's session, one row each: the order's description and, for
// an own order, a "✕" button that asks to cancel it. While the pointer is over the list its rows
// stay where they are (see StillRows), so a click never lands on an order that moved under it.
class PanelOrderList : public QWidget {
  Q_OBJECT

 public:
  explicit PanelOrderList(QWidget* parent = nullptr);

  // Shows the snapshot's orders; the cancel buttons take the given enabled state.
  void Fill(const std::optional<core::TradingSnapshot>& snapshot, bool cancel_enabled);

 signals:
  void CancelRequested(int32_t order_id);

 private:
  // One row per order of the snapshot shown, in its order.
  std::vector<QWidget*> Rows();
  QWidget* Row(const core::Order& order);
  // Replaces every row: the given ones, or the hint when there are none.
  void Show(const std::vector<QWidget*>& rows);

  StillRows* still_;
  std::optional<core::TradingSnapshot> shown_;
  bool cancel_enabled_ = false;
};

}  // namespace vc::app
