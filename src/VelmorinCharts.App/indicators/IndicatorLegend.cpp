/*
 * Draws the legend of a chart pane and turns clicks on it into signals, leaving the indicator list
 * to its owner. Rebuild throws the rows away and makes them again from indicators_, so a change
 * made through SetIndicators shows only after the next Rebuild. As no layout places the legend,
 * FitToChart works out its size and position, and it runs after a rebuild, a layout change, a
 * resize of the parent or a new set of boxes to keep clear of. Mouse and wheel events are accepted
 * here so that they go no further.
 */
#include "VelmorinCharts.App/indicators/IndicatorLegend.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>

#include "VelmorinCharts.App/dialogs/ElidedLabel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "core/chart/ChartGeometry.h"
#include "core/indicators/IndicatorDescriptions.h"

namespace vc::app {
namespace {

const QColor kGrey{QRgb{0x7d8590}};
constexpr int kCaptionWidth = 120;
// Left free between the legend and the chart's price axis, and below a trading label.
constexpr int kAxisGap = 4;
constexpr int kLabelGap = 2;
const QColor kActive{QRgb{0xf2cc60}};
const QColor kCaption{QRgb{0xe6edf3}};

constexpr auto kAutoOnHint =
    u"Auto activo: las velas se ajustan al espacio del gráfico según aparecen nuevas. Arrastrar "
    u"el gráfico lo desactiva";
constexpr auto kAutoOffHint =
    u"Auto apagado. Pulsa para que las velas se ajusten al espacio del gráfico";
constexpr auto kCrossOnHint =
    u"Cross-trading activo: las órdenes van al micro. Pulsa para desactivarlo";
constexpr auto kCrossOffHint =
    u"Cross-trading apagado: las órdenes van al mismo contrato. Pulsa para activarlo";

// A pixel_size of 0 leaves the font size out of the style sheet, so the button keeps the inherited
// one. The button takes no keyboard focus, so a click does not move it away from the widget that
// has it.
QPushButton* SymbolButton(const QString& symbol, const QString& hint, double pixel_size = 0) {
  auto* button = new QPushButton(symbol);
  button->setToolTip(hint);
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setFocusPolicy(Qt::NoFocus);
  QString sheet = QStringLiteral(
      "QPushButton { border: none; background: transparent; padding: 0px 4px; min-width: 22px; "
      "color: %1;");
  // The size is filled in before the text is appended, which leaves the colour's %1 as the only
  // marker for the arg below. A size of 15 appends " font-size: 15px;".
  if (pixel_size > 0) sheet += QStringLiteral(" font-size: %1px;").arg(pixel_size);
  button->setStyleSheet(sheet.arg(CssColour(kCaption)) + QStringLiteral(" }"));
  return button;
}

// A row's caption: at least 120 px wide while the chart has room, shortened with an ellipsis in
// a narrow chart.
class Caption : public ElidedLabel {
 public:
  using ElidedLabel::ElidedLabel;
  // Raises only the preferred width: a hint of 80 by 16 becomes 120 by 16, and one 200 wide stays
  // as it is. The minimum size is not touched, so a layout short of room can still go below 120.
  QSize sizeHint() const override {
    return ElidedLabel::sizeHint().expandedTo(QSize(kCaptionWidth, 0));
  }
};

QPushButton* Chip(const QString& text) {
  auto* chip = new QPushButton(text);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setFocusPolicy(Qt::NoFocus);
  return chip;
}

// One arg call fills both %1 markers, so the border and the text get the same colour.
void ShowChip(QPushButton* chip, bool active, const QString& hint) {
  const QString colour = CssColour(active ? kActive : kGrey);
  chip->setStyleSheet(QStringLiteral("QPushButton { padding: 2px 8px; font-weight: bold; "
                                     "font-size: 11px; border: 1px solid %1; border-radius: 6px; "
                                     "background: transparent; color: %1; }")
                          .arg(colour));
  chip->setToolTip(hint);
}

}  // namespace

IndicatorLegend::IndicatorLegend(QWidget* parent) : QFrame(parent) {
  setObjectName(QStringLiteral("IndicatorLegend"));
  // The selector goes by object name, so the background and rounded corners apply to the legend
  // alone and not to the widgets inside it.
  setStyleSheet(QStringLiteral(
      "#IndicatorLegend { background-color: rgba(20, 23, 28, 204); border-radius: 4px; }"));
  move(Left, Top);
  // The legend floats over its chart, in no layout: it sizes itself (FitToChart).
  if (parent != nullptr) parent->installEventFilter(this);

  header_ = new QWidget;
  header_->setCursor(Qt::PointingHandCursor);
  toggle_ = KitLabel(QString(), 0, kGrey);
  auto* header_layout = new QHBoxLayout(header_);
  header_layout->setContentsMargins(0, 0, 0, 0);
  header_layout->setSpacing(6);
  header_layout->addWidget(toggle_);
  // In a chart too narrow for it the title shortens with an ellipsis.
  auto* title = new ElidedLabel(QStringLiteral("Indicadores"));
  title->setTextFormat(Qt::PlainText);
  title->setFont(KitFont(0));
  SetTextColour(title, kGrey);
  header_layout->addWidget(title, 1);

  add_button_ = SymbolButton(QStringLiteral("+"), QStringLiteral("Añadir un indicador"), 15);
  connect(add_button_, &QPushButton::clicked, this, &IndicatorLegend::OpenAddMenu);
  cross_chip_ = Chip(QString());
  // Stays hidden until ShowCrossTrading brings a text.
  cross_chip_->hide();
  connect(cross_chip_, &QPushButton::clicked, this, &IndicatorLegend::CrossTradingToggleRequested);
  auto_chip_ = Chip(QStringLiteral("Auto"));
  // The click only raises the signal; the chip keeps its look until the owner calls ShowAutoZoom.
  connect(auto_chip_, &QPushButton::clicked, this, &IndicatorLegend::AutoZoomToggleRequested);

  // In a narrow chart the top line goes on over a second line.
  auto* top_line = new FlowLayout;
  top_line->setSpacing(10);
  top_line->SetLineSpacing(4);
  top_line->addWidget(header_);
  top_line->addWidget(add_button_);
  top_line->addWidget(cross_chip_);
  top_line->addWidget(auto_chip_);
  for (int i = 0; i < top_line->count(); ++i) top_line->itemAt(i)->setAlignment(Qt::AlignVCenter);

  rows_ = new QWidget;
  rows_layout_ = new QVBoxLayout(rows_);
  rows_layout_->setContentsMargins(0, 0, 0, 0);
  rows_layout_->setSpacing(2);
  second_rows_ = new QWidget;
  auto* second_layout = new QVBoxLayout(second_rows_);
  second_layout->setContentsMargins(0, 0, 0, 0);
  second_layout->setSpacing(2);

  auto* content = new QVBoxLayout(this);
  content->setContentsMargins(8, 4, 8, 4);
  content->setSpacing(4);
  content->addLayout(top_line);
  content->addWidget(rows_);
  content->addWidget(second_rows_);

  // These calls come last because they use the chip, the rows layout and the content layout made
  // above.
  ShowAutoZoom(false);
  Rebuild();
}

bool IndicatorLegend::event(QEvent* event) {
  // The base class goes first so that the new style or layout is in place before the content is
  // measured.
  const bool handled = QFrame::event(event);
  // A row, a chip or a text changed its size, or the fonts and styles came in when shown.
  if (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Polish) FitToChart();
  return handled;
}

bool IndicatorLegend::eventFilter(QObject* watched, QEvent* event) {
  // A widget already has its new size when its resize event arrives, so FitToChart can read it
  // although this filter runs before the parent's own handler. The event is passed on, not
  // consumed.
  if (watched == parentWidget() && event->type() == QEvent::Resize) FitToChart();
  return QFrame::eventFilter(watched, event);
}

void IndicatorLegend::FitToChart() {
  QLayout* content = layout();
  // Events can arrive while the constructor is still running, before there is a layout to measure.
  if (content == nullptr) return;
  // Carries out any pending layout work first, so that the size hints below are not stale.
  content->activate();
  int width = content->sizeHint().width();
  if (const QWidget* chart = parentWidget()) {
    // For example, if the axis were 60 wide, a chart of 400 would leave 400 - 60 - 8 - 4 = 328,
    // and content that prefers 350 would be set to 328. The content's minimum width wins over the
    // room when the room is smaller.
    const int room =
        chart->width() - static_cast<int>(core::ChartGeometry::PriceAxisWidth) - Left - kAxisGap;
    width = std::min(width, std::max(room, content->minimumSize().width()));
  }
  // The height has to follow from the chosen width, since a narrower legend may wrap its top line.
  const int height = content->hasHeightForWidth() ? content->totalHeightForWidth(width)
                                                  : content->sizeHint().height();
  if (size() != QSize(width, height)) resize(width, height);
  // Each box passed lies above the new place, so the walk down ends.
  QRect place(Left, Top, width, height);
  // Moving past one box can bring the legend onto another, even one earlier in the list, so passes
  // repeat until one makes no move. Take a legend 50 high at y 24, with boxes at y 20 to 39 and 60
  // to 79 that overlap it sideways: it moves to 39 + 1 + 2 = 42, still meets the second box, and
  // ends at 82. Each call starts again from the corner, which is how the legend comes back up.
  for (bool moved = true; moved;) {
    moved = false;
    for (const QRect& box : keep_clear_) {
      if (box.intersects(place)) {
        place.moveTop(box.bottom() + 1 + kLabelGap);
        moved = true;
      }
    }
  }
  if (pos() != place.topLeft()) move(place.topLeft());
}

// Replaces the whole list; an empty one lets the legend return to its corner.
void IndicatorLegend::KeepClearOf(const QList<QRect>& boxes) {
  keep_clear_ = boxes;
  FitToChart();
}

void IndicatorLegend::Rebuild() {
  toggle_->setText(collapsed_ ? QStringLiteral("▸") : QStringLiteral("▾"));
  // takeAt hands over the layout item but deletes neither it nor its widget, so both are deleted
  // here.
  while (QLayoutItem* item = rows_layout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  if (!collapsed_) {
    for (const core::ActiveIndicator& item : indicators_.Items()) {
      rows_layout_->addWidget(BuildRow(item));
    }
  }
  // An empty strip would still take up the content layout's spacing, so it is hidden when
  // collapsed or when there are no indicators.
  rows_->setHidden(rows_layout_->count() == 0);
  FitToChart();
}

void IndicatorLegend::ToggleCollapsed() {
  collapsed_ = !collapsed_;
  Rebuild();
}

QWidget* IndicatorLegend::BuildRow(const core::ActiveIndicator& item) {
  // The handlers below capture this copy of the id, not the item, which belongs to a list that
  // SetIndicators can replace.
  const QString id = QString::fromStdString(item.Id());
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);

  const bool visible = item.Visible;
  QPushButton* visibility =
      SymbolButton(visible ? QStringLiteral("◉") : QStringLiteral("○"),
                   visible ? QStringLiteral("Ocultar") : QStringLiteral("Mostrar"));
  visibility->setObjectName(QStringLiteral("visibility"));
  // The signal asks for the opposite of the state the row was built with. The symbol and the
  // caption's opacity change only when a Rebuild makes a new row.
  connect(visibility, &QPushButton::clicked, this,
          [this, id, visible] { emit VisibilityChanged(id, !visible); });

  const core::Indicator* indicator = indicators_.Catalog().Find(item.Key);
  // An indicator whose key is not in the catalog shows the bare key, so its row still appears and
  // can be removed.
  const std::string caption =
      indicator ? core::IndicatorDescriptions::Caption(*indicator, item.Settings) : item.Key;
  auto* caption_label = new Caption(QString::fromStdString(caption));
  // Plain text keeps characters such as "<" in a caption from being read as markup.
  caption_label->setTextFormat(Qt::PlainText);
  caption_label->setFont(KitFont(0));
  SetTextColour(caption_label, kCaption);
  caption_label->setObjectName(QStringLiteral("caption"));
  auto* opacity = new QGraphicsOpacityEffect(caption_label);
  opacity->setOpacity(visible ? 1.0 : 0.5);
  // The label takes ownership of the effect. A hidden indicator's caption is drawn at half opacity
  // while its buttons keep their full colour.
  caption_label->setGraphicsEffect(opacity);

  QPushButton* settings = SymbolButton(QStringLiteral("⚙"), QStringLiteral("Ajustes"));
  settings->setObjectName(QStringLiteral("settings"));
  connect(settings, &QPushButton::clicked, this, [this, id] { emit SettingsRequested(id); });
  QPushButton* remove = SymbolButton(QStringLiteral("✕"), QStringLiteral("Quitar"));
  remove->setObjectName(QStringLiteral("remove"));
  connect(remove, &QPushButton::clicked, this, [this, id] { emit RemoveRequested(id); });

  layout->addWidget(visibility);
  layout->addWidget(caption_label, 1, Qt::AlignVCenter);
  layout->addWidget(settings);
  layout->addWidget(remove);
  return row;
}

// Empty while the legend is collapsed, because Rebuild then makes no rows.
std::vector<QWidget*> IndicatorLegend::Rows() const {
  std::vector<QWidget*> rows;
  for (int i = 0; i < rows_layout_->count(); ++i) {
    if (QWidget* row = rows_layout_->itemAt(i)->widget()) rows.push_back(row);
  }
  return rows;
}

void IndicatorLegend::ShowAutoZoom(bool active) {
  ShowChip(auto_chip_, active, QString::fromUtf16(active ? kAutoOnHint : kAutoOffHint));
}

// The chip's visibility depends on the text alone; active only picks the colour and the hint.
void IndicatorLegend::ShowCrossTrading(const QString& text, bool active) {
  cross_chip_->setText(text);
  ShowChip(cross_chip_, active, QString::fromUtf16(active ? kCrossOnHint : kCrossOffHint));
  cross_chip_->setHidden(text.isEmpty());
  // Showing or hiding the chip, or giving it a longer text, changes the width the top line needs.
  FitToChart();
}

void IndicatorLegend::OpenAddMenu() {
  if (!catalog_items_) return;
  // The list is asked for on each opening, so titles and enabled states are current. Without a
  // provider or without items no menu opens.
  const std::vector<CatalogItem> items = catalog_items_();
  if (items.empty()) return;
  // Created on first use and then kept, with the legend as its parent; clear removes the actions
  // of the previous opening.
  if (!add_menu_) add_menu_ = new QMenu(this);
  add_menu_->clear();
  for (const CatalogItem& item : items) {
    QAction* action = add_menu_->addAction(item.Title);
    action->setEnabled(item.Enabled);
    // The key is copied into the handler because items is gone by the time an action is chosen:
    // popup returns at once.
    connect(action, &QAction::triggered, this, [this, key = item.Key] { emit AddRequested(key); });
  }
  // Opens with its corner at the button's lower left, converted to screen coordinates.
  add_menu_->popup(add_button_->mapToGlobal(QPoint(0, add_button_->height())));
}

void IndicatorLegend::mousePressEvent(QMouseEvent* event) {
  // The header does not handle presses itself, so they reach the legend. Its geometry and the
  // event position are both in the legend's coordinates, and any mouse button toggles.
  if (header_->geometry().contains(event->position().toPoint())) ToggleCollapsed();
  event->accept();
}

void IndicatorLegend::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

// Qt delivers the second press of a double click here instead of to mousePressEvent, so a double
// click on the header toggles once, not twice.
void IndicatorLegend::mouseDoubleClickEvent(QMouseEvent* event) { event->accept(); }

void IndicatorLegend::wheelEvent(QWheelEvent* event) { event->accept(); }

}  // namespace vc::app
