/*
 * Checks how a dialog presents one economic calendar event: title, accent colour, text lines,
 * subtitle and closing. Event builds the input with a fixed moment, and TextsOf turns the labels
 * into strings that can be compared in order. The first line holds the forecast and previous
 * figures and the second the explanation from MacroCalendar. A third line appears only when a
 * higher figure has a bullish or bearish reading.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QTimeZone>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/MacroEventDialog.h"
#include "core/market/MacroCalendar.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

// Time is in seconds since the epoch, so the milliseconds from Qt are divided by 1000.0. The zone
// is named explicitly, which makes the instant 13:30 UTC whatever zone the machine uses.
core::MacroEvent Event(std::string title, std::string impact, std::string forecast = "",
                       std::string previous = "") {
  // Friday 18 December 2026, 14:30 in Madrid (the tests' local zone).
  const double time = QDateTime(QDate(2026, 12, 18), QTime(14, 30), QTimeZone("Europe/Madrid"))
                          .toMSecsSinceEpoch() /
                      1000.0;
  return {.Title = std::move(title),
          .Currency = "USD",
          .Time = time,
          .Impact = std::move(impact),
          .Forecast = std::move(forecast),
          .Previous = std::move(previous)};
}

QStringList TextsOf(const QList<QLabel*>& labels) {
  QStringList texts;
  for (const QLabel* label : labels) texts.append(label->text());
  return texts;
}

TEST(MacroEventDialogTest, ADirectionalEventExplainsWhichWayAHigherFigureReads) {
  const core::MacroEvent event = Event("Unemployment Rate", "High", "4.1%", "4.2%");
  MacroEventDialog dialog(nullptr, event);
  EXPECT_EQ(dialog.windowTitle(), u"Unemployment Rate");
  EXPECT_EQ(dialog.width(), 600);
  EXPECT_EQ(dialog.Accent(), QColor(u"#f85149"_s));
  // The middle line is compared with what Explain returns, so rewording that explanation does not
  // break this test.
  EXPECT_EQ(TextsOf(dialog.Lines()),
            (QStringList{u"Previsión / anterior: 4.1% / 4.2%"_s,
                         QString::fromStdString(core::MacroCalendar::Explain(event).Text),
                         u"Una cifra mayor que la anterior se interpreta como bajista."_s}));
  EXPECT_TRUE(dialog.Lines()[2]->wordWrap());
  EXPECT_EQ(dialog.Lines()[2]->palette().color(QPalette::WindowText), DialogKit::SecondaryText);
  EXPECT_EQ(dialog.Lines()[0]->palette().color(QPalette::WindowText), DialogKit::PrimaryText);
  EXPECT_EQ(dialog.CloseButton()->text().trimmed(), u"Cerrar");

  // A higher unemployment rate reads as bearish and a higher employment change as bullish, so both
  // directions are covered. The missing previous figure becomes a dash after the slash.
  const core::MacroEvent payrolls = Event("Non-Farm Employment Change", "High", "180K", "");
  MacroEventDialog bullish(nullptr, payrolls);
  // The size is asserted first because reading index 2 of a shorter list would be out of range.
  ASSERT_EQ(bullish.Lines().size(), 3);
  EXPECT_EQ(bullish.Lines()[0]->text(), u"Previsión / anterior: 180K / —");
  EXPECT_EQ(bullish.Lines()[2]->text(),
            u"Una cifra mayor que la anterior se interpreta como alcista.");
}

TEST(MacroEventDialogTest, AnEventWithoutDirectionShowsTwoLinesAndHolidaysTheirAccent) {
  MacroEventDialog statement(nullptr, Event("FOMC Statement", "High"));
  EXPECT_EQ(TextsOf(statement.Lines()).size(), 2);
  // With both figures missing there is a single dash, not one on each side of a slash.
  EXPECT_EQ(statement.Lines()[0]->text(), u"Previsión / anterior: —");

  MacroEventDialog holiday(nullptr, Event("Bank Holiday", "Holiday"));
  EXPECT_EQ(holiday.Accent(), QColor(u"#58a6ff"_s));
  ASSERT_EQ(holiday.Lines().size(), 2);
  EXPECT_TRUE(holiday.Lines()[1]->text().startsWith(u"Festivo bancario"));
}

TEST(MacroEventDialogTest, TheSubtitleGivesTheLocalTimeInTheUsersLanguage) {
  // The guard has to stay alive while SubtitleOf runs, since the weekday is written in the user's
  // language.
  const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  const QString subtitle = MacroEventDialog::SubtitleOf(Event("CPI m/m", "Medium"));
  // Only the two ends are compared, which leaves the wording of the month and year between them
  // free.
  EXPECT_TRUE(subtitle.startsWith(u"USD · viernes 18 "_s)) << subtitle.toStdString();
  EXPECT_TRUE(subtitle.endsWith(u", 14:30 · impacto Medium"_s)) << subtitle.toStdString();
}

TEST(MacroEventDialogTest, EnterCloses) {
  QWidget owner;
  owner.resize(800, 600);
  owner.show();
  // QPointer turns null when its object is destroyed, which is how the end of the test can tell
  // that closing also deleted the dialog.
  QPointer<MacroEventDialog> dialog = MacroEventDialog::Open(&owner, Event("CPI m/m", "High"));
  ASSERT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(dialog->CloseButton()->isDefault());
  QTest::keyClick(dialog, Qt::Key_Return);
  EXPECT_FALSE(dialog->isVisible());
  // No event loop runs here, so the posted delete has to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull());
}

}  // namespace
}  // namespace vc::app
