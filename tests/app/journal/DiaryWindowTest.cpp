/*
 * Runs the diary window against a journal filled with simulated trades and reads back its labels,
 * calendar boxes and charts by object name. The fixture pins the time zone, the locale and the
 * clock, so days, month names and "today" do not depend on the machine. Trades recorded before the
 * window opens are part of its first drawing. Later journal changes reach it only when events are
 * processed, so those tests process events or refresh explicitly. The last test grabs the content
 * as an image and counts pixels in its sections.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeZone>
#include <memory>
#include <string>
#include <vector>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/journal/DiaryBarChart.h"
#include "VelmorinCharts.App/journal/DiaryLineChart.h"
#include "VelmorinCharts.App/journal/DiaryPalette.h"
#include "VelmorinCharts.App/journal/DiarySelectionButton.h"
#include "VelmorinCharts.App/journal/DiaryTexts.h"
#include "VelmorinCharts.App/journal/DiaryWindow.h"
#include "core/marketdata/Money.h"
#include "support/CapturedLog.h"
#include "support/LocaleGuard.h"
#include "support/PixelProbe.h"
#include "support/TimeZoneGuard.h"

namespace vc::app {
namespace {

using Texts = std::vector<std::string>;
using std::chrono::day;
using std::chrono::month;
using std::chrono::year;

core::CalendarDate Date(int y, unsigned m, unsigned d) {
  return core::CalendarDate{year{y}, month{m}, day{d}};
}

// Unix seconds of a Madrid wall-clock time.
double Madrid(int y, int m, int d, int hour, int minute = 0, int second = 0) {
  // The zone is named explicitly, so summer time is taken into account: noon is 11:00 UTC in March
  // before the change and 10:00 UTC in June.
  return static_cast<double>(
      QDateTime(QDate(y, m, d), QTime(hour, minute, second), QTimeZone("Europe/Madrid"))
          .toSecsSinceEpoch());
}

class DiaryWindowTest : public ::testing::Test {
 protected:
  // Puts the shared switch back even when a test stops early while amounts are hidden.
  ~DiaryWindowTest() override { core::Money::SetHidden(false); }

  // One simulated round trip of one contract at $1 a point.
  void AddTrade(double entry, double exit, double dollars, const std::string& symbol = "ES",
                const std::string& account = "") {
    // The first fill opens a long position at 100 and the second closes it at 100 + dollars, so
    // 150 sells at 250 and books +$150.00. A negative amount gives a losing trade.
    journal_.RecordFill(symbol, symbol, 0.25, 1, false, true, 1, 100, entry, "", account);
    journal_.RecordFill(symbol, symbol, 0.25, 1, false, false, 1, 100 + dollars, exit, "", account);
  }
  void Open(double now) {
    // The clock gives the same moment on each call, which fixes what the window takes for today.
    window_ = std::make_unique<DiaryWindow>(journal_, [now] { return now; });
    window_->show();
  }
  void SelectPeriod(const char* text) {
    auto* box = window_->findChild<QComboBox*>("PeriodBox");
    // The text must match an entry exactly, since findText gives -1 otherwise and the box would be
    // left without a selection. The window follows the new index at once, so callers read the
    // results directly.
    box->setCurrentIndex(box->findText(QString::fromUtf8(text)));
  }
  std::string Summary() const {
    return window_->findChild<QLabel*>("SummaryText")->text().toStdString();
  }
  // The value of the summary card with that caption.
  std::string Card(const char* caption) const {
    for (const KitPanel* card : window_->findChildren<KitPanel*>("SummaryCard")) {
      const QList<QLabel*> labels = card->findChildren<QLabel*>();
      // Relies on the caption being created before the value, as findChildren lists siblings in
      // that order.
      if (labels.size() == 2 && labels[0]->text() == QString::fromUtf8(caption)) {
        return labels[1]->text().toStdString();
      }
    }
    // A readable text instead of a null pointer, so a missing card fails the comparison and shows
    // up in its message.
    return "(sin tarjeta)";
  }
  // The value of the statistics row with that caption.
  std::string Statistic(const char* caption) const {
    for (const char* name : {"StatsLeft", "StatsRight"}) {
      const auto* grid = static_cast<QGridLayout*>(window_->findChild<QWidget*>(name)->layout());
      // Each grid row must hold a label in both columns, caption first, because the cells are read
      // without a check.
      for (int row = 0; row < grid->rowCount(); ++row) {
        const auto* label = static_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget());
        if (label->text() == QString::fromUtf8(caption)) {
          return static_cast<QLabel*>(grid->itemAtPosition(row, 1)->widget())->text().toStdString();
        }
      }
    }
    return "(sin fila)";
  }
  // The non-empty texts of a calendar box ("Day12", "Week2").
  Texts Cell(const QString& name) const {
    Texts texts;
    if (const auto* cell = window_->findChild<KitPanel*>(name)) {
      for (const QLabel* label : cell->findChildren<QLabel*>()) {
        // Empty labels are skipped, so a day without trades gives just its number.
        if (!label->text().isEmpty()) texts.push_back(label->text().toStdString());
      }
    }
    return texts;
  }
  std::string CalendarTitle() const {
    return window_->findChild<QLabel*>("CalendarTitle")->text().toStdString();
  }
  void Click(const char* name) { window_->findChild<QPushButton*>(name)->click(); }

  // The guards come first among the members, so they are in force before the journal and the
  // window are built and are lifted after both are gone.
  test::TimeZoneGuard zone_{"Europe/Madrid"};
  test::LocaleGuard spanish_{QLocale(QLocale::Spanish, QLocale::Spain)};
  core::TradeJournal journal_{std::nullopt};
  // Declared after the journal, so the window that listens to it is destroyed first.
  std::unique_ptr<DiaryWindow> window_;
};

TEST_F(DiaryWindowTest, AnEmptyJournalShowsItsTextZerosAndEmptyCharts) {
  Open(Madrid(2026, 3, 15, 12));
  ASSERT_NE(window_->findChild<QLabel*>("EmptyJournalText"), nullptr);
  EXPECT_EQ(window_->findChild<QLabel*>("EmptyJournalText")->text(), DiaryWindow::EmptyJournalText);
  EXPECT_EQ(Summary(), "0 trades · importes brutos, sin comisiones");
  EXPECT_EQ(Card("P&L neto"), "+$0.00");
  EXPECT_EQ(Card("Trades"), "0");
  EXPECT_EQ(Card("% ganadores"), "0.0 %");
  EXPECT_EQ(Card("Profit factor"), "0.00");
  // No trades at all give 0.00, unlike wins without a loss, which give ∞.
  EXPECT_EQ(Card("Ganancia / pérdida media"), "0.00");
  EXPECT_EQ(Card("Drawdown máximo"), "$0.00");
  EXPECT_EQ(Statistic("Duración media"), "0m 00s");
  EXPECT_TRUE(window_->LineChart()->Points().empty());
  EXPECT_TRUE(window_->BarChart()->Bars().empty());
  EXPECT_TRUE(window_->findChild<DiaryBarChart*>("HourChart")->ShowsEmptyState());
  // The 24 hour bars are there even without trades, so the empty state cannot rest on an empty
  // list.
  EXPECT_EQ(window_->findChild<DiaryBarChart*>("HourChart")->Bars().size(), 24u);
  EXPECT_TRUE(window_->findChild<DiaryBarChart*>("WeekdayChart")->ShowsEmptyState());
  EXPECT_EQ(window_->findChild<QLabel*>("InstrumentTable")->text(), "Sin trades en este periodo");
  EXPECT_EQ(CalendarTitle(), "marzo 2026");
  EXPECT_EQ(Cell("Day15"), (Texts{"15"}));
  EXPECT_EQ(Cell("Week1"), (Texts{"Semana 1"}));
}

TEST_F(DiaryWindowTest, PeriodsCountFromTheLocalToday) {
  // 15 March 2026 is a Sunday.
  const core::CalendarDate sunday = Date(2026, 3, 15);
  using Range = DiaryTexts::DayRange;
  EXPECT_EQ(DiaryTexts::PeriodRange(0, sunday), (Range{sunday, sunday}));
  // Weeks begin on Monday, so Sunday the 15th reaches back to the 9th.
  EXPECT_EQ(DiaryTexts::PeriodRange(1, sunday), (Range{Date(2026, 3, 9), sunday}));
  EXPECT_EQ(DiaryTexts::PeriodRange(2, sunday), (Range{Date(2026, 3, 1), sunday}));
  EXPECT_EQ(DiaryTexts::PeriodRange(3, sunday), (Range{Date(2026, 2, 1), Date(2026, 2, 28)}));
  // From January the previous month lies in the year before.
  EXPECT_EQ(DiaryTexts::PeriodRange(3, Date(2026, 1, 10)),
            (Range{Date(2025, 12, 1), Date(2025, 12, 31)}));
  // Thirty days with today included: 15 from 14 to 28 February and 15 in March.
  EXPECT_EQ(DiaryTexts::PeriodRange(4, sunday), (Range{Date(2026, 2, 14), sunday}));
  EXPECT_EQ(DiaryTexts::PeriodRange(5, sunday), (Range{Date(2026, 1, 1), sunday}));
  EXPECT_EQ(DiaryTexts::PeriodRange(6, sunday), (Range{std::nullopt, std::nullopt}));

  AddTrade(Madrid(2026, 2, 28, 22), Madrid(2026, 2, 28, 23, 30), 100);
  // This exit is 23:30 on 28 February in UTC, so counting days in UTC would move the trade into
  // the wrong month.
  AddTrade(Madrid(2026, 3, 1, 0, 10), Madrid(2026, 3, 1, 0, 30), -40);
  AddTrade(Madrid(2026, 3, 9, 9), Madrid(2026, 3, 9, 10), 7);
  Open(Madrid(2026, 3, 15, 12));
  // The window opens on the current month, which holds the trades of -40 and 7 but not the one
  // that ended half an hour before March.
  EXPECT_EQ(Summary(), "2 trades · importes brutos, sin comisiones");  // "Este mes"

  SelectPeriod("Mes anterior");
  EXPECT_EQ(window_->PeriodRange(), (Range{Date(2026, 2, 1), Date(2026, 2, 28)}));
  EXPECT_EQ(Summary(), "1 trades · importes brutos, sin comisiones");
  EXPECT_EQ(Card("P&L neto"), "+$100.00");

  SelectPeriod("Esta semana");
  EXPECT_EQ(window_->PeriodRange(), (Range{Date(2026, 3, 9), sunday}));
  EXPECT_EQ(Card("P&L neto"), "+$7.00");
}

TEST_F(DiaryWindowTest, ASelectedAccountThatLeftTheJournalFallsBackToAll) {
  AddTrade(Madrid(2026, 3, 2, 9), Madrid(2026, 3, 2, 10), 50, "ES", "Cuenta A");
  AddTrade(Madrid(2026, 3, 2, 11), Madrid(2026, 3, 2, 12), -20, "NQ", "Cuenta B");
  Open(Madrid(2026, 3, 15, 12));
  auto* accounts = window_->findChild<DiarySelectionButton*>("AccountsButton");
  for (QCheckBox* box : accounts->Flyout()->findChildren<QCheckBox*>()) {
    if (box->text() == "Cuenta A") box->setChecked(true);
  }
  EXPECT_EQ(accounts->text(), "Cuentas: Cuenta A");
  EXPECT_EQ(Summary(), "1 trades · importes brutos, sin comisiones");
  EXPECT_EQ(Card("P&L neto"), "+$50.00");

  // The journal keeps its newest 20,000 trades: the one of Cuenta A goes.
  journal_.blockSignals(true);
  // As many new trades as the journal holds push out both earlier ones, so only trades of Cuenta B
  // remain.
  for (size_t i = 0; i < core::TradeJournal::MaxStoredTrades; ++i) {
    AddTrade(Madrid(2026, 3, 3, 9), Madrid(2026, 3, 3, 10), 1, "NQ", "Cuenta B");
  }
  journal_.blockSignals(false);
  // The signals were blocked during the loop, so the window has heard nothing of the new trades
  // and is refreshed by hand.
  window_->Refresh();
  EXPECT_EQ(accounts->text(), "Cuentas: todos");
  EXPECT_EQ(accounts->Options(), (std::vector<std::string>{"Cuenta B"}));
  EXPECT_EQ(Summary(), "20000 trades · importes brutos, sin comisiones");
}

TEST_F(DiaryWindowTest, DurationsRatiosAndPrivacy) {
  // From one hour on the seconds are dropped: 3725 is 1 h, 2 min and 5 s. Below that, 423 is 7 x
  // 60 + 3, with the seconds padded to two digits.
  EXPECT_EQ(DiaryTexts::Duration(std::chrono::seconds(3725)), "1h 02m");
  EXPECT_EQ(DiaryTexts::Duration(std::chrono::seconds(59)), "0m 59s");
  EXPECT_EQ(DiaryTexts::Duration(std::chrono::seconds(423)), "7m 03s");

  AddTrade(Madrid(2026, 3, 2, 9), Madrid(2026, 3, 2, 9) + 3725, 150);
  Open(Madrid(2026, 3, 15, 12));
  EXPECT_EQ(Statistic("Duración media"), "1h 02m");
  // There is no loss to divide by, so both ratios show ∞.
  EXPECT_EQ(Card("Profit factor"), "∞");
  EXPECT_EQ(Card("Ganancia / pérdida media"), "∞");
  EXPECT_EQ(Card("% ganadores"), "100.0 %");
  EXPECT_EQ(Statistic("Largos"), "1 · +$150.00");
  EXPECT_EQ(Statistic("Pérdida bruta"), "$0.00");
  // The trade is entered at 09:00 and left at 10:02, so the hour chart goes by the entry.
  EXPECT_EQ(window_->findChild<DiaryBarChart*>("HourChart")->Bars()[9].Tip,
            "09: +$150.00 · 1 trades · 100\u00A0% ganadores");

  // Amounts follow the switch at the next refresh.
  core::Money::SetHidden(true);
  Click("RefreshButton");
  EXPECT_EQ(Card("P&L neto"), "••••");
  // Only amounts are masked; counts stay readable.
  EXPECT_EQ(Card("Trades"), "1");
}

TEST_F(DiaryWindowTest, TheCalendarIgnoresThePeriodAndStepsBackOverTheYear) {
  AddTrade(Madrid(2027, 1, 5, 9), Madrid(2027, 1, 5, 10), 50);
  AddTrade(Madrid(2026, 12, 20, 9), Madrid(2026, 12, 20, 10), -30);
  Open(Madrid(2027, 1, 10, 12));
  SelectPeriod("Hoy");
  // The period holds only 10 January, which has no trade, yet the calendar below still shows the
  // one on the 5th.
  EXPECT_EQ(Summary(), "0 trades · importes brutos, sin comisiones");
  EXPECT_EQ(CalendarTitle(), "enero 2027");
  EXPECT_EQ(Cell("Day5"), (Texts{"5", "+$50.00", "1 trade"}));

  Click("PreviousMonth");
  EXPECT_EQ(CalendarTitle(), "diciembre 2026");
  EXPECT_EQ(Cell("Day20"), (Texts{"20", "-$30.00", "1 trade"}));
  // 20 December 2026 is a Sunday: the third row's week.
  EXPECT_EQ(Cell("Week3"), (Texts{"Semana 3", "-$30.00", "1 trade"}));
  // Stepping through the months must not touch the chosen period.
  EXPECT_EQ(Summary(), "0 trades · importes brutos, sin comisiones");
  Click("NextMonth");
  EXPECT_EQ(CalendarTitle(), "enero 2027");
}

TEST_F(DiaryWindowTest, ATradeAtOneMinuteToMidnightCountsOnItsLocalDay) {
  // Summer time: 23:59 in Madrid is 21:59 UTC, 00:01 is still 10 June in UTC.
  AddTrade(Madrid(2026, 6, 10, 23, 0), Madrid(2026, 6, 10, 23, 59), 25);
  // Both trades are entered at 23:00 on 10 June, so only the exit can put them on different days.
  AddTrade(Madrid(2026, 6, 10, 23, 0), Madrid(2026, 6, 11, 0, 1), 5);
  Open(Madrid(2026, 6, 10, 23, 59, 30));
  SelectPeriod("Hoy");
  // The clock stands at 23:59:30 on the 10th, so today takes the first trade and leaves out the
  // one that ends on the 11th.
  EXPECT_EQ(Summary(), "1 trades · importes brutos, sin comisiones");
  EXPECT_EQ(Card("P&L neto"), "+$25.00");
  EXPECT_EQ(Cell("Day10"), (Texts{"10", "+$25.00", "1 trade"}));
  EXPECT_EQ(Cell("Day11"), (Texts{"11", "+$5.00", "1 trade"}));
}

TEST_F(DiaryWindowTest, AJournalChangeRefreshesLaterOnce) {
  Open(Madrid(2026, 3, 15, 12));
  AddTrade(Madrid(2026, 3, 2, 9), Madrid(2026, 3, 2, 10), 50);
  AddTrade(Madrid(2026, 3, 2, 11), Madrid(2026, 3, 2, 12), 10);
  // The journal has already changed, but the refresh waits for the event loop.
  EXPECT_EQ(Summary(), "0 trades · importes brutos, sin comisiones");
  QCoreApplication::processEvents();
  EXPECT_EQ(Summary(), "2 trades · importes brutos, sin comisiones");
  // The text of the empty journal must be gone from the window, not merely hidden, since findChild
  // also finds hidden widgets.
  EXPECT_EQ(window_->findChild<QLabel*>("EmptyJournalText"), nullptr);

  window_->close();
  AddTrade(Madrid(2026, 3, 3, 9), Madrid(2026, 3, 3, 10), 10);
  QCoreApplication::processEvents();
  // A closed window does not follow the journal, so the third trade is not counted.
  EXPECT_EQ(Summary(), "2 trades · importes brutos, sin comisiones");
}

TEST_F(DiaryWindowTest, AFailingSectionShowsTheRedTextAndTheNextRefreshTriesAgain) {
  // The capture starts before the window opens, because the first drawing already logs the
  // failure.
  test::CapturedLog log;
  // An entry time the calendar cannot hold: the hour buckets fail.
  AddTrade(-1e15, Madrid(2026, 3, 2, 10), 50);
  Open(Madrid(2026, 3, 15, 12));
  const auto* failure = window_->findChild<QLabel*>("FailureText");
  ASSERT_NE(failure, nullptr);
  EXPECT_TRUE(failure->text().startsWith("No se pudo dibujar el diario: "));
  EXPECT_TRUE(failure->styleSheet().contains(DiaryPalette::Loss.name()));
  // A failure leaves no half-drawn content next to its text.
  EXPECT_EQ(window_->findChildren<KitPanel*>("SummaryCard").size(), 0);
  EXPECT_EQ(log.Count("No se pudo dibujar el diario: "), 1);

  // The trade with the impossible time is still in the journal, so each new attempt fails and logs
  // once more.
  Click("RefreshButton");
  EXPECT_EQ(log.Count("No se pudo dibujar el diario: "), 2);
  // A journal change tries again as well.
  AddTrade(Madrid(2026, 3, 3, 9), Madrid(2026, 3, 3, 10), 10);
  QCoreApplication::processEvents();
  EXPECT_EQ(log.Count("No se pudo dibujar el diario: "), 3);
  // The new failure text replaces the old one instead of piling up below it.
  EXPECT_EQ(window_->findChildren<QLabel*>("FailureText").size(), 1);
}

TEST_F(DiaryWindowTest, TheChartModeSwitchesBetweenCumulativeAndDaily) {
  AddTrade(Madrid(2026, 3, 2, 9), Madrid(2026, 3, 2, 10), 50);
  AddTrade(Madrid(2026, 3, 4, 9), Madrid(2026, 3, 4, 10), -20);
  Open(Madrid(2026, 3, 15, 12));
  auto* host = window_->findChild<QStackedWidget*>();
  EXPECT_EQ(host->currentWidget(), window_->LineChart());
  // Each point stands at a trade's exit and carries the running total: 50, then 50 - 20 = 30.
  EXPECT_EQ(window_->LineChart()->Points(),
            (std::vector<core::JournalEquityPoint>{{Madrid(2026, 3, 2, 10), 50},
                                                   {Madrid(2026, 3, 4, 10), 30}}));
  window_->findChild<QComboBox*>("ChartModeBox")->setCurrentIndex(1);
  EXPECT_EQ(host->currentWidget(), window_->BarChart());
  // Only days with trades get a bar, so 3 March leaves no gap, and each bar holds its own day's
  // result: -20, not the total of 30.
  ASSERT_EQ(window_->BarChart()->Bars().size(), 2u);
  EXPECT_EQ(window_->BarChart()->Bars()[1],
            (ChartBar{"04/03", -20, "04/03/2026: -$20.00 · 1 trades"}));
  // A refresh keeps the mode.
  Click("RefreshButton");
  // The stacked widget found before the refresh is read again here, so it has to survive a
  // refresh.
  EXPECT_EQ(host->currentWidget(), window_->BarChart());
}

TEST_F(DiaryWindowTest, AnOffscreenShotShowsTheCardsTheChartAndTheCalendar) {
  AddTrade(Madrid(2026, 3, 2, 9), Madrid(2026, 3, 2, 10), 50, "ES");
  AddTrade(Madrid(2026, 3, 4, 9), Madrid(2026, 3, 4, 10), -20, "NQ");
  AddTrade(Madrid(2026, 3, 9, 9), Madrid(2026, 3, 9, 10), 80, "ES");
  Open(Madrid(2026, 3, 15, 12));
  auto* content = window_->findChild<QWidget*>("DiaryContent");
  // Widgets added to a shown layout appear, and the layout settles, on the next events.
  QCoreApplication::processEvents();
  // The first pass can post further layout events, which this second pass delivers before the shot
  // is taken.
  QCoreApplication::processEvents();
  const QImage shot = content->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // The rectangle is mapped into the content's coordinates, which match the pixels of the shot at
  // a device pixel ratio of 1.
  auto area = [content](const char* name) {
    const QWidget* part = content->findChild<QWidget*>(name);
    return QRect(part->mapTo(content, QPoint(0, 0)), part->size());
  };
  // Filled areas are probed with a small tolerance and text with 40, because smoothed glyph edges
  // blend into the background.
  auto count = [&shot](const QRect& rect, const QColor& colour, int tolerance) {
    return test::CountPixels(shot, rect, [&](QRgb pixel) {
      return test::ColorDistance(pixel, colour.rgb()) <= tolerance;
    });
  };
  const QRect cards = area("SummaryCards");
  EXPECT_GT(cards.height(), 60);
  EXPECT_GT(count(cards, DiaryPalette::Card, 2), 5000);
  // The three trades add up to 50 - 20 + 80 = 110, a gain.
  EXPECT_GT(count(cards, DiaryPalette::Gain, 40), 20);  // "+$110.00"
  const QRect chart = area("CumulativeChart");
  EXPECT_GT(count(chart, DiaryPalette::Gain, 10), 200);
  const QRect calendar = area("CalendarGrid");
  // The shot holds only the finished colour, so the green of alpha 46 out of 255, about 18 %, is
  // mixed over the card colour here before comparing.
  const QColor tinted =
      QColor::fromRgb(test::Blend(qRgba(0x3f, 0xb9, 0x50, 46), DiaryPalette::Card.rgb()));
  EXPECT_GT(count(calendar, tinted, 6), 1000);
  EXPECT_GT(count(calendar, DiaryPalette::Loss, 40), 10);  // "-$20.00"
}

}  // namespace
}  // namespace vc::app
