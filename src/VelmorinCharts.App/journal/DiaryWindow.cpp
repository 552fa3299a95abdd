/*
 * Shows a journal's trades as a filterable page of figures, charts and a calendar. Filter changes,
 * the refresh button, month steps and journal changes all end in Refresh, which filters the trades
 * and hands them to Rebuild to replace the whole column. chart_host_ and chart_mode_ outlive each
 * rebuild, so ClearContent moves them back to the window before the old sections are deleted. An
 * exception during a refresh ends in ShowFailure, which puts a message in the column. The first
 * Refresh waits for the first show event.
 */
#include "VelmorinCharts.App/journal/DiaryWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <exception>
#include <utility>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/journal/DiaryBarChart.h"
#include "VelmorinCharts.App/journal/DiaryCalendarView.h"
#include "VelmorinCharts.App/journal/DiaryLineChart.h"
#include "VelmorinCharts.App/journal/DiaryPalette.h"
#include "VelmorinCharts.App/journal/DiarySections.h"
#include "VelmorinCharts.App/journal/DiarySelectionButton.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "core/journal/JournalStatistics.h"
#include "core/util/AppLog.h"
#include "core/util/ExceptionText.h"

namespace vc::app {
namespace {

using core::JournalStatistics;

const QString kRefreshIcon = QStringLiteral("M13,8 A5,5 0 1 1 11.2,4.2 M13,2.5 V5 H10.5");
const QString kDiaryIcon =
    QStringLiteral("M2.5,4 H13.5 V13.5 H2.5 Z M2.5,7 H13.5 M5.5,2 V5 M10.5,2 V5");

// A top-bar item with 12 to its right and 8 below, vertically centred.
QWidget* Spaced(QWidget* item) {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 12, 8);
  layout->addWidget(item, 0, Qt::AlignVCenter);
  return holder;
}

// Seconds since the epoch with the milliseconds as a fraction, the unit Today expects from its
// clock.
double SystemNow() { return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// One name per trade, repeats included; DiarySelectionButton::SetOptions removes the duplicates.
std::vector<std::string> AccountNames(const std::vector<core::ClosedTrade>& trades) {
  std::vector<std::string> names;
  names.reserve(trades.size());
  for (const core::ClosedTrade& trade : trades) names.push_back(trade.AccountName());
  return names;
}

std::vector<std::string> TradedSymbols(const std::vector<core::ClosedTrade>& trades) {
  std::vector<std::string> symbols;
  symbols.reserve(trades.size());
  for (const core::ClosedTrade& trade : trades) symbols.push_back(trade.TradedSymbol);
  return symbols;
}

}  // namespace

// Builds the fixed frame once, with an empty column that Refresh fills later. An empty clock falls
// back to SystemNow. The journal is held by address and not owned.
DiaryWindow::DiaryWindow(core::TradeJournal& journal, Clock clock, QWidget* parent)
    : QWidget(parent, Qt::Window),
      journal_(&journal),
      clock_(clock ? std::move(clock) : Clock(SystemNow)),
      zone_(QTimeZone::systemTimeZone()),
      period_(new QComboBox),
      accounts_(new DiarySelectionButton(QStringLiteral("Cuentas"))),
      instruments_(new DiarySelectionButton(QStringLiteral("Instrumentos"))),
      summary_(KitLabel({}, 0, DiaryPalette::Muted)),
      chart_mode_(new QComboBox),
      line_chart_(new DiaryLineChart),
      bar_chart_(new DiaryBarChart),
      chart_host_(new QStackedWidget(this)),
      content_(new QWidget),
      column_(new QVBoxLayout(content_)) {
  setWindowTitle(QStringLiteral("Diario de trades"));
  resize(1180, 860);
  setMinimumWidth(760);
  DialogKit::FillBackground(this, DiaryPalette::Background);

  // Today needs clock_ and zone_, which the initialiser list has already set.
  const core::CalendarDate today = Today();
  calendar_month_ = today.year() / today.month();

  period_->setObjectName(QStringLiteral("PeriodBox"));
  period_->setMinimumWidth(150);
  for (const QString& period : DiaryTexts::Periods) period_->addItem(period);
  period_->setCurrentIndex(DiaryTexts::InitialPeriod);
  accounts_->setObjectName(QStringLiteral("AccountsButton"));
  instruments_->setObjectName(QStringLiteral("InstrumentsButton"));
  summary_->setObjectName(QStringLiteral("SummaryText"));
  auto* refresh =
      ButtonIcons::WithIcon(new QPushButton(QStringLiteral("Actualizar")), kRefreshIcon);
  refresh->setObjectName(QStringLiteral("RefreshButton"));
  refresh->setMinimumHeight(32);
  refresh->setCursor(Qt::PointingHandCursor);
  refresh->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 14px; }"));

  auto* top_bar = new QWidget;
  auto* flow = new FlowLayout(top_bar);
  flow->setContentsMargins(20, 16, 20, 8);
  // The casts give the braced list a single element type, without which the loop wouldn't compile.
  for (QWidget* item : {static_cast<QWidget*>(period_), static_cast<QWidget*>(accounts_),
                        static_cast<QWidget*>(instruments_), static_cast<QWidget*>(refresh),
                        static_cast<QWidget*>(summary_)}) {
    flow->addWidget(Spaced(item));
  }

  chart_mode_->setObjectName(QStringLiteral("ChartModeBox"));
  chart_mode_->setMinimumWidth(150);
  // The order matters: ShowPerformanceMode reads index 0 as the cumulative chart.
  chart_mode_->addItems({QStringLiteral("P&L acumulado"), QStringLiteral("P&L diario")});
  chart_mode_->hide();
  line_chart_->setObjectName(QStringLiteral("CumulativeChart"));
  // The chart gets the same zone that is used to filter and group the trades.
  line_chart_->SetTimeZone(zone_);
  bar_chart_->setObjectName(QStringLiteral("DailyChart"));
  chart_host_->addWidget(line_chart_);
  chart_host_->addWidget(bar_chart_);
  chart_host_->hide();

  content_->setObjectName(QStringLiteral("DiaryContent"));
  column_->setContentsMargins(20, 8, 20, 24);
  column_->setSpacing(18);
  QWidget* panel = DialogKit::BarOverScrolling(top_bar, content_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(DialogKit::WithHero(panel, kDiaryIcon, QStringLiteral("Diario de trades"),
                                        QStringLiteral("Resultados de los trades cerrados desde "
                                                       "VelmorinCharts"),
                                        DialogKit::AccentGreen));

  // Connected after the selectors are filled, since adding items and setting the index would
  // otherwise start a refresh before the window is shown.
  connect(refresh, &QPushButton::clicked, this, &DiaryWindow::Refresh);
  connect(period_, &QComboBox::currentIndexChanged, this, &DiaryWindow::Refresh);
  connect(accounts_, &DiarySelectionButton::Changed, this, &DiaryWindow::Refresh);
  connect(instruments_, &DiarySelectionButton::Changed, this, &DiaryWindow::Refresh);
  // Switching the chart needs no new statistics, as Rebuild fills both charts.
  connect(chart_mode_, &QComboBox::currentIndexChanged, this, &DiaryWindow::ShowPerformanceMode);
  connect(journal_, &core::TradeJournal::Changed, this, &DiaryWindow::OnJournalChanged);

  // Centres the window in the screen area left free by taskbars: with 1920 x 1040 free from the
  // origin, (959, 519) minus (589, 429) gives (370, 90).
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void DiaryWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // exchange returns the old flag, so just the first show gets past this line; showing the window
  // again after minimising keeps its content.
  if (std::exchange(opened_, true)) return;
  Refresh();
}

void DiaryWindow::closeEvent(QCloseEvent* event) {
  // Cuts the connections from the journal to this window, so later changes no longer rebuild it
  // once closed.
  disconnect(journal_, nullptr, this, nullptr);
  QWidget::closeEvent(event);
}

// Queued so that the refresh runs from the event loop, not inside the journal's signal. Qt drops
// the call if the window is destroyed before then.
void DiaryWindow::OnJournalChanged() {
  QMetaObject::invokeMethod(
      this, [this] { Refresh(); }, Qt::QueuedConnection);
}

core::CalendarDate DiaryWindow::Today() const {
  // The clock gives seconds, Qt takes milliseconds. The zone decides the date: 23:30 UTC is
  // already the next day at UTC+2.
  const auto millis = static_cast<qint64>(clock_() * 1000);
  const QDate date = QDateTime::fromMSecsSinceEpoch(millis, zone_).date();
  return core::CalendarDate{std::chrono::year{date.year()},
                            std::chrono::month{static_cast<unsigned>(date.month())},
                            std::chrono::day{static_cast<unsigned>(date.day())}};
}

DiaryTexts::DayRange DiaryWindow::PeriodRange() const {
  return DiaryTexts::PeriodRange(period_->currentIndex(), Today());
}

// Month steps carry into the year: one step on from December is January of the next year.
void DiaryWindow::StepMonth(int months) {
  calendar_month_ += std::chrono::months{months};
  Refresh();
}

void DiaryWindow::Refresh() {
  // A call that arrives during a refresh is dropped, so the column isn't cleared while it is being
  // filled.
  if (refreshing_) return;
  refreshing_ = true;
  // Everything after the flag is guarded, not only the drawing: a trade whose time lies outside
  // the calendar makes the filter throw as well, and no exception may reach the event loop.
  try {
    const std::vector<core::ClosedTrade>& trades = journal_->Trades();
    // The options come first because SetOptions may drop ticked values, and Selected below must
    // see the reduced set. They are taken from all trades, so a filter doesn't shrink its own
    // choices.
    accounts_->SetOptions(AccountNames(trades));
    instruments_->SetOptions(TradedSymbols(trades));
    const auto [from, to] = PeriodRange();
    const core::JournalFilter filter{from, to, accounts_->Selected(), instruments_->Selected()};
    const std::vector<core::ClosedTrade> filtered =
        JournalStatistics::Filter(trades, filter, zone_);
    // Same accounts and symbols but open dates, so the calendar can step to months outside the
    // chosen period.
    const core::JournalFilter calendar_filter{std::nullopt, std::nullopt, filter.Accounts,
                                              filter.Symbols};
    const std::vector<core::ClosedTrade> calendar_trades =
        JournalStatistics::Filter(trades, calendar_filter, zone_);
    summary_->setText(QString::number(filtered.size()) +
                      QStringLiteral(" trades · importes brutos, sin comisiones"));
    Rebuild(filtered, calendar_trades);
  } catch (...) {
    ShowFailure(std::current_exception());
  }
  // Reached after a reported failure too, since the catch ends the exception; with the flag left
  // set, later refreshes would return at once.
  refreshing_ = false;
}

// The sections use filtered, except the calendar, which gets calendar_trades. The order of the
// calls is the order on screen.
void DiaryWindow::Rebuild(const std::vector<core::ClosedTrade>& filtered,
                          const std::vector<core::ClosedTrade>& calendar_trades) {
  ClearContent();
  // Asks the whole journal, not the filtered list, so trades hidden by a filter don't bring up
  // this text. The sections follow in either case.
  if (journal_->Trades().empty()) {
    QLabel* empty = KitLabel(EmptyJournalText, 0, DiaryPalette::Muted, QFont::Normal, true);
    empty->setObjectName(QStringLiteral("EmptyJournalText"));
    column_->addWidget(empty);
  }
  const core::JournalSummary summary = JournalStatistics::Summarize(filtered, zone_);
  column_->addWidget(DiarySections::SummaryCards(summary));

  line_chart_->SetPoints(JournalStatistics::EquityCurve(filtered));
  bar_chart_->SetBars(DiarySections::DailyBars(JournalStatistics::DailyResults(filtered, zone_)));
  column_->addWidget(DiarySections::Section(QStringLiteral("Rendimiento"), chart_host_,
                                            QStringLiteral("PerformanceSection"), chart_mode_));
  // ClearContent hid both explicitly, and a widget hidden that way doesn't reappear along with its
  // new parent.
  chart_host_->show();
  chart_mode_->show();
  // chart_mode_ keeps its index across rebuilds, so the user's last choice is applied again.
  ShowPerformanceMode();

  column_->addWidget(DiarySections::Section(QStringLiteral("Estadísticas avanzadas"),
                                            DiarySections::AdvancedStatistics(summary),
                                            QStringLiteral("StatisticsSection")));
  // The arrows come back through StepMonth, whose refresh replaces this very view.
  column_->addWidget(DiarySections::Section(
      QStringLiteral("Calendario"),
      DiaryCalendarView::Build(JournalStatistics::DailyResults(calendar_trades, zone_),
                               calendar_month_, [this](int months) { StepMonth(months); }),
      QStringLiteral("CalendarSection")));
  column_->addWidget(
      DiarySections::Section(QStringLiteral("Rendimiento por instrumento"),
                             DiarySections::InstrumentTable(JournalStatistics::BySymbol(filtered)),
                             QStringLiteral("InstrumentSection")));

  auto* hours = new DiaryBarChart;
  hours->setObjectName(QStringLiteral("HourChart"));
  hours->SetBars(DiarySections::BucketBars(JournalStatistics::ByEntryHour(filtered, zone_)));
  column_->addWidget(DiarySections::Section(QStringLiteral("Rendimiento por hora de entrada"),
                                            hours, QStringLiteral("HourSection")));
  auto* weekdays = new DiaryBarChart;
  weekdays->setObjectName(QStringLiteral("WeekdayChart"));
  weekdays->SetBars(DiarySections::BucketBars(JournalStatistics::ByWeekday(filtered, zone_)));
  column_->addWidget(DiarySections::Section(QStringLiteral("Rendimiento por día de la semana"),
                                            weekdays, QStringLiteral("WeekdaySection")));
  // Takes up spare height so the sections aren't stretched.
  column_->addStretch(1);
}

void DiaryWindow::ShowPerformanceMode() {
  chart_host_->setCurrentWidget(chart_mode_->currentIndex() == 0
                                    ? static_cast<QWidget*>(line_chart_)
                                    : static_cast<QWidget*>(bar_chart_));
  // A stacked widget asks for the room of its largest page; fixing the height to the visible
  // chart's minimum avoids a gap below a lower one.
  chart_host_->setFixedHeight(chart_host_->currentWidget()->minimumHeight());
}

// Logs the error, then clears whatever part of the column Rebuild had finished and leaves a single
// message. The next refresh clears that message in turn.
void DiaryWindow::ShowFailure(const std::exception_ptr& error) {
  const std::string message = core::ExceptionMessage(error);
  core::AppLog::Warning(FailurePrefix.toStdString() + message, error);
  ClearContent();
  QLabel* failure = KitLabel(FailurePrefix + QString::fromStdString(message), 0, DiaryPalette::Loss,
                             QFont::Normal, true);
  failure->setObjectName(QStringLiteral("FailureText"));
  column_->addWidget(failure);
  column_->addStretch(1);
}

void DiaryWindow::ClearContent() {
  // Both must leave their section before the loop, because a section is deleted with its children
  // and chart_host_ holds the two charts. Between rebuilds the window owns them.
  chart_host_->hide();
  chart_host_->setParent(this);
  chart_mode_->hide();
  chart_mode_->setParent(this);
  while (QLayoutItem* item = column_->takeAt(0)) {
    // Deleted later: the calendar's arrow or another control being replaced may be the one whose
    // signal runs this refresh.
    if (QWidget* widget = item->widget()) {
      widget->hide();
      widget->setParent(nullptr);
      widget->deleteLater();
    }
    // A stretch has no widget, so for it this delete is the whole clean-up.
    delete item;
  }
}

}  // namespace vc::app
