/*
 * Shows the strategy as a column of editable legs beside its payoff chart and turns clicks and
 * typing into changes of that strategy. An edit changes the strategy and emits StrategyChanged;
 * the rows are redrawn only by Rebuild, which replaces them all when the strategy's signature has
 * changed. Rows are therefore short-lived, and handlers find their leg and box by the leg's key
 * instead of holding on to them. Sending plans an order from the current legs and opens the order
 * dialog, or explains below the button why it cannot.
 */
#include "VelmorinCharts.App/options/OptionStrategyBuilder.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/options/OptionChainPalette.h"
#include "VelmorinCharts.App/options/OptionOrderDialog.h"
#include "VelmorinCharts.App/options/OptionStrategyTexts.h"
#include "VelmorinCharts.App/options/PayoffChart.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "core/marketdata/Money.h"
#include "core/options/OptionOrderPlanner.h"
#include "core/options/PutCreditSpread.h"
#include "core/options/StrategyPayoff.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

namespace Palette = OptionChainPalette;
namespace Texts = OptionStrategyTexts;

// The event filter receives only the box, so the box carries its leg's key as a dynamic property.
const char* const kKeyProperty = "legKey";
// The strategy beside its payoff, 1 : 1.4.
constexpr int kStrategyStretch = 10;
constexpr int kPayoffStretch = 14;
// Two or three lines of a leg's description.
constexpr int kDescriptionMinimumWidth = 130;
const QString kTrashIcon =
    QStringLiteral("M3,4.5 H13 M6,4.5 V3 H10 V4.5 M4.5,4.5 L5.2,13.5 H10.8 L11.5,4.5");
const QString kPaperPlaneIcon =
    QStringLiteral("M2.5,8 L13.5,2.5 L10,13.5 L7.5,9 Z M7.5,9 L13.5,2.5");

QLabel* Label(const QString& text, double size, const QColor& colour, int weight = QFont::Normal,
              bool wrap = false) {
  return KitLabel(text, size, colour, weight, wrap);
}

QLabel* LineLabel(const Texts::Line& line, double size = 0, int weight = QFont::Normal) {
  return Label(line.Text, size, line.Colour, weight);
}

std::string KeyOf(const QObject* box) {
  return box->property(kKeyProperty).toString().toStdString();
}

}  // namespace

// Builds the fixed frame only: the chart column and the send bar start hidden, and the rows come
// with the first Rebuild.
OptionStrategyBuilder::OptionStrategyBuilder(core::OptionStrategy& strategy,
                                             OrderConnectionSource orders, QWidget* parent)
    : QWidget(parent), strategy_(strategy), orders_(std::move(orders)) {
  setObjectName(QStringLiteral("StrategyBuilder"));
  panel_ = new QWidget;
  panel_->setObjectName(QStringLiteral("StrategyPanel"));
  panel_layout_ = new QVBoxLayout(panel_);
  panel_layout_->setContentsMargins(0, 0, 0, 0);
  panel_layout_->setSpacing(6);

  scroll_ = new QScrollArea;
  scroll_->setWidgetResizable(true);
  scroll_->setFrameShape(QFrame::NoFrame);
  // The panel scrolls vertically only, which is why Rebuild gives the area a minimum width that
  // fits the rows.
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->setMaximumHeight(250);
  scroll_->setWidget(panel_);

  auto* left = new QWidget;
  auto* column = new QVBoxLayout(left);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(scroll_, 1);
  // Placed outside the scrolling area, so the send button stays in view however many legs there
  // are.
  column->addWidget(CreateSendBar());

  payoff_ = new PayoffChart;
  payoff_->setObjectName(QStringLiteral("PayoffChart"));
  payoff_->setFixedHeight(250);
  payoff_->setMinimumWidth(360);
  chart_column_ = new QWidget;
  auto* chart_layout = new QVBoxLayout(chart_column_);
  chart_layout->setContentsMargins(16, 0, 0, 0);
  chart_layout->addWidget(payoff_);
  chart_layout->addStretch(1);

  columns_ = new QGridLayout(this);
  columns_->setContentsMargins(0, 0, 0, 0);
  columns_->setSpacing(0);
  columns_->addWidget(left, 0, 0);
  columns_->addWidget(chart_column_, 0, 1);
  columns_->setColumnStretch(0, kStrategyStretch);
  ShowPayoffColumn(false);
}

void OptionStrategyBuilder::ShowPayoffColumn(bool shown) {
  // Without a payoff the strategy and its hint take the whole width.
  payoff_->setVisible(shown);
  // The column is hidden along with the chart, because its left margin would otherwise still take
  // up space.
  chart_column_->setVisible(shown);
  columns_->setColumnStretch(1, shown ? kPayoffStretch : 0);
}

QWidget* OptionStrategyBuilder::CreateSendBar() {
  send_bar_ = new QWidget;
  send_bar_->setObjectName(QStringLiteral("SendBar"));
  auto* layout = new QVBoxLayout(send_bar_);
  layout->setContentsMargins(0, 10, 12, 0);
  layout->setSpacing(6);
  send_button_ = new QPushButton;
  send_button_->setObjectName(QStringLiteral("SendButton"));
  send_button_->setMinimumHeight(42);
  send_button_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  send_button_->setFont(KitFont(15, QFont::Bold));
  send_button_->setCursor(Qt::PointingHandCursor);
  send_button_->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; color: white; border: none; }")
          .arg(CssColour(Palette::SendBackground)));
  ButtonIcons::Content(send_button_, QStringLiteral("Enviar a IBKR…"), kPaperPlaneIcon);
  send_note_ = Label({}, 12, Palette::Note, QFont::Normal, true);
  send_note_->setObjectName(QStringLiteral("SendNote"));
  layout->addWidget(send_button_);
  layout->addWidget(send_note_);
  send_bar_->hide();
  // A click handler cannot hand the future on, so a failure to open the dialog goes to
  // core::LogIfFailed.
  connect(send_button_, &QPushButton::clicked, this,
          [this] { core::LogIfFailed(OpenOrderDialogAsync()); });
  return send_bar_;
}

// Null for a key that never had a box. After a redraw the key leads to the new row's box, since
// MakeQuantityBox overwrites the entry.
QLineEdit* OptionStrategyBuilder::QuantityBox(const std::string& key) const {
  const auto found = quantity_boxes_.find(key);
  return found == quantity_boxes_.end() ? nullptr : found->second.data();
}

// Redraws everything or nothing. An unchanged signature leaves the widgets alone, which keeps the
// focus and the cursor in a box being edited; the hidden-amounts flag is part of the signature
// because it changes the texts.
void OptionStrategyBuilder::Rebuild(double spot) {
  const QString signature = Texts::FullSignature(strategy_, core::Money::Hidden());
  // signature_drawn_ makes the first call draw even if the signature equals the member's initial
  // value.
  if (signature_drawn_ && signature == full_signature_) return;
  full_signature_ = signature;
  signature_drawn_ = true;

  // Hiding a focused box sends it a focus-out event, which reaches ApplyAndNormalize through the
  // event filter. Without this flag that could change the strategy while its legs are being walked
  // below.
  rebuilding_ = true;
  ClearPanel();
  Append(Header());
  const std::vector<core::StrategyLeg>& legs = strategy_.Legs();
  send_bar_->setVisible(!legs.empty());
  if (legs.empty()) {
    ShowPayoffColumn(false);
    Append(Label(QString::fromUtf8(Hint), 0, Palette::Secondary, QFont::Normal,
                 /*wrap=*/true));
  } else {
    for (const core::StrategyLeg& leg : legs) Append(LegRow(leg));
    // Computed once, so the break-evens marked on the chart and those in the metrics come from the
    // same result.
    const core::PayoffSummary summary = core::StrategyPayoff::Summary(legs);
    payoff_->SetCurve(core::StrategyPayoff::Curve(legs, spot));
    payoff_->SetBreakEvens(summary.BreakEvens);
    payoff_->SetSpot(spot);
    ShowPayoffColumn(true);

    QLabel* premium = LineLabel(Texts::Premium(strategy_), 0, QFont::DemiBold);
    premium->setObjectName(QStringLiteral("PremiumLine"));
    premium->setContentsMargins(0, 4, 0, 0);
    Append(premium);
    Append(Metrics(summary));
    // The verdict line appears only when the check yields a plan; for other strategies nothing is
    // said.
    const core::PutCreditSpreadCheck spread =
        core::PutCreditSpread::Check(strategy_, MaxSpreadContracts);
    if (spread.Plan) {
      QLabel* verdict = Label(Texts::SpreadVerdict(*spread.Plan), 12, Palette::Sell, QFont::Normal,
                              /*wrap=*/true);
      verdict->setObjectName(QStringLiteral("SpreadVerdict"));
      verdict->setContentsMargins(0, 2, 0, 0);
      Append(verdict);
    }
  }
  // Takes up the spare height so the rows stay at the top; ClearPanel removes it again with the
  // other items.
  panel_layout_->addStretch(1);
  // The scrolling area would otherwise squeeze the rows below their controls' width.
  scroll_->setMinimumWidth(panel_->minimumSizeHint().width());
  rebuilding_ = false;
}

void OptionStrategyBuilder::Append(QWidget* widget) {
  panel_layout_->addWidget(widget);
  // Shown now, not from the event loop, so the panel's size counts it at once.
  widget->show();
}

void OptionStrategyBuilder::ClearPanel() {
  while (QLayoutItem* item = panel_layout_->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      // Later: a row may be removed from inside one of its own boxes' handlers.
      widget->hide();
      widget->deleteLater();
    }
    // takeAt hands the item over to the caller, so it is deleted here at once. Only the widget has
    // to wait, and the closing stretch has none.
    delete item;
  }
}

QWidget* OptionStrategyBuilder::Header() {
  auto* header = new QWidget;
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(Label(QStringLiteral("Estrategia"), 14, palette().color(QPalette::WindowText),
                       QFont::DemiBold),
                 1, Qt::AlignVCenter);
  auto* clear = new QPushButton(QStringLiteral("Vaciar"));
  clear->setObjectName(QStringLiteral("ClearButton"));
  ButtonIcons::WithIcon(clear, kTrashIcon);
  // Each redraw creates the header anew, so this follows the number of legs without further
  // updating.
  clear->setEnabled(!strategy_.Legs().empty());
  row->addSpacing(12);
  row->addWidget(clear);
  connect(clear, &QPushButton::clicked, this, [this] {
    strategy_.Clear();
    emit StrategyChanged();
  });
  return header;
}

// The buttons capture the leg's key and not the leg: the reference points into the strategy and
// may no longer hold when the button is clicked.
QWidget* OptionStrategyBuilder::LegRow(const core::StrategyLeg& leg) {
  const std::string key = leg.Key();
  auto* row = new QWidget;
  row->setObjectName(QStringLiteral("LegRow"));
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QLabel* description = LineLabel(Texts::Description(leg));
  description->setObjectName(QStringLiteral("LegDescription"));
  // The description gives way first: it wraps, while prices and controls keep their width.
  description->setWordWrap(true);
  description->setMinimumWidth(kDescriptionMinimumWidth);
  QLabel* price = LineLabel(Texts::Price(leg));
  price->setObjectName(QStringLiteral("LegPrice"));
  layout->addWidget(description, 1, Qt::AlignVCenter);
  layout->addWidget(price, 0, Qt::AlignVCenter);
  layout->addSpacing(14);
  auto* controls = new QHBoxLayout;
  controls->setSpacing(8);
  controls->addWidget(MakeQuantityBox(leg));
  controls->addWidget(LegButton(QStringLiteral("Invertir"), [this, key] {
    // The quantity is read at the time of the click, because typing may have changed it since. Its
    // sign is the side, so a purchase of 2 becomes a sale of 2, from 2 to -2.
    if (const core::StrategyLeg* found = LegOf(key)) strategy_.SetQuantity(key, -found->Quantity);
  }));
  controls->addWidget(LegButton(QStringLiteral("Quitar"), [this, key] { strategy_.Remove(key); }));
  layout->addLayout(controls);
  return row;
}

// The box shows the quantity without its sign: a leg of -3 reads 3, and the apply methods put the
// sign back.
QLineEdit* OptionStrategyBuilder::MakeQuantityBox(const core::StrategyLeg& leg) {
  auto* box = new QLineEdit(QString::number(std::abs(leg.Quantity)));
  box->setObjectName(QStringLiteral("QuantityBox"));
  box->setFixedWidth(56);
  box->setAlignment(Qt::AlignCenter);
  box->setProperty(kKeyProperty, QString::fromStdString(leg.Key()));
  // Not QLineEdit's own length limit: it would also cut what the program writes into the box.
  box->installEventFilter(this);
  // Replaces the previous row's box under the same key, which may still be waiting for its
  // deletion.
  quantity_boxes_[leg.Key()] = box;
  // Connected after the constructor wrote the text, so creating the box applies nothing.
  // textChanged also fires for text set by the program, which is why ApplyAndNormalize blocks it.
  connect(box, &QLineEdit::textChanged, this, [this, box] { ApplyWhileTyping(box, KeyOf(box)); });
  return box;
}

// Runs the action first and signals afterwards, so listeners see the strategy already changed. The
// object name is built from the visible text, such as "InvertirButton", so changing the text
// changes the name too.
QPushButton* OptionStrategyBuilder::LegButton(const QString& text, std::function<void()> action) {
  auto* button = new QPushButton(text);
  button->setObjectName(text + QStringLiteral("Button"));
  button->setMinimumWidth(std::max(36, button->sizeHint().width()));
  connect(button, &QPushButton::clicked, this, [this, action = std::move(action)] {
    action();
    emit StrategyChanged();
  });
  return button;
}

QWidget* OptionStrategyBuilder::Metrics(const core::PayoffSummary& summary) {
  auto* metrics = new QWidget;
  metrics->setObjectName(QStringLiteral("Metrics"));
  auto* flow = new FlowLayout(metrics);
  flow->setContentsMargins(0, 6, 0, 0);
  flow->addWidget(Metric(QStringLiteral("Pérdida máxima"), Texts::MaxLoss(summary), Palette::Loss));
  flow->addWidget(
      Metric(QStringLiteral("Beneficio máximo"), Texts::MaxProfit(summary), Palette::Profit));
  flow->addWidget(Metric(QStringLiteral("Breakeven"), Texts::BreakEvens(summary), Qt::white));
  return metrics;
}

QWidget* OptionStrategyBuilder::Metric(const QString& label, const QString& value,
                                       const QColor& colour) {
  auto* metric = new QWidget;
  auto* stack = new QVBoxLayout(metric);
  stack->setContentsMargins(0, 0, 28, 6);
  stack->setSpacing(0);
  stack->addWidget(Label(label, 12, Palette::Secondary));
  QLabel* text = Label(value, 15, colour, QFont::DemiBold);
  text->setObjectName(QStringLiteral("MetricValue"));
  stack->addWidget(text);
  return metric;
}

// The pointer leads into the strategy's own vector; use it up before the next change of the
// strategy and do not store it.
const core::StrategyLeg* OptionStrategyBuilder::LegOf(const std::string& key) const {
  const std::vector<core::StrategyLeg>& legs = strategy_.Legs();
  const auto found = std::find_if(legs.begin(), legs.end(),
                                  [&](const core::StrategyLeg& leg) { return leg.Key() == key; });
  return found == legs.end() ? nullptr : &*found;
}

// Reads whole numbers in the user's locale, refusing group separators: where the point groups
// digits, "1.000" is no quantity instead of 1000. Empty, non-numeric and overflowing texts also
// give no value.
std::optional<int> OptionStrategyBuilder::ParseQuantity(const QString& text) const {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
  bool ok = false;
  const int value = locale.toInt(text.trimmed(), &ok);
  if (!ok) return std::nullopt;
  return value;
}

// Applies each valid keystroke at once, but leaves an empty, unreadable or out-of-range text as it
// stands, so the user can clear the box and type a new number. Correcting the text is left to
// ApplyAndNormalize.
void OptionStrategyBuilder::ApplyWhileTyping(QLineEdit* box, const std::string& key) {
  if (rebuilding_) return;
  const core::StrategyLeg* leg = LegOf(key);
  if (!leg) return;
  const std::optional<int> value = ParseQuantity(box->text());
  if (!value || *value < MinQuantity || *value > MaxQuantity) return;
  // Text that means the same number, such as "03" for 3, must not set off a change and a move of
  // the focus.
  if (*value == std::abs(leg->Quantity)) return;
  // The typed number has no side, so the leg's sign is kept: typing 5 on a leg of -2 gives -5.
  strategy_.SetQuantity(key, leg->Quantity < 0 ? -*value : *value);
  emit StrategyChanged();
  // After the rows that the change redraws.
  QTimer::singleShot(0, this, [this, key] { FocusQuantityBoxAtEnd(key); });
}

// Runs on Enter and when the focus leaves, and always leaves a valid number in the box. On a leg
// of 4, "abc" goes back to 4 and changes nothing, while a number above MaxQuantity becomes
// MaxQuantity and is applied.
void OptionStrategyBuilder::ApplyAndNormalize(QLineEdit* box, const std::string& key) {
  if (rebuilding_) return;
  const core::StrategyLeg* leg = LegOf(key);
  if (!leg) return;
  const int current = std::abs(leg->Quantity);
  const std::optional<int> parsed = ParseQuantity(box->text());
  const int value = parsed ? std::clamp(*parsed, MinQuantity, MaxQuantity) : current;
  {
    // Without the blocker, setText would reach ApplyWhileTyping, which would apply the value
    // itself, signal the change and pull the focus back to this box; leg might then be out of date
    // for the lines below.
    const QSignalBlocker quiet(box);
    box->setText(QString::number(value));
  }
  if (value == current) return;
  strategy_.SetQuantity(key, leg->Quantity < 0 ? -value : value);
  emit StrategyChanged();
}

// Looks the box up by key because the redraw may have replaced the one typed in. With the cursor
// at the end the next digit is appended, so typing 1 and then 2 gives 12.
void OptionStrategyBuilder::FocusQuantityBoxAtEnd(const std::string& key) {
  QLineEdit* box = QuantityBox(key);
  if (!box) return;
  box->setFocus(Qt::OtherFocusReason);
  box->setCursorPosition(static_cast<int>(box->text().size()));
}

bool OptionStrategyBuilder::eventFilter(QObject* watched, QEvent* event) {
  auto* box = qobject_cast<QLineEdit*>(watched);
  if (!box) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::FocusOut) {
    ApplyAndNormalize(box, KeyOf(box));
  } else if (event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      // Enter is consumed here, so it does not travel on to the box or its parents.
      ApplyAndNormalize(box, KeyOf(box));
      return true;
    }
    // Backspace and control shortcuts carry no printable text, so they pass even when the box is
    // full.
    const bool printable = !key->text().isEmpty() && key->text().at(0).isPrint();
    // Selected text is about to be replaced and does not count: in a full box with everything
    // selected, a digit is still accepted.
    const qsizetype kept = box->text().size() - box->selectedText().size();
    if (printable && kept + key->text().size() > MaxQuantityLength) return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Any earlier note is cleared first. The strategy is planned before the connection is asked for,
// so a problem with the legs is reported even without an account.
QFuture<void> OptionStrategyBuilder::OpenOrderDialogAsync() {
  send_note_->clear();
  const core::OptionOrderPlanResult planned =
      core::OptionOrderPlanner::Build(strategy_, MaxOrderContracts);
  if (!planned.Plan) {
    send_note_->setText(QString::fromStdString(planned.Error.value_or(std::string())));
    return QtFuture::makeReadyFuture();
  }
  // Asked for on each click rather than kept, so the answer reflects the connection at that
  // moment; an empty source counts as no connection.
  ibkr::TwsOptionOrders* orders = orders_ ? orders_() : nullptr;
  if (!orders) {
    send_note_->setText(QString::fromUtf8(NoAccountText));
    return QtFuture::makeReadyFuture();
  }
  // The dialog gets its own copy of the plan, so later edits to the legs do not alter the order it
  // shows. The top-level window is the owner, which makes the dialog modal over the whole window
  // and not just this panel.
  return OptionOrderDialog::OpenAsync(window(), *planned.Plan, *orders);
}

}  // namespace vc::app
