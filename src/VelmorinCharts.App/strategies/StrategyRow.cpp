/*
 * Draws one strategy of a chart as a row with a coloured dot, a summary, a status line and four
 * icon buttons. The row reads the manager only while it is being constructed and keeps no
 * reference to it. StrategyStatusLineOf and StrategyCapacityTip turn plain values into the texts
 * and the colour, apart from any widget. The buttons hand their clicks to the callbacks in Actions
 * and do not touch the manager themselves.
 */
#include "VelmorinCharts.App/strategies/StrategyRow.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPainter>
#include <QPointer>
#include <cmath>

#include "VelmorinCharts.App/dialogs/ElidedLabel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/dialogs/PathIconEngine.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app {
namespace {

const QColor kRunningDot{QRgb{0x3fb950}};
const QColor kStoppedDot{QRgb{0x7d8590}};
const QColor kAttention{QRgb{0xd29922}};
const QColor kGain{QRgb{0x3fb950}};
const QColor kLoss{QRgb{0xf85149}};
const QColor kNeutral{QRgb{0x808080}};

constexpr int kDotSize = 8;
constexpr int kSummaryWidth = 110;
constexpr int kStatusWidth = 280;
constexpr double kStatusFontSize = 11;
constexpr int kSpacing = 6;

constexpr auto kPlayIcon = "M5,3 L12.5,8 L5,13 Z";
constexpr auto kStopIcon = "M4,4 H12 V12 H4 Z";
constexpr auto kSettingsIcon = "M2.5,5 H13.5 M2.5,11 H13.5 M10,3 V7 M6,9 V13";
constexpr auto kRemoveIcon = "M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";

// Whole dollars grouped as the user's locale groups them.
QString WholeDollars(double amount) {
  // The amount is first written without decimals, and the finished text is then adapted to the
  // locale.
  return QString::fromStdString(
      core::LocaleNumber::Localize(core::NumberFormat::Number(amount, 0)));
}

QPushButton* IconButton(const QString& name, const char* icon, const QString& tip) {
  auto* button = new QPushButton;
  button->setObjectName(name);
  button->setToolTip(tip);
  button->setFixedSize(24, 22);
  // Without a focus policy, a click on the button does not take the keyboard away from whatever
  // has it.
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
  // The engine gets the button through a QPointer, which turns null when the button is destroyed,
  // so an icon that outlives its button holds no dangling pointer.
  button->setIcon(QIcon(new PathIconEngine(ParsePathData(QString::fromLatin1(icon)), std::nullopt,
                                           QPointer<QWidget>(button), 1.6)));
  button->setIconSize(QSize(14, 14));
  button->setStyleSheet(QStringLiteral(
      "QPushButton { padding: 4px; background: transparent; border: none; color: #c9d1d9; }"
      "QPushButton:disabled { color: #484f58; }"));
  return button;
}

}  // namespace

StrategyStatusLine StrategyStatusLineOf(bool running, const std::string& status, int live_entries,
                                        double day_dollars) {
  if (!running) return {QStringLiteral("Parada"), kNeutral};
  // The sign is written apart from the amount, which is why the absolute value is formatted below.
  // It is the minus sign U+2212, not a hyphen, and zero takes the plus sign.
  const QString sign = day_dollars < 0 ? QStringLiteral("\u2212") : QStringLiteral("+");
  // With status "En marcha", 2 live entries and -150 dollars the text is "En marcha · 2 pend. ·
  // hoy −150 $".
  const QString text = QString::fromStdString(status) + QStringLiteral(" · ") +
                       QString::number(live_entries) + QStringLiteral(" pend. · hoy ") + sign +
                       WholeDollars(std::abs(day_dollars)) + QStringLiteral(" $");
  QColor colour = kAttention;
  // The colour hangs on the wording of the status: only one that starts with exactly "En marcha"
  // is coloured by the day's result. Any other keeps the attention colour even on a day with a
  // gain, so a change to that wording in the manager also changes the colours here.
  if (status.starts_with("En marcha")) {
    colour = day_dollars < 0 ? kLoss : day_dollars > 0 ? kGain : kNeutral;
  }
  return {text, colour};
}

QString StrategyCapacityTip(const std::string& status, int capacity, std::optional<double> funds) {
  // Unknown funds are not the same as zero funds: no value gives the message that only the cap
  // decides, while 0 is shown as an amount.
  const QString detail =
      funds ? QStringLiteral("disponible ") + WholeDollars(*funds) + QStringLiteral(" $")
            : QStringLiteral("sin dato de disponible: solo manda el tope");
  return QString::fromStdString(status) + QStringLiteral("\nCaben ") + QString::number(capacity) +
         QStringLiteral(" órdenes a la vez (") + detail + QStringLiteral(")");
}

StrategyDot::StrategyDot(const QColor& colour, QWidget* parent) : QWidget(parent), colour_(colour) {
  setFixedSize(kDotSize, kDotSize);
}

void StrategyDot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // With no pen, the dot is just the filled circle, without an outline in another colour.
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour_);
  painter.drawEllipse(rect());
}

// Each callback in actions must be set, because calling an empty std::function throws
// std::bad_function_call when its button is pressed. The funds are used only for the tooltip of
// the status.
StrategyRow::StrategyRow(const core::StrongObStrategyManager& manager, std::optional<double> funds,
                         Actions actions, QWidget* parent)
    : QWidget(parent) {
  const bool running = manager.Running();
  dot_ = new StrategyDot(running ? kRunningDot : kStoppedDot);
  summary_ = KitLabel(QString::fromStdString(manager.Summary()), 0, QColor(QRgb{0xe6edf3}));
  summary_->setFixedWidth(kSummaryWidth);

  const StrategyStatusLine line = StrategyStatusLineOf(
      running, manager.Status(), static_cast<int>(manager.PlacedEntries().size()),
      manager.Ledger().RealizedDollarsToday(manager.PointValue()));
  status_ = new ElidedLabel(line.Text);
  status_->setFont(KitFont(kStatusFontSize));
  status_->setMaximumWidth(kStatusWidth);
  SetTextColour(status_, line.Colour);
  // While the strategy is stopped the line reads just "Parada", but the tooltip still carries the
  // manager's own status text.
  status_->setToolTip(StrategyCapacityTip(manager.Status(), manager.Capacity(), funds));

  play_ = IconButton(QStringLiteral("play"), kPlayIcon,
                     QStringLiteral("Play: empieza a colocar órdenes en este gráfico"));
  // Play and stop take opposite states from the same flag, so a new row offers exactly one of
  // them.
  play_->setEnabled(!running);
  stop_ = IconButton(QStringLiteral("stop"), kStopIcon,
                     QStringLiteral("Stop: cancela las entradas pendientes y deja de operar (las "
                                    "posiciones abiertas conservan su stop y objetivo)"));
  stop_->setEnabled(running);
  settings_ = IconButton(QStringLiteral("settings"), kSettingsIcon, QStringLiteral("Ajustes"));
  remove_ = IconButton(QStringLiteral("remove"), kRemoveIcon, QStringLiteral("Quitar del gráfico"));

  // Each handler copies its callback, so none refers to the actions parameter after the
  // constructor returns.
  connect(play_, &QPushButton::clicked, this, [play = actions.Play] { play(); });
  connect(stop_, &QPushButton::clicked, this, [this, stop = actions.Stop] {
    // A second press must not stop twice while the first stop is still cancelling.
    stop_->setEnabled(false);
    stop();
  });
  connect(settings_, &QPushButton::clicked, this, [configure = actions.Configure] { configure(); });
  connect(remove_, &QPushButton::clicked, this, [remove = actions.Remove] { remove(); });

  // The widgets were created without a parent; adding them to this layout makes the row their
  // parent, and they are destroyed with it.
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kSpacing);
  layout->addWidget(dot_, 0, Qt::AlignVCenter);
  layout->addWidget(summary_, 0, Qt::AlignVCenter);
  // Only the status stretches, up to its maximum of 280 pixels. The fixed width of the summary
  // makes the status start at the same place in stacked rows.
  layout->addWidget(status_, 1, Qt::AlignVCenter);
  layout->addWidget(play_);
  layout->addWidget(stop_);
  layout->addWidget(settings_);
  layout->addWidget(remove_);
}

}  // namespace vc::app
