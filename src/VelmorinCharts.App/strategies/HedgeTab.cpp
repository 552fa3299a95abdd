/*
 * Shows the state of the hedge strategy manager and passes the user's actions to it. Actions such
 * as play, contracts, configuration and real orders call the manager, and Refresh redraws the tab
 * from it, either directly or through the queued Changed signal. What the tab itself remembers is
 * whether the contracts box is being typed in, which stops Refresh from overwriting it, and the
 * text of a failed settings change. Activating real orders and closing a real hedge each go
 * through a confirmation dialog, whose answer arrives later, so the manager is checked again then.
 */
#include "VelmorinCharts.App/strategies/HedgeTab.h"

#include <QDateTime>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <string>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/strategies/HedgeConfigDialog.h"
#include "core/marketdata/Money.h"
#include "core/util/ContinueOn.h"
#include "core/util/ExceptionText.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"

namespace vc::app {
namespace {

constexpr auto kPlayIcon = u"M5,3 L12.5,8 L5,13 Z";
constexpr auto kStopIcon = u"M4,4 H12 V12 H4 Z";
constexpr auto kSlidersIcon = u"M2.5,5 H13.5 M2.5,11 H13.5 M10,3 V7 M6,9 V13";
constexpr auto kPowerIcon = u"M8,2 V8 M4.5,4.5 A5,5 0 1 0 11.5,4.5";
constexpr auto kCrossedCircleIcon = u"M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M3.8,3.8 L12.2,12.2";

const QColor kGrey{QRgb{0x808080}};
const QColor kPlay{QRgb{0x1f6f54}};
const QColor kDanger{QRgb{0xa8433b}};
const QColor kRealOff{QRgb{0x3a4252}};
const std::optional<std::string> kDollars = "USD";

// Widths shared by the header and the strategy row, whose grids are separate.
constexpr int kColumnWidths[] = {64, 110, 84, 120};

QString Text(const std::string& text) { return QString::fromStdString(text); }

QString Css(const QColor& colour) { return colour.name(QColor::HexRgb); }

QLabel* SmallText(int pixels, const QColor& colour, bool wrap) {
  auto* label = new QLabel;
  label->setWordWrap(wrap);
  label->setStyleSheet(QStringLiteral("color: %1; font-size: %2px;").arg(Css(colour)).arg(pixels));
  return label;
}

// Changes the colour of a label made by SmallText and keeps the rest of its sheet. The text up to
// the first semicolon is replaced, so the colour must come first: in "color: #808080; font-size:
// 12px;" only "color: #808080" is swapped.
void Colour(QLabel* label, const QColor& colour) {
  QString sheet = label->styleSheet();
  const qsizetype end = sheet.indexOf(u';');
  sheet.replace(0, end, QStringLiteral("color: %1").arg(Css(colour)));
  label->setStyleSheet(sheet);
}

// Bold white text on a solid colour, dimmed while disabled.
void Paint(QPushButton* button, const QColor& colour) {
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; border-color: %1; color: white; "
                     "font-weight: bold; } QPushButton:disabled { background: %2; "
                     "border-color: %2; color: #9aa4b1; }")
          .arg(Css(colour), Css(DialogKit::Mix(colour, DialogKit::WindowBackground, 0.4))));
}

// The rule selects by object name because QLabel is itself a QFrame: a plain QFrame rule would
// give the labels inside the block its background too. The radius text comes after "border-radius:
// 0", so its corners win, and an empty one leaves square corners.
QFrame* Block(const QString& background, const QString& radius) {
  auto* frame = new QFrame;
  frame->setObjectName(QStringLiteral("hedgeBlock"));
  frame->setStyleSheet(QStringLiteral("QFrame#hedgeBlock { background: %1; border-radius: 0; %2 }")
                           .arg(background, radius));
  return frame;
}

// Column 0 takes the spare width; columns 1 to 4 get minimum widths, column n reading
// kColumnWidths[n - 1]. With the same margins and spacing in both grids, the titles stand over the
// cells of the strategy row.
QGridLayout* FiveColumns(QFrame* frame) {
  auto* grid = new QGridLayout(frame);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setHorizontalSpacing(8);
  grid->setColumnStretch(0, 1);
  for (int column = 1; column <= 4; ++column) {
    grid->setColumnMinimumWidth(column, kColumnWidths[column - 1]);
  }
  return grid;
}

}  // namespace

HedgeTab::HedgeTab(core::HedgeStrategyManager* manager, QWidget* parent)
    : QWidget(parent), manager_(manager) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(6, 6, 6, 6);
  stack->setSpacing(6);
  stack->addWidget(BuildHeader());
  stack->setSpacing(0);
  // Creates contracts_, pnl_, play_ and configure_, so it has to run before the connections and
  // the first Refresh.
  stack->addWidget(BuildStrategyRow());
  stack->addSpacing(6);
  status_ = SmallText(12, kGrey, true);
  stack->addWidget(status_);

  real_ = new QPushButton;
  close_real_ = new QPushButton;
  ButtonIcons::SetText(close_real_, QStringLiteral("Cerrar cobertura real"),
                       QString::fromUtf16(kCrossedCircleIcon));
  auto* real_row = new QHBoxLayout;
  real_row->addWidget(real_);
  real_row->addWidget(close_real_);
  real_row->addStretch(1);
  stack->addLayout(real_row);
  real_status_ = SmallText(12, kGrey, true);
  stack->addWidget(real_status_);
  summary_ = SmallText(12, kGrey, true);
  stack->addWidget(summary_);
  list_ = new QVBoxLayout;
  list_->setSpacing(3);
  stack->addLayout(list_);
  auto* note = SmallText(12, kGrey, true);
  note->setText(QStringLiteral(
      "Cobertura (MES en corto): abre una cobertura al cerrar la vela de un BOS bajista de swing "
      "en la temporalidad de entrada y la cierra en la primera ruptura alcista interna de la "
      "temporalidad de salida. Calcula con las velas de los paneles (MES o ES): cada "
      "temporalidad la toma del panel, principal o lateral, que tenga más histórico para "
      "reconstruirla. Por defecto solo simula y avisa; con \"Órdenes reales\" activadas (solo en "
      "Play, tras confirmar) envía a la cuenta un límite que cruza el spread y suma esos "
      "contratos a la posición neta de MES. Cada sesión empieza parada y en simulación."));
  stack->addWidget(note);
  stack->addStretch(1);

  connect(play_, &QPushButton::clicked, this, &HedgeTab::Toggle);
  connect(configure_, &QPushButton::clicked, this, &HedgeTab::ConfigureAsync);
  connect(real_, &QPushButton::clicked, this, &HedgeTab::ToggleRealAsync);
  connect(close_real_, &QPushButton::clicked, this, &HedgeTab::CloseRealAsync);
  // textEdited comes only from typing and not from text set by code, so the SetValue in Refresh
  // does not raise the flag.
  connect(contracts_->Editor(), &QLineEdit::textEdited, this, [this] { typing_contracts_ = true; });
  connect(contracts_, &QAbstractSpinBox::editingFinished, this, &HedgeTab::SaveContracts);
  // A change may come in the middle of another redraw or an action: it is drawn afterwards.
  connect(manager_, &core::HedgeStrategyManager::Changed, this, &HedgeTab::Refresh,
          Qt::QueuedConnection);
  connect(&AmountPrivacy::Instance(), &AmountPrivacy::Changed, this, &HedgeTab::Refresh);
  Refresh();
}

// Closing the window moves the focus while QWidget deletes the children, and the contracts box
// then finishes its editing: nothing of the tab may answer by then.
HedgeTab::~HedgeTab() {
  contracts_->disconnect(this);
  contracts_->Editor()->disconnect(this);
}

QWidget* HedgeTab::BuildHeader() {
  QFrame* header =
      Block(QStringLiteral("#30363d"),
            QStringLiteral("border-top-left-radius: 6px; border-top-right-radius: 6px;"));
  QGridLayout* grid = FiveColumns(header);
  const QString titles[] = {QStringLiteral("Estrategia"), QStringLiteral("Contratos"),
                            QStringLiteral("PnL simulado"), QString(), QString()};
  for (int column = 0; column < 5; ++column) {
    auto* title = new QLabel(titles[column]);
    title->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    grid->addWidget(title, 0, column, column == 0 ? Qt::AlignLeft : Qt::AlignHCenter);
  }
  return header;
}

QWidget* HedgeTab::BuildStrategyRow() {
  QFrame* row = Block(QStringLiteral("#1c2331"), QString());
  QGridLayout* grid = FiveColumns(row);
  auto* name = new QVBoxLayout;
  name->setSpacing(0);
  auto* title = new QLabel(QStringLiteral("Cobertura"));
  title->setStyleSheet(QStringLiteral("color: white;"));
  auto* subtitle = SmallText(11, kGrey, false);
  subtitle->setText(QStringLiteral("MES en corto · simulación"));
  name->addWidget(title);
  name->addWidget(subtitle);
  grid->addLayout(name, 0, 0, Qt::AlignVCenter);
  contracts_ = new ClippedNumberBox(1, 20, 1, 0);
  contracts_->setButtonSymbols(QAbstractSpinBox::NoButtons);
  contracts_->setFixedWidth(kColumnWidths[0]);
  grid->addWidget(contracts_, 0, 1, Qt::AlignVCenter);
  pnl_ = new QLabel;
  pnl_->setAlignment(Qt::AlignCenter);
  grid->addWidget(pnl_, 0, 2, Qt::AlignVCenter);
  play_ = new QPushButton;
  grid->addWidget(play_, 0, 3, Qt::AlignVCenter);
  configure_ = new QPushButton;
  ButtonIcons::SetText(configure_, QStringLiteral("Configurar…"), QString::fromUtf16(kSlidersIcon));
  grid->addWidget(configure_, 0, 4, Qt::AlignVCenter);
  return row;
}

// Green above zero, red below, grey for exactly zero; a NaN fails both comparisons and is grey
// too.
QColor HedgeTab::Tint(double value) {
  if (value > 0) return QColor(QRgb{0x3fb950});
  if (value < 0) return QColor(QRgb{0xf85149});
  return kGrey;
}

QString HedgeTab::SignedPoints(double points) {
  return (points > 0 ? QStringLiteral("+") : QString()) +
         Text(core::NumberFormat::Fixed(points, 2));
}

// Unix seconds become milliseconds, rounded and not cut, so 1.5 gives 1500. The time is shown in
// the computer's time zone, with Spanish month names whatever the system language.
QString HedgeTab::Stamp(double unix_seconds) {
  const QDateTime local =
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(unix_seconds * 1000)))
          .toLocalTime();
  return QLocale(QLocale::Spanish, QLocale::Spain).toString(local, QStringLiteral("dd MMM HH:mm"));
}

void HedgeTab::Refresh() {
  if (!manager_) return;
  const core::HedgeSettings& settings = manager_->Settings();
  // While the user is typing, the box is left alone: an update arriving between the two digits of
  // "12" would otherwise put the old number back.
  if (!typing_contracts_) contracts_->SetValue(settings.Contracts);

  const bool playing = manager_->IsPlaying();
  ButtonIcons::SetText(play_, playing ? QStringLiteral("Stop") : QStringLiteral("Play"),
                       QString::fromUtf16(playing ? kStopIcon : kPlayIcon));
  Paint(play_, playing ? kDanger : kPlay);

  const double pnl = manager_->PnlDollars();
  pnl_->setText(
      Text(pnl != 0 ? core::Money::Signed(pnl, kDollars, 2) : core::Money::Plain(0, kDollars, 2)));
  pnl_->setStyleSheet(QStringLiteral("color: %1;").arg(Css(Tint(pnl))));

  // The line carries one message, chosen in this order: a failed settings change, the manager's
  // problem, what the strategy waits for. The failure text stays until a settings change succeeds.
  if (!save_failure_.isEmpty()) {
    status_->setText(save_failure_);
    Colour(status_, Warning);
  } else if (const std::optional<std::string>& problem = manager_->Problem()) {
    status_->setText(Text(*problem));
    Colour(status_, Warning);
  } else if (playing) {
    // Precondition: the playing manager's settings hold the entry and exit codes, and the context
    // code when its filter is on, since the optionals are dereferenced here.
    std::string text = "Vigilando · espera BOS bajista cerrado en " + *settings.EntryTimeframe;
    if (settings.ContextFilter) text += " con contexto bajista en " + *settings.ContextTimeframe;
    text += " · sale con ruptura alcista interna en " + *settings.ExitTimeframe;
    status_->setText(Text(text));
    Colour(status_, kGrey);
  } else {
    status_->setText(QStringLiteral("Parada: no avisará de nuevas señales."));
    Colour(status_, kGrey);
  }

  RefreshReal();

  const core::HedgeStats stats = manager_->Stats();
  summary_->setText(QStringLiteral("%1 coberturas simuladas · %2 con pérdida · %3 puntos")
                        .arg(stats.Count)
                        .arg(stats.Losing)
                        .arg(SignedPoints(stats.TotalPoints)));
  FillList();
}

// Redraws only the part about real orders, so the end of a close can call it by itself. It
// rebuilds the line from the route and the book, and so replaces a message left by ShowRealLine.
void HedgeTab::RefreshReal() {
  if (!manager_) return;
  const std::optional<core::HedgeRoute>& route = manager_->Route();
  const bool on = manager_->RealOrdersEnabled();
  ButtonIcons::SetText(real_,
                       on ? QStringLiteral("Órdenes reales: ACTIVADAS")
                          : QStringLiteral("Órdenes reales: desactivadas"),
                       QString::fromUtf16(kPowerIcon));
  Paint(real_, on ? kDanger : kRealOff);
  // Turning on needs play; turning off does not, so the button stays usable if real orders are
  // still on after a stop. Both need a route.
  real_->setEnabled(route && (manager_->IsPlaying() || on));
  const int32_t held = manager_->ActiveBook().OpenContracts();
  close_real_->setEnabled(route && held > 0);
  if (!route) {
    real_status_->clear();
    return;
  }
  const core::HedgeRouteState state = route->State();
  const std::string destination = state.CanSend
                                      ? state.Account + (state.IsSimulated ? " (simulador)" : "")
                                      : state.Problem.value_or("");
  const std::string holding =
      held == 0 ? "sin cobertura real abierta"
                : std::to_string(held) + " MES en corto abiertos por la cobertura";
  const std::string line = state.CanSend
                               ? "Real · " + destination + " · " + holding +
                                     " · posición neta de MES: " + std::to_string(state.NetPosition)
                               : "Real no disponible: " + destination + " · " + holding;
  // Grey is for the quiet case alone: able to send and nothing open. With 2 contracts open the
  // line takes the warning colour even when the route can send.
  ShowRealLine(Text(line), state.CanSend && held == 0 ? kGrey : Warning);
}

void HedgeTab::FillList() {
  // The grid moved the labels under its block, so a label's parent is the block; deleting that
  // takes its four labels with it and removes it from list_. The pointers in rows_ then dangle,
  // hence the clear right after.
  for (const auto& row : rows_) delete row[0]->parentWidget();
  rows_.clear();
  const std::vector<core::SimulatedHedge>& hedges = manager_->Hedges();
  const double price = manager_->Price();
  // The current contract count is applied to each hedge listed, closed ones too, so changing it
  // revalues the whole list. With a point value of 5 and 2 contracts, a hedge of 3 points shows 30
  // dollars.
  const double per_point = manager_->PointValue() * manager_->Settings().Contracts;
  const size_t shown = std::min<size_t>(hedges.size(), ListedHedges);
  for (size_t i = 0; i < shown; ++i) {
    // Counts back from the end: of 7 hedges, i = 0 takes index 6 and i = 1 index 5. With no hedges
    // shown is 0, so the subtraction is not reached.
    const core::SimulatedHedge& hedge = hedges[hedges.size() - 1 - i];
    QFrame* block = Block(QStringLiteral("#1c2331"), QStringLiteral("border-radius: 4px;"));
    auto* grid = new QGridLayout(block);
    grid->setContentsMargins(8, 4, 8, 4);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    const double points = hedge.PointsAt(price);
    const QColor tint = Tint(points);
    std::array<QLabel*, 4> cells{};
    for (int column = 0; column < 4; ++column) {
      // Text colours as the left panel's lists have them.
      cells[column] = SmallText(12, QColor(QRgb{0xc9d1d9}), false);
      grid->addWidget(cells[column], 0, column, column < 2 ? Qt::AlignLeft : Qt::AlignRight);
    }
    cells[0]->setText(Stamp(hedge.EntryTime) + QStringLiteral(" · ") +
                      Text(core::HedgeStrategyManager::Format(hedge.EntryPrice)));
    // ExitPrice is read whenever ExitTime is set, so the manager must fill the two together.
    if (hedge.ExitTime) {
      cells[1]->setText(Stamp(*hedge.ExitTime) + QStringLiteral(" · ") +
                        Text(core::HedgeStrategyManager::Format(*hedge.ExitPrice)));
    } else {
      cells[1]->setText(QStringLiteral("abierta"));
      Colour(cells[1], Warning);
    }
    cells[2]->setText(SignedPoints(points));
    Colour(cells[2], tint);
    cells[3]->setText(Text(core::Money::Signed(points * per_point, kDollars, 2)));
    Colour(cells[3], tint);
    list_->addWidget(block);
    rows_.push_back(cells);
  }
}

// at() throws std::out_of_range for a row that does not exist, a negative one included, as its
// cast to size_t gives a huge number.
QStringList HedgeTab::RowCells(int row) const {
  QStringList cells;
  for (const QLabel* cell : rows_.at(static_cast<size_t>(row))) cells.append(cell->text());
  return cells;
}

QColor HedgeTab::RowCellColour(int row, int cell) const {
  // Reads the colour back out of the style sheet: seven characters from the first '#', such as
  // "#3fb950". It works because Css writes colours as #rrggbb and SmallText puts no other '#' in
  // the sheet.
  const QString sheet =
      rows_.at(static_cast<size_t>(row)).at(static_cast<size_t>(cell))->styleSheet();
  return QColor(sheet.mid(sheet.indexOf(u'#'), 7));
}

void HedgeTab::Toggle() {
  if (!manager_) return;
  if (manager_->IsPlaying()) {
    manager_->Stop();
  } else {
    manager_->Play();
  }
}

void HedgeTab::SaveContracts() {
  if (!manager_) return;
  // editingFinished also comes when focus merely leaves the box; without typing there is nothing
  // to save.
  if (!typing_contracts_) return;
  // Lowered before ApplySettings, whose Refresh then writes the number the manager holds into the
  // box.
  typing_contracts_ = false;
  core::HedgeSettings settings = manager_->Settings();
  const std::optional<double> value = contracts_->Value();
  // An empty box counts as 1, and a fraction is cut.
  settings.Contracts = value ? core::SaturatingToInt32(std::trunc(*value)) : 1;
  ApplySettings(settings);
}

// An exception from Configure is kept as text in save_failure_ and not written to the status line
// directly, because the Refresh at the end, like any later one, rewrites that line.
void HedgeTab::ApplySettings(const core::HedgeSettings& settings) {
  if (!manager_) return;
  try {
    manager_->Configure(settings);
    save_failure_.clear();
  } catch (...) {
    save_failure_ =
        QStringLiteral("No se pudo: ") + Text(core::ExceptionMessage(std::current_exception()));
  }
  Refresh();
}

bool HedgeTab::InWindow() const { return manager_ && isVisible(); }

void HedgeTab::ConfigureAsync() {
  if (!InWindow()) return;
  core::ContinueOn(this, HedgeConfigDialog::AskAsync(window(), manager_->Settings()),
                   [this](QFuture<std::optional<core::HedgeSettings>> done) {
                     std::optional<core::HedgeSettings> result;
                     try {
                       result = done.result();
                     } catch (...) {
                       // result() rethrows what the dialog failed with; the settings then stay as
                       // they are, as after a cancel.
                       return;
                     }
                     if (result) ApplySettings(*result);
                   });
}

void HedgeTab::ToggleRealAsync() {
  if (!manager_) return;
  // Turning off comes first and asks nothing, so it works even when the tab is hidden or the route
  // is gone.
  if (manager_->RealOrdersEnabled()) {
    manager_->DisableRealOrders();
    return;
  }
  if (!InWindow()) return;
  const std::optional<core::HedgeRoute>& route = manager_->Route();
  if (!route) {
    ShowRealLine(QStringLiteral("Real no disponible: sin ruta de órdenes"), Warning);
    return;
  }
  const core::HedgeRouteState state = route->State();
  if (!state.CanSend) {
    ShowRealLine(QStringLiteral("Real no disponible: ") + Text(state.Problem.value_or("")),
                 Warning);
    return;
  }
  const core::HedgeSettings& settings = manager_->Settings();
  const std::string slippage = std::to_string(settings.SlippageTicks);
  std::string entry = "• Con un BOS bajista de swing confirmado en " + *settings.EntryTimeframe;
  if (settings.ContextFilter) entry += " y contexto bajista en " + *settings.ContextTimeframe;
  // Built from the settings, account and position of this moment. It spells out the entry and exit
  // rules, so a change to them belongs here too.
  const std::string text =
      "Vas a activar órdenes REALES de la cobertura en " + state.Account +
      (state.IsSimulated ? " (simulador)" : "") + ".\n\n" + entry + ": vende " +
      std::to_string(settings.Contracts) + " MES con un límite " + slippage +
      " ticks por debajo del bid.\n" + "• Con la primera ruptura alcista interna en " +
      *settings.ExitTimeframe + ": recompra lo que tenga abierto con un límite " + slippage +
      " ticks por encima del ask.\n" +
      "• Los contratos se suman a la posición neta de MES de la cuenta (ahora: " +
      std::to_string(state.NetPosition) +
      ").\n• Se desactiva al pulsar Stop o al cerrar la aplicación. Lo abierto no se cierra solo: "
      "usa \"Cerrar cobertura real\".";
  core::ContinueOn(
      this,
      ConfirmDialog::AskAsync(window(), QStringLiteral("Activar órdenes reales de la cobertura"),
                              Text(text), QStringLiteral("Activar órdenes reales"), true),
      [this](bool confirmed) {
        if (!confirmed || !manager_) return;
        // EnableRealOrders has the last word, as things may have changed while the dialog was
        // open. It returns the reason for a refusal, or none when there is no objection.
        if (const std::optional<std::string> refusal = manager_->EnableRealOrders()) {
          ShowRealLine(QStringLiteral("No se activó: ") + Text(*refusal), Warning);
        }
      });
}

void HedgeTab::CloseRealAsync() {
  if (!InWindow()) return;
  // The count is the one at the time of asking; the manager's CloseRealAsync takes none and is
  // called only after the confirmation.
  const QString text =
      QStringLiteral(
          "Se recomprarán %1 MES con un límite que cruza el spread, y se cancelarán "
          "las órdenes de cobertura pendientes.")
          .arg(manager_->ActiveBook().OpenContracts());
  core::ContinueOn(
      this,
      ConfirmDialog::AskAsync(window(), QStringLiteral("Cerrar cobertura real"), text,
                              QStringLiteral("Cerrar cobertura"), true),
      [this](bool confirmed) {
        if (!confirmed || !manager_) return;
        close_real_->setEnabled(false);
        ButtonIcons::SetText(close_real_, QStringLiteral("Cerrando…"));
        // The close is itself asynchronous, so its outcome comes in a second continuation. Failure
        // may arrive as a returned text or as an exception; both end in the same message.
        core::ContinueOn(
            this, manager_->CloseRealAsync(), [this](QFuture<std::optional<std::string>> done) {
              ButtonIcons::SetText(close_real_, QStringLiteral("Cerrar cobertura real"));
              std::optional<std::string> failure;
              try {
                failure = done.result();
              } catch (...) {
                failure = core::ExceptionMessage(std::current_exception());
              }
              if (failure) {
                ShowRealLine(QStringLiteral("No se pudo cerrar: ") + Text(*failure), Warning);
              } else {
                RefreshReal();
              }
            });
      });
}

void HedgeTab::ShowRealLine(const QString& text, const QColor& colour) {
  real_status_->setText(text);
  Colour(real_status_, colour);
}

}  // namespace vc::app
