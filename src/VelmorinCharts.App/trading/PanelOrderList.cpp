/*
 * Shows a snapshot's orders as rows, each with its description and, unless the order is external,
 * a cancel button that emits CancelRequested with the order's id. Fill stores its input, builds
 * fresh rows and offers them to still_; only when Merge returns false does Show replace the
 * layout's contents. The callback given to still_ rebuilds the rows from the same stored input.
 */
#include "VelmorinCharts.App/trading/PanelOrderList.h"

#include <QGridLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>
#include <vector>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/trading/TradingPanelDisplay.h"

namespace vc::app {

namespace {

QColor Grey() {
  const std::string_view colour = core::PanelColours::Neutral;
  return DialogKit::Color(QString::fromUtf8(colour.data(), static_cast<qsizetype>(colour.size())));
}

}  // namespace

PanelOrderList::PanelOrderList(QWidget* parent)
    : QWidget(parent), still_(new StillRows(this, [this] { Show(Rows()); })) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
}

void PanelOrderList::Fill(const std::optional<core::TradingSnapshot>& snapshot,
                          bool cancel_enabled) {
  // Both values are stored before Rows() runs, because Rows and Row read them from the members, as
  // does the later callback from still_.
  shown_ = snapshot;
  cancel_enabled_ = cancel_enabled;
  std::vector<QWidget*> rows = Rows();
  if (!still_->Merge(rows)) Show(rows);
}

std::vector<QWidget*> PanelOrderList::Rows() {
  std::vector<QWidget*> rows;
  if (shown_) {
    for (const core::Order& order : *shown_->Orders) rows.push_back(Row(order));
  }
  return rows;
}

void PanelOrderList::Show(const std::vector<QWidget*>& rows) {
  // A row may be going away from inside its own button's click: detach now, delete later.
  while (QLayoutItem* item = layout()->takeAt(0)) {
    if (QWidget* row = item->widget()) {
      row->hide();
      row->setParent(nullptr);
      row->deleteLater();
    }
    // takeAt hands over the layout item, and deleting it leaves its widget alone; the row goes
    // separately through deleteLater.
    delete item;
  }
  // Covers both a missing snapshot and one with no orders, as Rows() returns an empty list for
  // either.
  if (rows.empty()) {
    const std::string_view text = core::TradingPanelDisplay::NoOrdersText;
    layout()->addWidget(
        KitLabel(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), 0, Grey()));
    return;
  }
  for (QWidget* row : rows) layout()->addWidget(row);
}

QWidget* PanelOrderList::Row(const core::Order& order) {
  auto* row = new QWidget;
  StillRows::SetKey(row, QString::number(order.OrderId));
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setColumnStretch(0, 1);
  auto* description = new QLabel(QString::fromStdString(order.Description()));
  // Plain text keeps QLabel from detecting markup in a description and rendering it as rich text.
  description->setTextFormat(Qt::PlainText);
  description->setWordWrap(true);
  grid->addWidget(description, 0, 0, Qt::AlignVCenter);
  if (!order.External) {
    auto* cancel = new QPushButton(QStringLiteral("\u2715"));
    cancel->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 8px; }"));
    cancel->setEnabled(cancel_enabled_);
    // The id is copied because the order belongs to a snapshot that the next Fill replaces, while
    // the button may still be clicked.
    const int32_t order_id = order.OrderId;
    connect(cancel, &QPushButton::clicked, this,
            [this, order_id] { emit CancelRequested(order_id); });
    grid->addWidget(cancel, 0, 1);
  }
  return row;
}

}  // namespace vc::app
