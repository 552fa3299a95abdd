/*
 * Builds the order ticket's column of widgets from top to bottom, with its starting values,
 * colours and Spanish texts, and returns pointers to those the panel works with later. Small
 * helpers make the number boxes, labelled rows and painted buttons. No signal is connected here,
 * so the starting state has to be consistent by itself until the panel wires and refreshes it.
 */
#include "VelmorinCharts.App/trading/TradingPanelControls.h"

#include <QGridLayout>
#include <QVBoxLayout>
#include <string_view>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/trading/PanelEnabling.h"
#include "core/trading/TradingPanelDisplay.h"

namespace vc::app {

namespace {

// Icon outlines in SVG path syntax, where y grows downwards: this shaft runs from y 13.5 up to 3,
// and the head meets at its tip, 8,2.5.
constexpr auto UpArrow = u"M8,13.5 V3 M4,6.5 L8,2.5 L12,6.5";
constexpr auto DownArrow = u"M8,2.5 V13 M4,9.5 L8,13.5 L12,9.5";
constexpr auto BreakEvenIcon = u"M3,6 H13 M3,10 H13";
// Two half arcs of radius 6 from x 2 to 14 and back make a circle around 8,8; the two lines after
// it are the cross inside.
constexpr auto CloseIcon =
    u"M2,8 A6,6 0 1 0 14,8 A6,6 0 1 0 2,8 Z M5.5,5.5 L10.5,10.5 M10.5,5.5 L5.5,10.5";

QColor Colour(std::string_view text) {
  return DialogKit::Color(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QSpinBox* NumberBox(int minimum, int maximum, int value) {
  auto* box = new QSpinBox;
  // The range goes first: a new spin box ends at 99 and would clip a larger value.
  box->setRange(minimum, maximum);
  box->setValue(value);
  box->setMinimumWidth(110);
  return box;
}

// The label left and the input right; a tool tip covers the whole row.
QWidget* Row(const QString& label, QWidget* input, const QString& tool_tip = QString()) {
  auto* row = new QWidget;
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(10);
  // The label's column takes all spare width, which lines the inputs up at the right edge.
  grid->setColumnStretch(0, 1);
  grid->addWidget(new QLabel(label), 0, 0, Qt::AlignVCenter);
  grid->addWidget(input, 0, 1);
  if (!tool_tip.isEmpty()) {
    row->setToolTip(tool_tip);
    input->setToolTip(tool_tip);
  }
  return row;
}

QPushButton* StretchedButton(const QString& text, const QString& icon) {
  auto* button = new QPushButton;
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  ButtonIcons::SetText(button, text, icon);
  return button;
}

// Bold white text on a solid colour, dimmed while disabled.
void Paint(QPushButton* button, const QColor& colour) {
  // The colour is used for background and border alike, so each placeholder appears twice and one
  // arg call fills them all. The disabled shade is mixed from the button's own colour, so it keeps
  // a trace of it.
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; border-color: %1; color: white; "
                     "font-weight: bold; } QPushButton:disabled { background: %2; "
                     "border-color: %2; color: #9aa4b1; }")
          .arg(CssColour(colour),
               CssColour(DialogKit::Mix(colour, DialogKit::WindowBackground, 0.4))));
}

// Arrow and colour follow the buy flag alone, so it has to agree with the text.
QPushButton* TradeButton(const QString& text, const QString& tool_tip, bool buy) {
  auto* button = StretchedButton(text, QString::fromUtf16(buy ? UpArrow : DownArrow));
  button->setToolTip(tool_tip);
  Paint(button, Colour(buy ? core::PanelColours::Buy : core::PanelColours::Sell));
  return button;
}

QWidget* Spacer() {
  auto* spacer = new QWidget;
  // With the column's spacing of 6 on either side, the gap between two blocks comes to 6 + 4 + 6 =
  // 16 pixels.
  spacer->setFixedHeight(4);
  return spacer;
}

}  // namespace

// Call it once per panel, since a widget takes only one layout. The widgets end up as children of
// the panel, so the returned pointers are valid only as long as it lives.
TradingPanelControls TradingPanelControls::Build(QFrame* panel) {
  TradingPanelControls c;
  auto* stack = new QVBoxLayout(panel);
  stack->setContentsMargins(12, 8, 12, 8);
  stack->setSpacing(6);
  // The side margins of 12 leave at most 256 pixels for each row.
  panel->setFixedWidth(280);

  c.Title = KitLabel(QStringLiteral("Operativa"), 0, DialogKit::PrimaryText, QFont::Bold);
  stack->addWidget(c.Title);

  c.Badge = new ModeBadge;
  stack->addWidget(c.Badge);

  c.Destinations = new QComboBox;
  c.Destinations->setMinimumWidth(140);
  stack->addWidget(Row(QStringLiteral("Destino"), c.Destinations));

  // Starts with the disarmed text, which matches a checkable button that is not pressed yet.
  c.ArmingToggle =
      StretchedButton(QString::fromStdString(core::TradingPanelDisplay::ArmingToggleText(false)),
                      QString::fromUtf16(PowerIcon));
  c.ArmingToggle->setCheckable(true);
  stack->addWidget(c.ArmingToggle);

  // Starts with the limit that applies while no session is open.
  c.Quantity = NumberBox(1, core::PanelEnabling::NoSessionMaxQuantity, 1);
  stack->addWidget(Row(QStringLiteral("Contratos"), c.Quantity));
  c.BreakEvenOffset = NumberBox(0, 50, 0);
  stack->addWidget(Row(QStringLiteral("Stop a BE +"), c.BreakEvenOffset,
                       QStringLiteral("Ticks por encima de la entrada al mover el stop a break "
                                      "even")));
  c.BreakEvenTrigger = NumberBox(0, 2000, 0);
  stack->addWidget(Row(QStringLiteral("BE a (ticks)"), c.BreakEvenTrigger,
                       QStringLiteral("0 = sin break even automático")));

  // Checked from the start, in line with the stop and target rows below, which start visible.
  c.BracketSwitch = new QCheckBox(QStringLiteral("Con SL y TP"));
  c.BracketSwitch->setChecked(true);
  stack->addWidget(c.BracketSwitch);

  // Both rows share one container, so they can be shown or hidden together.
  c.BracketRows = new QWidget;
  auto* bracket_stack = new QVBoxLayout(c.BracketRows);
  bracket_stack->setContentsMargins(0, 0, 0, 0);
  bracket_stack->setSpacing(6);
  // The defaults put the target twice as far away as the stop: with a tick of 0.25, 20 ticks are 5
  // points and 40 ticks are 10.
  c.StopTicks = NumberBox(0, 2000, 20);
  bracket_stack->addWidget(Row(QStringLiteral("SL (ticks)"), c.StopTicks,
                               QStringLiteral("0 = manual: el stop lo pones tú en el gráfico")));
  c.TargetTicks = NumberBox(0, 2000, 40);
  bracket_stack->addWidget(
      Row(QStringLiteral("TP (ticks)"), c.TargetTicks,
          QStringLiteral("0 = manual: el objetivo lo pones tú en el gráfico")));
  stack->addWidget(c.BracketRows);

  stack->addWidget(Spacer());

  auto* grid_widget = new QWidget;
  auto* grid = new QGridLayout(grid_widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(6);
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  // The order matters: buys have even indexes and sells odd ones, which puts them in the left and
  // right columns below.
  c.TradeButtons = {
      TradeButton(QStringLiteral("Buy BID"),
                  QStringLiteral("Compra con una limitada en el bid (te pones a la cola)"), true),
      TradeButton(QStringLiteral("Sell ASK"),
                  QStringLiteral("Venta con una limitada en el ask (te pones a la cola)"), false),
      TradeButton(QStringLiteral("Buy ASK"),
                  QStringLiteral("Compra con una limitada en el ask: entra ya al precio de venta"),
                  true),
      TradeButton(QStringLiteral("Sell BID"),
                  QStringLiteral("Venta con una limitada en el bid: entra ya al precio de compra"),
                  false),
      TradeButton(QStringLiteral("Buy MKT"),
                  QStringLiteral("Compra a mercado: se ejecuta ya al precio disponible"), true),
      TradeButton(QStringLiteral("Sell MKT"),
                  QStringLiteral("Venta a mercado: se ejecuta ya al precio disponible"), false),
  };
  // Two buttons per row: index 3, "Sell BID", lands in row 1, column 1.
  for (int i = 0; i < static_cast<int>(c.TradeButtons.size()); ++i) {
    grid->addWidget(c.TradeButtons[i], i / 2, i % 2);
  }
  stack->addWidget(grid_widget);

  c.BreakEvenButton =
      StretchedButton(QStringLiteral("BE (break even)"), QString::fromUtf16(BreakEvenIcon));
  Paint(c.BreakEvenButton, Colour(core::PanelColours::BreakEven));
  stack->addWidget(c.BreakEvenButton);
  c.CloseButton =
      StretchedButton(QStringLiteral("Close (cerrar todo)"), QString::fromUtf16(CloseIcon));
  stack->addWidget(c.CloseButton);

  stack->addWidget(Spacer());

  c.PositionLine = new QLabel(QStringLiteral("Posición: \u2014"));
  // Plain text keeps Qt from reading characters such as < in the shown text as markup.
  c.PositionLine->setTextFormat(Qt::PlainText);
  stack->addWidget(c.PositionLine);
  c.OpenResultLine = new QLabel;
  c.OpenResultLine->setTextFormat(Qt::PlainText);
  stack->addWidget(c.OpenResultLine);
  c.Orders = new PanelOrderList;
  stack->addWidget(c.Orders);
  c.MessageLine = KitLabel(QString(), 0, Colour(core::PanelColours::Neutral), QFont::Normal, true);
  stack->addWidget(c.MessageLine);
  // Has to stay last: it takes the spare height, so the controls keep together at the top.
  stack->addStretch(1);
  return c;
}

}  // namespace vc::app
