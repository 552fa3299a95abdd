/*
 * Ties the option chain service to the chain table and the strategy builder in one window. Each
 * Changed signal leads to Rebuild, which refreshes the choice boxes, the status line, the table,
 * the leg prices and the builder, in that order. A press on a quote goes the other way: ToggleLeg
 * edits strategy_, and RebuildStrategy then brings the table and the builder in line with it. The
 * first show asks the service for data, and closing or destroying the window withdraws that
 * request once. Settings are restored at the end of construction and saved on close.
 */
#include "VelmorinCharts.App/options/OptionChainWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <initializer_list>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/options/OptionChainCells.h"
#include "VelmorinCharts.App/options/OptionChainPalette.h"
#include "VelmorinCharts.App/options/OptionChainTable.h"
#include "VelmorinCharts.App/options/OptionStrategyBuilder.h"
#include "VelmorinCharts.App/options/OptionStrategyTexts.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileStreams.h"
#include "core/util/LocaleNumber.h"
#include "core/util/Rounding.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

namespace Palette = OptionChainPalette;

const QString kSwapIcon =
    QStringLiteral("M2.5,5.5 H12.5 M10,3 L12.5,5.5 L10,8 M13.5,10.5 H3.5 M6,8 L3.5,10.5 L6,13");
const QString kTargetIcon = QStringLiteral(
    "M8,2 V5 M8,11 V14 M2,8 H5 M11,8 H14 M8,6.5 A1.5,1.5 0 1 0 8,9.5 A1.5,1.5 0 1 0 8,6.5 Z");

// The file name is passed with its length, so it need not end in a null character.
std::string StatePathIn(const std::string& data_folder) {
  return QDir(QString::fromStdString(data_folder))
      .filePath(
          QString::fromUtf8(core::OptionChainWindowState::FileName.data(),
                            static_cast<qsizetype>(core::OptionChainWindowState::FileName.size())))
      .toStdString();
}

QLabel* ToolbarLabel(const QString& text) {
  auto* label = new QLabel(text);
  label->setAlignment(Qt::AlignVCenter);
  return label;
}

// Items of the toolbar with the room the row leaves between and below them.
QWidget* Spaced(std::initializer_list<QWidget*> items) {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 12, 4);
  layout->setSpacing(12);
  for (QWidget* item : items) layout->addWidget(item, 0, Qt::AlignVCenter);
  return holder;
}

QComboBox* Combo(const QString& name, int minimum_width) {
  auto* combo = new QComboBox;
  combo->setObjectName(name);
  combo->setMinimumWidth(minimum_width);
  return combo;
}

// The leg belongs to the chain's underlying, shown expiration and its trading class.
bool OfShownExpiry(const core::StrategyLeg& leg, const core::OptionChainState& state) {
  // Reads Underlying and Expiry without a check, so callers must first make sure that the state
  // has both. The trading class counts too, since an expiry code alone would also match a leg of
  // another class.
  return leg.Underlying == state.Underlying->Symbol && leg.Expiry == state.Expiry->Choice.Code &&
         leg.TradingClass == state.Expiry->Family.TradingClass;
}

const core::ChainRow* RowAt(const core::OptionChainState& state, double strike) {
  // Strikes are compared exactly, without a tolerance. The result points into the state's rows and
  // is valid only as long as the state lives.
  const auto found = std::find_if(state.Rows.begin(), state.Rows.end(),
                                  [&](const core::ChainRow& row) { return row.Strike == strike; });
  return found == state.Rows.end() ? nullptr : &*found;
}

}  // namespace

// The service is held by reference and is still used by the destructor, so it must outlive the
// window. The quotes service is tested before each use instead.
OptionChainWindow::OptionChainWindow(OptionChainService& service, QuotesService& quotes,
                                     const std::string& data_folder, QWidget* parent)
    : QWidget(parent, Qt::Window),
      service_(service),
      quotes_(&quotes),
      state_path_(StatePathIn(data_folder)) {
  setObjectName(QStringLiteral("OptionChainWindow"));
  setWindowTitle(QStringLiteral("Cadena de opciones"));
  resize(DefaultWidth, DefaultHeight);
  setMinimumSize(MinimumWidth, MinimumHeight);
  DialogKit::FillBackground(this, Palette::Background);

  status_ = KitLabel({}, 0, Palette::Status, QFont::Normal, /*wrap=*/true);
  status_->setObjectName(QStringLiteral("StatusLine"));
  auto* status_holder = new QWidget;
  auto* status_layout = new QVBoxLayout(status_holder);
  status_layout->setContentsMargins(16, 0, 16, 8);
  status_layout->addWidget(status_);

  table_ = new OptionChainTable;
  // Stays hidden until RedrawTable receives a state with rows.
  table_->hide();
  // Reduces the leg's quantity to its sign: a leg of -3 gives -1 and marks the bid. The leg is
  // looked up against the state on display, so legs of another expiration leave no mark here.
  table_->SetLegSign([this](double strike, bool is_call) {
    if (!shown_state_) return 0;
    const core::StrategyLeg* leg = FindLeg(*shown_state_, strike, is_call);
    return leg ? (leg->Quantity > 0 ? 1 : -1) : 0;
  });
  connect(table_, &OptionChainTable::CellPressed, this,
          [this](double strike, bool is_call, int column) {
            if (!shown_state_) return;
            // Keeps the state alive while the strategy and the table are redrawn.
            const std::shared_ptr<const core::OptionChainState> state = shown_state_;
            // A press in the bid column sells. One in any other column buys, including Δ, IV, OI
            // and Vol, because the table reports presses on all quote cells.
            ToggleLeg(*state, strike, is_call, column == OptionChainCells::BidColumn ? -1 : 1);
          });
  auto* table_host = new QWidget;
  auto* table_layout = new QVBoxLayout(table_host);
  table_layout->setContentsMargins(16, 4, 16, 16);
  table_layout->addWidget(table_);
  table_layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("ChainScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  // Not needed, as the table has a minimum width of 0 and narrows its columns to fit.
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(table_host);

  // The connection is passed as a function, so each call reads the one the service has at that
  // moment.
  builder_ = new OptionStrategyBuilder(strategy_, [this] { return service_.OrderConnection(); });
  connect(builder_, &OptionStrategyBuilder::StrategyChanged, this,
          &OptionChainWindow::RebuildStrategy);
  auto* strategy_area = new QFrame;
  strategy_area->setObjectName(QStringLiteral("StrategyArea"));
  strategy_area->setStyleSheet(
      QStringLiteral("QFrame#StrategyArea { background: %1; border-top: 1px solid %2; }")
          .arg(CssColour(Palette::StrategyBackground), CssColour(Palette::StrategyBorder)));
  auto* strategy_layout = new QVBoxLayout(strategy_area);
  strategy_layout->setContentsMargins(16, 10, 16, 10);
  strategy_layout->addWidget(builder_);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(HeaderRow());
  column->addWidget(status_holder);
  column->addWidget(scroll, 1);
  column->addWidget(strategy_area);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(DialogKit::WithHero(content, kSwapIcon, QStringLiteral("Cadena de opciones"),
                                        QStringLiteral("Elige la estrategia y envíala a IBKR"),
                                        DialogKit::AccentAmber));

  // Needs the finished toolbar, because it sets the topmost button and the strikes box. It runs
  // before the service's signal is connected, so restoring does not trigger a rebuild through it.
  RestoreState();
  // The connection is kept so that closing can cut it before the service is told to stop.
  changed_ = connect(&service_, &OptionChainService::Changed, this, &OptionChainWindow::Rebuild);
  // The panel's amounts follow the switch at once, not only at the next publication.
  connect(&AmountPrivacy::Instance(), &AmountPrivacy::Changed, this,
          &OptionChainWindow::RebuildStrategy);
}

OptionChainWindow::~OptionChainWindow() {
  // Gone without closing: the chain must not run on for nobody.
  if (closed_) return;
  // Disconnected first, so that a Changed signal raised by the calls below cannot reach a window
  // that is being destroyed.
  disconnect(changed_);
  service_.SetWanted(false);
  service_.Evaluate();
}

QWidget* OptionChainWindow::HeaderRow() {
  underlying_box_ = Combo(QStringLiteral("UnderlyingBox"), 120);
  expiry_box_ = Combo(QStringLiteral("ExpiryBox"), 150);
  strikes_box_ = Combo(QStringLiteral("StrikesBox"), 80);
  strikes_box_->setToolTip(QStringLiteral(
      "Strikes que se ven por encima y por debajo del precio. Cada strike usa dos líneas de datos "
      "de IBKR (call y put)."));
  for (const int choice : OptionChainService::StrikeChoices()) {
    strikes_box_->addItem(QString::number(choice));
  }
  // The box has a fixed list, so a number that is not in it would leave the selection unchanged.
  strikes_box_->setCurrentText(QString::number(service_.StrikesEachSide()));
  recenter_ = ButtonIcons::WithIcon(new QPushButton(QStringLiteral("Recentrar")), kTargetIcon);
  recenter_->setObjectName(QStringLiteral("RecenterButton"));
  topmost_ = new QPushButton(QStringLiteral("Siempre encima"));
  topmost_->setObjectName(QStringLiteral("TopmostToggle"));
  topmost_->setCheckable(true);

  // The choices wrap onto a second line in a narrow window instead of overlapping.
  auto* choices = new QWidget;
  auto* flow = new FlowLayout(choices);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->addWidget(Spaced({ToolbarLabel(QStringLiteral("Subyacente")), underlying_box_}));
  flow->addWidget(Spaced({ToolbarLabel(QStringLiteral("Vencimiento")), expiry_box_}));
  flow->addWidget(Spaced({ToolbarLabel(QStringLiteral("Strikes por lado")), strikes_box_}));
  flow->addWidget(Spaced({recenter_}));

  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(16, 12, 16, 4);
  layout->setSpacing(0);
  layout->addWidget(choices, 1);
  layout->addWidget(topmost_, 0, Qt::AlignTop);

  // Connected after the strikes box was filled, as its first entry and its initial value would
  // otherwise arrive in OnStrikesChosen like choices of the user.
  connect(underlying_box_, &QComboBox::currentIndexChanged, this,
          &OptionChainWindow::OnUnderlyingChosen);
  connect(expiry_box_, &QComboBox::currentIndexChanged, this, &OptionChainWindow::OnExpiryChosen);
  connect(strikes_box_, &QComboBox::currentIndexChanged, this, &OptionChainWindow::OnStrikesChosen);
  connect(recenter_, &QPushButton::clicked, this, &OptionChainWindow::Recenter);
  connect(topmost_, &QPushButton::toggled, this, &OptionChainWindow::SetTopmost);
  return row;
}

void OptionChainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A window can be shown more than once, for example by SetTopmost, but the opening work must run
  // only the first time.
  if (!std::exchange(opened_, true)) Opened();
}

// Announces the window's interest to the service and, if no underlying is set yet, picks one. The
// restored symbol wins if the watchlist still has it, otherwise the first instrument is taken; an
// empty watchlist loads nothing. The closing Rebuild shows a state that was published before the
// window opened.
void OptionChainWindow::Opened() {
  service_.SetWanted(true);
  service_.Evaluate();
  if (const std::shared_ptr<const core::OptionChainState> state = service_.State();
      (!state || !state->Underlying) && quotes_) {
    const std::vector<core::InstrumentPtr> watchlist = quotes_->Watchlist();
    auto chosen = std::find_if(watchlist.begin(), watchlist.end(), [&](const auto& instrument) {
      // Without a restored symbol this matches nothing, which leads to the first instrument below.
      return restored_underlying_ && instrument->Symbol == *restored_underlying_;
    });
    if (chosen == watchlist.end()) chosen = watchlist.begin();
    if (chosen != watchlist.end()) LoadUnderlying(**chosen);
  }
  Rebuild();
}

// Saves while the window still has its geometry, then releases the service. Setting closed_ makes
// the destructor skip the same steps.
void OptionChainWindow::closeEvent(QCloseEvent* event) {
  SaveState();
  QWidget::closeEvent(event);
  // A refused close leaves the service running for the open window, and a repeated close does not
  // release it or emit Closed twice.
  if (!event->isAccepted() || std::exchange(closed_, true)) return;
  disconnect(changed_);
  service_.SetWanted(false);
  service_.Evaluate();
  emit Closed();
}

void OptionChainWindow::LoadUnderlying(const core::Instrument& instrument) {
  // Set before Generation is read below, so the load carries the generation that is current with
  // the new underlying. Without a gateway the choice is kept but no load starts.
  service_.SetUnderlying(instrument);
  if (const std::shared_ptr<ibkr::TwsGateway> gateway = service_.Gateway()) {
    core::LogIfFailed(service_.LoadUnderlyingAsync(gateway, instrument, service_.Generation()));
  }
}

// Brings the whole window up to the latest published state, or leaves it as it is when there is
// none. The leg prices are refreshed before RebuildStrategy so that the builder works with the new
// ones.
void OptionChainWindow::Rebuild() {
  const std::shared_ptr<const core::OptionChainState> state = service_.State();
  if (!state) return;
  UpdateChoices(*state);
  QString status = QString::fromStdString(state->Message);
  // With a price, the symbol and the price to two decimals go in front of the service's message;
  // without one the message stands alone.
  if (state->UnderlyingPrice) {
    const QString symbol =
        state->Underlying ? QString::fromStdString(state->Underlying->Symbol) : QString();
    status = symbol + u' ' +
             QString::fromStdString(core::LocaleNumber::Custom(*state->UnderlyingPrice, "0.00")) +
             QStringLiteral("   ") + status;
  }
  status_->setText(status);
  RedrawTable(state);
  // A state without a price keeps the last known one, so the builder does not lose its reference
  // between publications.
  if (state->UnderlyingPrice) last_underlying_price_ = *state->UnderlyingPrice;
  RefreshLegPrices(*state);
  RebuildStrategy();
}

void OptionChainWindow::UpdateChoices(const core::OptionChainState& state) {
  // Tells the underlying and expiry handlers that the coming index changes are not choices of the
  // user. Without it, showing a state would load the underlying or choose the expiration again.
  updating_choices_ = true;
  try {
    QStringList underlyings;
    if (quotes_) {
      for (const core::InstrumentPtr& instrument : quotes_->Watchlist()) {
        underlyings << QString::fromStdString(instrument->Symbol);
      }
    }
    std::optional<QString> underlying;
    if (state.Underlying) underlying = QString::fromStdString(state.Underlying->Symbol);
    Refresh(underlying_box_, underlyings, underlying, applied_underlyings_);

    QStringList expiries;
    for (const core::ChainExpiry& expiry : state.Expiries) {
      expiries << QString::fromStdString(expiry.Label());
    }
    std::optional<QString> expiry;
    if (state.Expiry) expiry = QString::fromStdString(state.Expiry->Label());
    Refresh(expiry_box_, expiries, expiry, applied_expiries_);
  } catch (...) {
    // If the flag stayed set after an exception, both boxes would ignore every later choice.
    updating_choices_ = false;
    throw;
  }
  updating_choices_ = false;
}

// Fills a box only when its items differ from those applied last, compared as one joined text such
// as "A|B". Publications that leave the list alone therefore do not clear it.
void OptionChainWindow::Refresh(QComboBox* combo, const QStringList& items,
                                const std::optional<QString>& selected, QString& applied_items) {
  const QString joined = items.join(u'|');
  if (joined != applied_items) {
    combo->clear();
    combo->addItems(items);
    applied_items = joined;
  }
  // The index is set after the refill because a box selects its first item by itself when it is
  // filled. No selection, or one missing from the items, gives -1 and shows the box empty.
  const int wanted = selected ? static_cast<int>(items.indexOf(*selected)) : -1;
  if (combo->currentIndex() != wanted) combo->setCurrentIndex(wanted);
}

// Keeps the displayed state together with the rows made from it, so presses and leg marks are
// looked up in the chain that the user sees. The state must not be null.
void OptionChainWindow::RedrawTable(const std::shared_ptr<const core::OptionChainState>& state) {
  shown_state_ = state;
  table_->SetState(*state);
  table_->setVisible(!state->Rows.empty());
}

// Rebuilds the builder on each call, but redraws the table only when the structure signature has
// changed since the last time. Price updates and the privacy switch thus do not format the rows
// again from here.
void OptionChainWindow::RebuildStrategy() {
  const QString structure = OptionStrategyTexts::StructureSignature(strategy_);
  // The flag forces the first draw, when an empty signature would look the same as the one not yet
  // set.
  if (!structure_drawn_ || structure != structure_signature_) {
    structure_signature_ = structure;
    structure_drawn_ = true;
    if (const std::shared_ptr<const core::OptionChainState> state = service_.State()) {
      RedrawTable(state);
    }
  }
  builder_->Rebuild(last_underlying_price_);
}

// Finds the leg that belongs to a quote on display. It returns null without one, or when the state
// lacks an underlying or an expiration. The pointer leads into the strategy's own legs, so it must
// not be used after the strategy has changed.
const core::StrategyLeg* OptionChainWindow::FindLeg(const core::OptionChainState& state,
                                                    double strike, bool is_call) const {
  if (!state.Underlying || !state.Expiry) return nullptr;
  const core::OptionRight right = is_call ? core::OptionRight::Call : core::OptionRight::Put;
  for (const core::StrategyLeg& leg : strategy_.Legs()) {
    if (OfShownExpiry(leg, state) && leg.Right == right && leg.Strike == strike) return &leg;
  }
  return nullptr;
}

bool OptionChainWindow::IsSelected(const core::OptionChainState& state, double strike, bool is_call,
                                   int column) const {
  const core::StrategyLeg* leg = FindLeg(state, strike, is_call);
  if (!leg) return false;
  // A sold leg, such as one with quantity -2, marks the bid; a bought one marks the ask.
  if (column == OptionChainCells::BidColumn) return leg->Quantity < 0;
  if (column == OptionChainCells::AskColumn) return leg->Quantity > 0;
  return false;
}

// A second press in the leg's own direction removes the whole leg, whatever its size: with
// quantity 2 and side 1 both comparisons are true. With side -1 they differ, so AddLeg is called
// with a quantity of -1, as it is when there is no leg yet.
void OptionChainWindow::ToggleLeg(const core::OptionChainState& state, double strike, bool is_call,
                                  int side) {
  const core::StrategyLeg* leg = FindLeg(state, strike, is_call);
  if (leg && (leg->Quantity > 0) == (side > 0)) {
    strategy_.Remove(leg->Key());
  } else {
    AddLeg(state, strike, is_call, side);
  }
  // The removal depends on this call; AddLeg already rebuilds on its own.
  RebuildStrategy();
}

void OptionChainWindow::AddLeg(const core::OptionChainState& state, double strike, bool is_call,
                               int side) {
  if (!state.Underlying || !state.Expiry) return;
  std::optional<core::ChainQuoteView> quote;
  // A strike without a row leaves the quote empty, and the leg is then priced from that empty
  // quote.
  if (const core::ChainRow* row = RowAt(state, strike)) quote = is_call ? row->Call : row->Put;
  const core::OptionFamily& family = state.Expiry->Family;
  // The contract details come from the shown expiration's family, the same fields that
  // OfShownExpiry compares later to find the leg again. Underlyings other than stocks get the
  // security type for options on futures.
  strategy_.Add(core::StrategyLeg{
      .Underlying = state.Underlying->Symbol,
      .Expiry = state.Expiry->Choice.Code,
      .TradingClass = family.TradingClass,
      .Multiplier = family.Multiplier,
      .Right = is_call ? core::OptionRight::Call : core::OptionRight::Put,
      .Strike = strike,
      .Quantity = side,
      .Price = core::StrategyLegPricing::MarketPrice(side, quote),
      .SecType = state.Underlying->IsStock() ? "OPT" : "FOP",
      .Exchange = family.Exchange,
      .Currency = state.Underlying->Currency,
  });
  RebuildStrategy();
}

// Updates the legs whose quotes are in this state. Legs of another underlying, expiration or
// trading class, and those whose strike has no row, keep the price they had.
void OptionChainWindow::RefreshLegPrices(const core::OptionChainState& state) {
  if (!state.Underlying || !state.Expiry) return;
  // A copy, so that SetPrice can change the strategy without disturbing the loop.
  const std::vector<core::StrategyLeg> legs = strategy_.Legs();
  for (const core::StrategyLeg& leg : legs) {
    if (!OfShownExpiry(leg, state)) continue;
    const core::ChainRow* row = RowAt(state, leg.Strike);
    if (!row) continue;
    const std::optional<core::ChainQuoteView>& quote =
        leg.Right == core::OptionRight::Put ? row->Put : row->Call;
    strategy_.SetPrice(leg.Key(), core::StrategyLegPricing::MarketPrice(leg.Quantity, quote));
  }
}

// The position in the box is the position in the watchlist, because UpdateChoices fills the box in
// that order. An index of -1 means that the box was emptied.
void OptionChainWindow::OnUnderlyingChosen(int index) {
  if (updating_choices_ || index < 0 || !quotes_) return;
  const std::vector<core::InstrumentPtr> watchlist = quotes_->Watchlist();
  // The watchlist is read again here and may have become shorter since the box was filled.
  if (static_cast<size_t>(index) >= watchlist.size()) return;
  LoadUnderlying(*watchlist[static_cast<size_t>(index)]);
}

void OptionChainWindow::OnExpiryChosen(int index) {
  if (updating_choices_ || index < 0) return;
  const std::shared_ptr<const core::OptionChainState> state = service_.State();
  if (!state || static_cast<size_t>(index) >= state->Expiries.size()) return;
  // The expiration is taken from the service's current state and not from the displayed one, hence
  // the range check above.
  service_.ChooseExpiry(state->Expiries[static_cast<size_t>(index)]);
}

void OptionChainWindow::OnStrikesChosen(int index) {
  bool ok = false;
  // An index of -1 yields an empty text, which is no number, so nothing is passed on. This handler
  // does not look at updating_choices_; RestoreState blocks the box's signals instead.
  const int strikes = strikes_box_->itemText(index).toInt(&ok);
  if (ok) service_.ChooseStrikesEachSide(strikes);
}

// Subscribes the chain again under the current generation. Without a gateway the button has no
// effect.
void OptionChainWindow::Recenter() {
  if (const std::shared_ptr<ibkr::TwsGateway> gateway = service_.Gateway()) {
    core::LogIfFailed(service_.SubscribeChainAsync(gateway, service_.Generation()));
  }
}

void OptionChainWindow::SetTopmost(bool topmost) {
  // Checking the button emits toggled, which calls this method again. That inner call changes the
  // window flag, and the outer one then returns at the next test because the flag already matches.
  if (topmost_->isChecked() != topmost) topmost_->setChecked(topmost);
  if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) == topmost) return;
  // Read before the flag changes, so that a window not yet shown, as during RestoreState, is not
  // opened early.
  const bool visible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, topmost);
  // Changing a window's flags hides it.
  if (visible) show();
}

// Applies the saved settings. A missing file, a read error or a text that yields no state leaves
// the defaults in place, and an error is logged without stopping the window.
void OptionChainWindow::RestoreState() {
  std::optional<SavedState> saved;
  try {
    const std::optional<std::string> text = core::ReadFileIfExists(state_path_);
    if (!text) return;
    saved = core::OptionChainStateJson::Read(*text);
  } catch (const std::exception& error) {
    core::AppLog::Warning("No se pudo leer el estado de la cadena de opciones: " +
                          std::string(error.what()));
    return;
  }
  if (!saved) return;
  // The file may hold any double: saturated, never cast beyond the int range.
  const auto size = [](double stored, int minimum) {
    // A stored 900.5 is rounded to the even 900, and a size below the minimum is raised to it.
    return std::max(core::SaturatingToInt32(core::RoundHalfEven(stored)), minimum);
  };
  resize(size(saved->Width, MinimumWidth), size(saved->Height, MinimumHeight));
  SetTopmost(saved->Topmost);
  // Kept until Opened can look it up in the watchlist.
  restored_underlying_ = saved->Underlying;
  service_.SetStrikesEachSide(saved->StrikesEachSide);
  {
    // Showing the restored number must not count as a choice, which would reach the service
    // through OnStrikesChosen. The number is read back from the service, so the box shows what is
    // in force.
    const QSignalBlocker quiet(strikes_box_);
    strikes_box_->setCurrentText(QString::number(service_.StrikesEachSide()));
  }
  move(saved->X, saved->Y);
}

// Starts from the restored underlying and replaces it when the service has one, so closing before
// a chain was loaded does not forget the earlier symbol.
void OptionChainWindow::SaveState() {
  SavedState saved{.X = x(),
                   .Y = y(),
                   .Width = static_cast<double>(width()),
                   .Height = static_cast<double>(height()),
                   .Topmost = topmost_->isChecked(),
                   .Underlying = restored_underlying_,
                   .StrikesEachSide = service_.StrikesEachSide()};
  if (const std::shared_ptr<const core::OptionChainState> state = service_.State();
      state && state->Underlying) {
    saved.Underlying = state->Underlying->Symbol;
  }
  try {
    core::OutputFile file(state_path_);
    file.Write(core::OptionChainStateJson::Write(saved));
    // Closed inside the try block so that a system error raised at this point is logged like one
    // from writing, and the window can still close.
    file.Close();
  } catch (const std::system_error& error) {
    core::AppLog::Warning("No se pudo guardar el estado de la cadena de opciones: " +
                          std::string(error.what()));
  }
}

}  // namespace vc::app
