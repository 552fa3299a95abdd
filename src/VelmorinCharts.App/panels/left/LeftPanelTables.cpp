/*
 * Makes the widgets that left-panel tables consist of and looks after them between refills. A
 * caller empties the table with Clear, adds a header and rows built from one column specification
 * and one LeftPanelColumnWidths, and finishes with StripeRows, which relies on the rows already
 * being in the layout. Nothing is kept here between calls; the state lies in the widgets and in
 * the widths object.
 */
#include "VelmorinCharts.App/panels/left/LeftPanelTables.h"

#include <QPainter>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/ElidedLabel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/panels/PanelHeaderStyle.h"
#include "VelmorinCharts.App/panels/left/LeftPanelPalette.h"
#include "VelmorinCharts.App/panels/left/LeftPanelResizeGrip.h"
#include "core/util/NumberFormat.h"

namespace vc::app {

LeftPanelRowFrame::LeftPanelRowFrame(AlignedGrid* grid) : grid_(grid) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  // The bottom margin keeps one pixel free of the grid, where paintEvent draws the separator.
  layout->setContentsMargins(0, 0, 0, 1);
  layout->addWidget(grid);
}

void LeftPanelRowFrame::SetStriped(bool striped) {
  if (striped_ == striped) return;
  striped_ = striped;
  update();
}

void LeftPanelRowFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The stripe goes first because it fills the whole frame; the translucent separator is then
  // blended over it.
  if (striped_) painter.fillRect(rect(), LeftPanelPalette::Stripe);
  painter.fillRect(QRect(0, height() - 1, width(), 1), LeftPanelPalette::RowSeparator);
}

AlignedGrid* LeftPanelTables::AlignedGridOf(const QString& columns, LeftPanelColumnWidths& widths) {
  return new AlignedGrid(columns, widths);
}

QWidget* LeftPanelTables::Header(const QString& columns, const QStringList& titles,
                                 LeftPanelColumnWidths& widths,
                                 const std::vector<int>& right_aligned) {
  AlignedGrid* grid = AlignedGridOf(columns, widths);
  for (int c = 0; c < titles.size() && c < grid->ColumnCount(); ++c) {
    const bool right =
        std::find(right_aligned.begin(), right_aligned.end(), c) != right_aligned.end();
    grid->AddCell(PanelHeaderStyle::Title(titles[c], right ? Qt::AlignRight : Qt::AlignLeft), c);
  }
  for (int c = 0; c < titles.size() && c < grid->ColumnCount(); ++c) {
    // Star columns get no grip, nor do untitled ones such as the column of action buttons.
    if (grid->SpecifiedColumn(c).Length == GridColumn::Kind::Star || titles[c].isEmpty()) continue;
    // The pointer is not kept: the grip attaches itself to the grid in its constructor.
    new LeftPanelResizeGrip(grid, c, widths);
  }
  auto* header = new QWidget;
  auto* layout = new QVBoxLayout(header);
  layout->setSpacing(0);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->addWidget(PanelHeaderStyle::Bar(grid));
  return header;
}

LeftPanelRowFrame* LeftPanelTables::Row(const QString& columns, LeftPanelColumnWidths& widths,
                                        const std::vector<QWidget*>& cells) {
  AlignedGrid* grid = AlignedGridOf(columns, widths);
  // Cells pair with columns by index, so a null cell still uses up its column.
  for (int c = 0; c < static_cast<int>(cells.size()) && c < grid->ColumnCount(); ++c) {
    if (cells[c]) grid->AddCell(cells[c], c);
  }
  return new LeftPanelRowFrame(grid);
}

QLabel* LeftPanelTables::Cell(const QString& text, std::optional<QColor> brush,
                              bool right_aligned) {
  auto* cell = new ElidedLabel(text);
  // Plain text shows any markup characters in a title or symbol literally.
  cell->setTextFormat(Qt::PlainText);
  cell->setContentsMargins(6, 6, 6, 6);
  cell->setAlignment((right_aligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  if (brush) SetTextColour(cell, *brush);
  return cell;
}

QPushButton* LeftPanelTables::ActionButton(const QString& label, const QString& icon_path,
                                           bool enabled, bool danger, const QString& tooltip) {
  auto* button = new QPushButton(label);
  button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; margin: 4px 6px; }"));
  if (danger) SetTextColour(button, LeftPanelPalette::Negative);
  ButtonIcons::WithIcon(button, icon_path);
  button->setEnabled(enabled);
  button->setToolTip(tooltip);
  return button;
}

QLabel* LeftPanelTables::Hint(const QString& text) {
  auto* hint = new QLabel(text);
  hint->setTextFormat(Qt::PlainText);
  hint->setWordWrap(true);
  hint->setContentsMargins(6, 10, 6, 10);
  SetTextColour(hint, LeftPanelPalette::Muted);
  return hint;
}

// The pattern allows two decimals and drops trailing zeros: 5123.50 keeps one decimal, 5123 none.
QString LeftPanelTables::PriceText(double price) {
  return QString::fromStdString(core::NumberFormat::Custom(price, "0.##"));
}

// Zero and a missing amount both come out neutral.
QColor LeftPanelTables::SignBrush(std::optional<double> amount) {
  if (amount && *amount > 0) return LeftPanelPalette::Positive;
  if (amount && *amount < 0) return LeftPanelPalette::Negative;
  return LeftPanelPalette::Neutral;
}

QWidget* LeftPanelTables::SectionTitle(const QString& text) {
  QLabel* label = KitLabel(text, 12, LeftPanelPalette::SectionText, QFont::DemiBold);
  label->setContentsMargins(8, 4, 8, 4);
  return new HeaderFrame(label, LeftPanelPalette::SectionBackground, HeaderFrame::LineEdge::Bottom);
}

void LeftPanelTables::StripeRows(QWidget* panel, LeftPanelColumnWidths& widths) {
  widths.Align(panel);
  QLayout* layout = panel->layout();
  if (!layout) return;
  for (int i = 0; i < layout->count(); ++i) {
    // The cast gives null for the header and for hints, which take up a position but are never
    // striped.
    if (auto* row = qobject_cast<LeftPanelRowFrame*>(layout->itemAt(i)->widget())) {
      // With the header at 0 and data from 1, positions 2, 4 and 6 are striped. The flag is also
      // set to false, so a row that stays in the table while its position changes loses an old
      // stripe.
      row->SetStriped(i >= 2 && i % 2 == 0);
    }
  }
}

void LeftPanelTables::Clear(QWidget* panel) {
  QLayout* layout = panel->layout();
  if (!layout) return;
  // takeAt hands over the layout item but not its widget, so the two are disposed of separately.
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Until its deferred deletion the widget is still a child of the panel and would otherwise
      // show among the new rows.
      widget->hide();
      widget->deleteLater();
    }
    delete item;
  }
}

}  // namespace vc::app
