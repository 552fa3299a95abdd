/*
 * Shows the option positions of the greeks service as three tables and gives the service its feed
 * request for as long as the window is open. The first show asks for the feed; closing or
 * destroying the window withdraws the request through Release. Rebuild throws the sections away
 * and builds them again whenever the service changes, the amount privacy changes or another
 * underlying is chosen. Two things survive a rebuild: chosen_, the underlying of the scenarios,
 * and selector_, the box that is moved from the old section to the new one. Size, position and the
 * always-on-top choice go through GreeksStateJson.
 */
#include "VelmorinCharts.App/options/GreeksWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <string_view>
#include <system_error>
#include <utility>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/options/GreeksTable.h"
#include "core/marketdata/Money.h"
#include "core/options/GreekScenarios.h"
#include "core/options/PortfolioGreeks.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileStreams.h"
#include "core/util/Json.h"
#include "core/util/LocaleNumber.h"
#include "core/util/Rounding.h"

namespace vc::app {

namespace {

using Values = std::vector<std::optional<double>>;

// Percentage moves of the underlying, one scenario row for each.
constexpr double kMoves[] = {-5, -3, -2, -1, 0, 1, 2, 3, 5};
// One scenario column for each, in this order. The three volatility headers and the four column
// weights in ScenarioArea are written out to match, so a change here needs a change there.
constexpr double kVolatilityShifts[] = {-5, 0, 5};
// The three sections format positive, negative and zero values, which gives gains an explicit plus
// sign: 2.5 reads "+2.5" and 0 reads "0.0", with the separators of the locale.
constexpr std::string_view kUnitsPattern = "+0.0;-0.0;0.0";
constexpr std::string_view kMoneyPattern = "+#,##0;-#,##0;0";

const QColor kStatusColour{QRgb{0x808080}};
const QColor kWhite{QRgb{0xffffff}};
const QString kNoData = QStringLiteral("…");

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

QString Number(double value, std::string_view pattern) {
  return Utf8(core::LocaleNumber::Custom(value, pattern));
}

QString Whole(int value) { return Number(value, "0"); }

// Money has to be formatted here to follow the privacy switch. Figures that go through Number,
// such as units, quantities and the greeks per contract, stay readable while amounts are hidden.
QString Amount(double value) {
  return Utf8(core::Money::Mask(core::LocaleNumber::Custom(value, kMoneyPattern)));
}

// The index into values is the column number, so callers put an empty entry in place of each
// leading text column.
std::vector<QColor> Colours(int columns, const std::set<int>& coloured, const Values& values) {
  std::vector<QColor> colours;
  for (int column = 0; column < columns; ++column) {
    colours.push_back(GreeksWindow::ColorOf(column, coloured, values));
  }
  return colours;
}

// The contract's own text, or the right, the strike and the expiry when it has none.
QString ContractText(const core::OptionPosition& position) {
  if (!position.Description.empty()) return Utf8(position.Description);
  const core::CalendarDate& expiry = position.Expiry;
  const QDate date(static_cast<int>(expiry.year()), static_cast<int>(unsigned(expiry.month())),
                   static_cast<int>(unsigned(expiry.day())));
  const std::string_view right = core::ToString(position.Right);
  return QString::fromUtf8(right.data(), static_cast<qsizetype>(right.size())) + ' ' +
         Number(position.Strike, "0.##") + ' ' + date.toString(QStringLiteral("dd/MM/yy"));
}

}  // namespace

GreeksWindow::GreeksWindow(OptionsGreeksService& service, const std::string& data_folder,
                           QWidget* parent)
    : QWidget(parent, Qt::Window),
      service_(&service),
      state_path_(QDir(Utf8(data_folder))
                      .filePath(QString::fromUtf8(GreeksStateJson::FileName.data(),
                                                  GreeksStateJson::FileName.size()))
                      .toStdString()),
      status_(KitLabel({}, 0, kStatusColour, QFont::Normal, /*wrap=*/true)),
      topmost_(new QCheckBox(QStringLiteral("Siempre encima"))),
      selector_(new QComboBox(this)),
      sections_(new QWidget),
      stack_(new QVBoxLayout(sections_)) {
  setWindowTitle(QStringLiteral("Griegas de opciones"));
  resize(820, 640);
  setMinimumSize(MinimumWidth, MinimumHeight);
  DialogKit::FillBackground(this, DialogKit::WindowBackground);

  status_->setObjectName(QStringLiteral("StatusText"));
  topmost_->setObjectName(QStringLiteral("TopmostBox"));
  selector_->setObjectName(QStringLiteral("UnderlyingSelector"));
  selector_->setMinimumWidth(140);
  // It belongs to no layout until ScenarioArea places it, and would otherwise float in the
  // window's corner.
  selector_->hide();

  auto* bar = new QWidget;
  auto* bar_layout = new QHBoxLayout(bar);
  bar_layout->setContentsMargins(16, 12, 16, 8);
  bar_layout->addWidget(status_, 1);
  bar_layout->addWidget(topmost_, 0, Qt::AlignRight | Qt::AlignVCenter);

  sections_->setObjectName(QStringLiteral("Sections"));
  stack_->setContentsMargins(16, 4, 16, 16);
  stack_->setSpacing(22);
  QWidget* panel = DialogKit::BarOverScrolling(bar, sections_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(DialogKit::WithHero(
      panel, QStringLiteral("M2,13.5 H14 M3,10.5 L6.5,6.5 L9,9 L13,3.5"),
      QStringLiteral("Griegas de opciones"),
      QStringLiteral("Delta, gamma, theta y vega de las posiciones de opciones"),
      DialogKit::AccentTeal));

  connect(topmost_, &QCheckBox::toggled, this, &GreeksWindow::SetTopmost);
  connect(selector_, &QComboBox::currentTextChanged, this, &GreeksWindow::ChooseUnderlying);
  // Done while the window is still invisible, so that SetTopmost can change the window flag
  // without having to show the window again.
  RestoreState();
  connect(service_, &OptionsGreeksService::Changed, this, &GreeksWindow::Rebuild);
  connect(&AmountPrivacy::Instance(), &AmountPrivacy::Changed, this, &GreeksWindow::Rebuild);
}

// Covers a window that is destroyed without having been closed; after an accepted close this does
// nothing more.
GreeksWindow::~GreeksWindow() { Release(); }

void GreeksWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Show events repeat, for example when SetTopmost shows the window again after changing its
  // flag. The feed is asked for on the first one.
  if (std::exchange(opened_, true)) return;
  service_->SetWanted(true);
  service_->Evaluate();
  Rebuild();
}

void GreeksWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // A refused close leaves the window open, so it must keep its feed and its updates.
  if (!event->isAccepted()) return;
  SaveState();
  Release();
}

void GreeksWindow::Release() {
  // Both the close event and the destructor come here; the flag lets the first one through. Giving
  // the service up is final, since neither this flag nor opened_ is reset.
  if (std::exchange(released_, true)) return;
  // Disconnected before Evaluate below, so that a change it announces cannot start a rebuild in a
  // window that is closing or being destroyed.
  disconnect(service_, nullptr, this, nullptr);
  disconnect(&AmountPrivacy::Instance(), nullptr, this, nullptr);
  // A window that was not shown did not ask for the feed and has no request to withdraw.
  if (!opened_) return;
  service_->SetWanted(false);
  service_->Evaluate();
}

QColor GreeksWindow::ColorOf(int column, const std::set<int>& coloured, const Values& values) {
  // Red or green would still tell a gain from a loss when the digits are masked, so hidden amounts
  // lose their colour too.
  if (core::Money::Hidden() || !coloured.contains(column)) return kWhite;
  if (column < 0 || static_cast<size_t>(column) >= values.size() || !values[column]) return kWhite;
  const double value = *values[column];
  if (value > 0) return PositiveColour;
  if (value < 0) return NegativeColour;
  // Zero ends here, and so does NaN, which fails both comparisons.
  return kWhite;
}

void GreeksWindow::Rebuild() {
  status_->setText(Utf8(service_->Status()));
  // The selector outlives the sections it is moved between.
  selector_->hide();
  // Deleting a section deletes its children. Moving the selector back to the window first keeps
  // selector_ valid through the loop below.
  selector_->setParent(this);
  // takeAt passes ownership of the layout item but does not touch its widget, hence two deletes.
  // The stretch at the end has no widget, and deleting null does nothing.
  while (QLayoutItem* item = stack_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const std::vector<core::OptionPosition>& positions = service_->Positions();
  // With no positions the status text stands alone. chosen_ is left as it is, so the choice comes
  // back if the positions do.
  if (positions.empty()) return;
  stack_->addWidget(Section(QStringLiteral("Exposición por subyacente"), ExposureTable(positions)));
  stack_->addWidget(Section(QStringLiteral("Escenarios (aproximación con las griegas actuales)"),
                            ScenarioArea(positions)));
  stack_->addWidget(Section(QStringLiteral("Posiciones"), PositionsTable(positions)));
  stack_->addStretch(1);
}

// The returned widget becomes the parent of the title and the content, so Rebuild frees a whole
// section by deleting this one widget.
QWidget* GreeksWindow::Section(const QString& title, QWidget* content) {
  auto* section = new QWidget;
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(KitLabel(title, 14, DialogKit::PrimaryText, QFont::DemiBold));
  column->addWidget(content);
  return section;
}

GreeksTable* GreeksWindow::ExposureTable(const std::vector<core::OptionPosition>& positions) const {
  // Nine columns: the weights, the header, the cells, the colours and the values below have to
  // agree on number and order.
  auto* table = new GreeksTable({1.2, 0.6, 1.0, 1.3, 1.0, 1.3, 1.0, 1.0, 1.2}, 1);
  table->setObjectName(QStringLiteral("ExposureTable"));
  table->AddHeader({QStringLiteral("Subyacente"), QStringLiteral("Pos."), QStringLiteral("Δ unid."),
                    QStringLiteral("Δ $"), QStringLiteral("Γ unid."), QStringLiteral("Γ $ (1 %)"),
                    QStringLiteral("Vega"), QStringLiteral("Theta/día"), QStringLiteral("Valor")});
  // The deltas, vega and theta are coloured by sign; the gammas, the value and the two leading
  // columns stay white.
  const std::set<int> coloured{2, 3, 6, 7};
  for (const core::UnderlyingExposure& exposure : core::PortfolioGreeks::ByUnderlying(positions)) {
    const core::PositionExposure& total = exposure.Total;
    // The two empty entries stand for the name and the number of positions, which puts DeltaUnits
    // at index 2, its column in the table.
    const Values values{std::nullopt,      std::nullopt,     total.DeltaUnits,
                        total.DollarDelta, total.GammaUnits, total.DollarGamma,
                        total.Vega,        total.Theta,      total.Value};
    // Tells the reader that the sums leave something out: with 2 such positions the name is
    // followed by " (2 sin datos)".
    const QString suffix = exposure.PositionsWithoutGreeks > 0
                               ? QStringLiteral(" (") + Whole(exposure.PositionsWithoutGreeks) +
                                     QStringLiteral(" sin datos)")
                               : QString();
    table->AddRow({Utf8(exposure.Underlying), Whole(exposure.Positions),
                   Number(total.DeltaUnits, kUnitsPattern), Amount(total.DollarDelta),
                   Number(total.GammaUnits, kUnitsPattern), Amount(total.DollarGamma),
                   Amount(total.Vega), Amount(total.Theta), Amount(total.Value)},
                  Colours(9, coloured, values), suffix);
  }
  return table;
}

QWidget* GreeksWindow::ScenarioArea(const std::vector<core::OptionPosition>& positions) {
  // Has to come first: it may put chosen_ back to AllUnderlyings, and the filter below reads
  // chosen_.
  FillSelector(positions);
  std::vector<core::OptionPosition> chosen;
  for (const core::OptionPosition& position : positions) {
    if (chosen_ == AllUnderlyings || Utf8(position.Underlying) == chosen_) {
      chosen.push_back(position);
    }
  }

  auto* table = new GreeksTable({1.2, 1.0, 1.0, 1.0}, 1);
  table->setObjectName(QStringLiteral("ScenarioTable"));
  table->AddHeader({QStringLiteral("Subyacente"), QStringLiteral("Vol. \u22125"),
                    QStringLiteral("Vol. 0"), QStringLiteral("Vol. +5")});
  const std::set<int> coloured{1, 2, 3};
  for (double move : kMoves) {
    // The pattern gives no plus sign, so it is added by hand: the first cells read "-5 %", "0 %"
    // and "+3 %".
    QStringList cells{(move > 0 ? QStringLiteral("+") : QString()) + Number(move, "0.#") +
                      QStringLiteral(" %")};
    Values values{std::nullopt};
    for (double shift : kVolatilityShifts) {
      // The same positions are valued for each pair of move and shift, 9 by 3 results. The
      // unmasked number is kept for the colour, while the text goes through Amount.
      const double result = core::GreekScenarios::ProfitAndLoss(chosen, move, shift);
      cells.append(Amount(result));
      values.push_back(result);
    }
    table->AddRow(cells, Colours(4, coloured, values));
  }

  auto* area = new QWidget;
  auto* column = new QVBoxLayout(area);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* row = new QHBoxLayout;
  row->setSpacing(10);
  row->addWidget(KitLabel(QStringLiteral("Subyacente:"), 0, DialogKit::PrimaryText), 0,
                 Qt::AlignVCenter);
  row->addWidget(selector_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  // The row has no parent widget before this; adding it to the column is what makes the selector
  // and the label children of the area.
  column->addLayout(row);
  column->addWidget(table);
  // Rebuild hid the selector explicitly, and such a widget stays hidden when its parent is shown.
  // By now it is a child of the area and appears together with it.
  selector_->show();
  return area;
}

GreeksTable* GreeksWindow::PositionsTable(
    const std::vector<core::OptionPosition>& positions) const {
  auto* table = new GreeksTable({0.9, 2.2, 0.6, 0.8, 0.8, 0.8, 0.9, 0.8, 1.0}, 2);
  table->setObjectName(QStringLiteral("PositionsTable"));
  table->AddHeader({QStringLiteral("Subyacente"), QStringLiteral("Contrato"),
                    QStringLiteral("Cant."), QStringLiteral("Delta"), QStringLiteral("Gamma"),
                    QStringLiteral("Vega"), QStringLiteral("Theta"), QStringLiteral("IV"),
                    QStringLiteral("Precio sub.")});
  const std::vector<QColor> white(9, kWhite);
  for (const core::OptionPosition& position : positions) {
    QStringList cells{Utf8(position.Underlying), ContractText(position), Whole(position.Quantity)};
    if (const std::optional<core::OptionGreeks>& greeks = position.Greeks) {
      // Implied volatility arrives as a fraction: 0.25 is shown as "25.0 %".
      cells << Number(greeks->Delta, "0.000") << Number(greeks->Gamma, "0.0000")
            << Number(greeks->Vega, "0.000") << Number(greeks->Theta, "0.000")
            << Number(greeks->ImpliedVolatility * 100, "0.0") + QStringLiteral(" %")
            << Number(greeks->UnderlyingPrice, "0.##");
    } else {
      // Six placeholders for the six greek columns, which keeps the row at nine cells.
      for (int i = 0; i < 6; ++i) cells << kNoData;
    }
    table->AddRow(cells, white);
  }
  return table;
}

void GreeksWindow::FillSelector(const std::vector<core::OptionPosition>& positions) {
  // The set removes duplicates and sorts the names for the list.
  std::set<std::string> underlyings;
  for (const core::OptionPosition& position : positions) underlyings.insert(position.Underlying);
  // The chosen underlying may have left the account since the last rebuild. Without this the
  // scenario table would be computed from no positions.
  if (chosen_ != AllUnderlyings && !underlyings.contains(chosen_.toStdString())) {
    chosen_ = AllUnderlyings;
  }
  // Clearing and refilling the box changes its current text. Unblocked, adding the first item
  // would reach ChooseUnderlying, overwrite chosen_ and start a second rebuild inside this one.
  const QSignalBlocker quiet(selector_);
  selector_->clear();
  selector_->addItem(AllUnderlyings);
  for (const std::string& underlying : underlyings) selector_->addItem(Utf8(underlying));
  selector_->setCurrentIndex(
      selector_->findText(chosen_, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void GreeksWindow::ChooseUnderlying(const QString& underlying) {
  // Choosing the current underlying again needs no rebuild, and an empty text is no choice.
  if (underlying.isEmpty() || underlying == chosen_) return;
  chosen_ = underlying;
  // This runs inside the selector's own signal, another reason why Rebuild moves the box and does
  // not recreate it.
  Rebuild();
}

void GreeksWindow::SetTopmost(bool on) {
  // Read before the flag changes, since afterwards the window reports itself as hidden.
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, on);
  // Changing a flag hides a shown window.
  if (visible) show();
}

// A missing, unreadable or malformed file leaves the size the constructor set; the window opens
// all the same.
void GreeksWindow::RestoreState() {
  std::optional<SavedState> state;
  try {
    if (const std::optional<std::string> text = core::ReadFileIfExists(state_path_)) {
      state = GreeksStateJson::FromJsonText(*text);
    }
  } catch (const core::JsonError&) {
  } catch (const std::system_error&) {
  }
  if (!state) return;
  // Rounds to whole pixels and keeps the minimum: a saved width of 300, or the 0 of a missing
  // member, becomes 560.
  const auto size = [](double saved, int minimum) {
    return std::max(core::SaturatingToInt32(core::RoundHalfEven(saved)), minimum);
  };
  resize(size(state->Width, MinimumWidth), size(state->Height, MinimumHeight));
  // The box signals a change but not an equal value, so the direct call below applies the flag in
  // either case.
  topmost_->setChecked(state->Topmost);
  SetTopmost(state->Topmost);
  move(state->X, state->Y);
}

void GreeksWindow::SaveState() const {
  // x() and y() include the window frame, as move() expects, while width() and height() leave it
  // out, as resize() expects.
  const SavedState state{x(), y(), static_cast<double>(width()), static_cast<double>(height()),
                         windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
  try {
    core::OutputFile file(state_path_);
    file.Write(GreeksStateJson::ToJsonText(state));
    file.Close();
  } catch (const std::system_error& error) {
    // A failed save costs the remembered placement and nothing else; closing goes on.
    core::AppLog::Debug(std::string("No se pudo guardar la ventana de griegas: ") + error.what());
  }
}

}  // namespace vc::app
