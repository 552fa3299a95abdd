/*
 * Writes small comparison logs as CSV and checks what GammaComparisonWindow makes of them: the
 * download count, the summary per level, the latest download per underlying and the filters. The
 * window reads the file through a GammaComparisonLog when it is shown, refreshed or filtered, so a
 * test writes its rows first and then triggers one of these. Texts are read back from the widgets
 * by object name. Spanish number formats and the UTC zone are fixed by guards, the clock can be
 * replaced, and opened URLs are recorded instead of launched.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <string>
#include <vector>

#include "VelmorinCharts.App/options/GammaComparisonWindow.h"
#include "core/util/AtomicFile.h"
#include "support/HeroSubtitleCheck.h"
#include "support/LocaleGuard.h"
#include "support/TimeZoneGuard.h"

namespace vc::app {
namespace {

using Rows = std::vector<std::vector<std::string>>;

const std::string kHeader = "snapshot_utc,symbol,expiry,level,own,ruvuro,tolerance\r\n";
const std::string kNdxRow = "2026-11-02T15:00:00,NDX,2026-11-20,Pivote (HVL),21000,21010,25\r\n";
// Three SPX downloads, told apart by their time. The Abs Gamma rows have an empty own value, so
// they can be shown but not compared.
const std::string kSpxRows =
    "2026-11-01T10:00:00,SPX,2026-11-20,Pivote (HVL),6800,6803,5\r\n"
    "2026-11-02T14:30:00,SPX,2026-11-20,Muro de calls (C1),6800,6805,5\r\n"
    "2026-11-02T14:30:00,SPX,2026-11-20,Pivote (HVL),6795.5,6790,5\r\n"
    "2026-11-02T14:30:00,SPX,2026-11-20,Muro de puts (P1),6700,6702.5,5\r\n"
    "2026-11-02T14:30:00,SPX,2026-11-20,Abs Gamma (Ab1),,6750,5\r\n"
    "2026-11-02T15:30:00,SPX,2026-11-20,Pivote (HVL),6790,6791,5\r\n"
    "2026-11-02T15:30:00,SPX,2026-11-20,Muro de calls (C1),6800,6800,5\r\n"
    "2026-11-02T15:30:00,SPX,2026-11-20,Abs Gamma (Ab1),,6750,5\r\n";

// The texts of a table of the window, row by row.
Rows TableOf(const QWidget& window, const char* name) {
  // A table that the window has not built gives empty rows, so a comparison fails instead of
  // crashing.
  const auto* table = window.findChild<QWidget*>(QString::fromLatin1(name));
  if (!table) return {};
  const auto* grid = static_cast<QGridLayout*>(table->layout());
  Rows rows(static_cast<size_t>(grid->rowCount()));
  for (int row = 0; row < grid->rowCount(); ++row) {
    for (int column = 0; column < grid->columnCount(); ++column) {
      // Empty grid cells are skipped, which would shift later texts to the left. Each occupied
      // cell must hold a QLabel, as the cast does not check.
      if (const QLayoutItem* item = grid->itemAtPosition(row, column)) {
        rows[row].push_back(static_cast<QLabel*>(item->widget())->text().toStdString());
      }
    }
  }
  return rows;
}

// Spanish formatting puts a no-break space before the percent sign; an ordinary space would not
// compare equal.
std::string Percent(const char* number) { return std::string(number) + "\u00A0%"; }

class GammaComparisonWindowTest : public ::testing::Test {
 protected:
  GammaComparisonWindowTest() {
    QDir().mkpath(dir_.path());
    window_.SetLauncher([this](const QUrl& url) { launched_.push_back(url); });
  }

  void Write(const std::string& rows) { core::WriteFileAtomically(path_, kHeader + rows); }
  std::string Status() const {
    return window_.findChild<QLabel*>("StatusText")->text().toStdString();
  }
  QComboBox* Box(const char* name) const { return window_.findChild<QComboBox*>(name); }
  void Click(const char* name) { window_.findChild<QPushButton*>(name)->click(); }

  // Members are built in the order declared, so locale, time zone and file path are in place
  // before the window is constructed.
  test::LocaleGuard spanish_{QLocale(QLocale::Spanish, QLocale::Spain)};
  test::TimeZoneGuard zone_{"UTC"};
  QTemporaryDir dir_;
  const std::string path_ = dir_.filePath("gamma-comparison.csv").toStdString();
  GammaComparisonWindow window_{std::make_shared<const core::GammaComparisonLog>(path_)};
  std::vector<QUrl> launched_;
};

TEST_F(GammaComparisonWindowTest, SummaryAndLatestDownloadOfEachUnderlying) {
  Write(kSpxRows + kNdxRow);
  window_.show();
  // A download is one underlying at one time, however many levels it has: three for SPX and one
  // for NDX.
  EXPECT_EQ(Status(), "4 descargas de Ruvuro registradas");
  // Pivote (HVL) has the differences 3, 5.5, 1 and 10: mean 19.5 / 4 = 4.875, shown as 4,88, and
  // median (3 + 5.5) / 2 = 4.25. Only 5.5 exceeds its row's tolerance of 5, while 10 is within
  // NDX's 25, hence 75 % near. For the calls a difference of exactly 5 still counts as near, so
  // the limit is inclusive. Abs Gamma has no pair to compare and gets no row.
  EXPECT_EQ(TableOf(window_, "SummaryTable"),
            (Rows{{"Nivel", "Muestras", "Idénticos", "Cerca", "Dif. media", "Dif. mediana",
                   "Dif. máxima"},
                  {"Muro de calls (C1)", "2", Percent("50"), Percent("100"), "2,5", "2,5", "5"},
                  {"Pivote (HVL)", "4", Percent("0"), Percent("75"), "4,88", "4,25", "10"},
                  {"Muro de puts (P1)", "1", Percent("0"), Percent("100"), "2,5", "2,5", "2,5"}}));
  // Each underlying shows its own newest download, so NDX keeps 15:00 beside SPX's 15:30. The
  // difference is the ruvuro column minus the own one, 21010 - 21000 = +10, and a missing own
  // value leaves dashes.
  EXPECT_EQ(TableOf(window_, "LatestTable"),
            (Rows{{"Activo", "Nivel", "Propio", "Ruvuro", "Diferencia"},
                  {"NDX · 02/11 15:00", "Pivote (HVL)", "21000", "21010", "+10"},
                  {"SPX · 02/11 15:30", "Abs Gamma (Ab1)", "–", "6750", "–"},
                  {"SPX · 02/11 15:30", "Muro de calls (C1)", "6800", "6800", "0"},
                  {"SPX · 02/11 15:30", "Pivote (HVL)", "6790", "6791", "+1"}}));
}

TEST_F(GammaComparisonWindowTest, TheHeaderSubtitleShowsWholeInsideTheHeader) {
  Write(kSpxRows);
  window_.show();
  // The check depends on laid-out sizes, so it waits until the window is really on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
  test::ExpectHeroSubtitleWhole(window_);
}

TEST_F(GammaComparisonWindowTest, TheChosenUnderlyingStaysWhileItHasRows) {
  Write(kSpxRows + kNdxRow);
  window_.show();
  EXPECT_EQ(Box("UnderlyingBox")->count(), 3);  // Todos, NDX, SPX
  Box("UnderlyingBox")->setCurrentText("NDX");
  EXPECT_EQ(Status(), "1 descargas de Ruvuro registradas");
  Click("RefreshButton");
  EXPECT_EQ(Box("UnderlyingBox")->currentText(), "NDX");
  // The heading row plus the only level that NDX has.
  EXPECT_EQ(TableOf(window_, "SummaryTable").size(), 2u);

  // NDX has vanished from the file, so the filter must fall back to all underlyings instead of
  // keeping a choice with no rows.
  Write(kSpxRows);
  Click("RefreshButton");
  EXPECT_EQ(Box("UnderlyingBox")->currentText(), "Todos");
  EXPECT_EQ(Box("UnderlyingBox")->count(), 2);
  EXPECT_EQ(Status(), "3 descargas de Ruvuro registradas");
}

TEST_F(GammaComparisonWindowTest, TodayStartsAtMidnightUtcWhateverTheLocalTime) {
  // In Tokyo the day began at 15:00 UTC on 2 November. Counting from there would include the 23:50
  // row and give 2 for today instead of 1.
  const test::TimeZoneGuard tokyo("Asia/Tokyo");
  Write(
      "2026-10-27T23:59:00,SPX,2026-11-20,Pivote (HVL),1,2,5\r\n"
      "2026-11-02T23:50:00,SPX,2026-11-20,Pivote (HVL),1,2,5\r\n"
      "2026-11-03T00:01:00,SPX,2026-11-20,Pivote (HVL),1,2,5\r\n");
  window_.SetClock([] { return 1'793'664'300.0; });  // 2026-11-03T00:05:00Z, 09:05 in Tokyo
  window_.show();
  EXPECT_EQ(Status(), "3 descargas de Ruvuro registradas");
  Box("PeriodBox")->setCurrentText("Hoy");
  EXPECT_EQ(Status(), "1 descargas de Ruvuro registradas");
  // Seven days means today and the six before it, from 28 October 00:00 UTC. The row of 27 October
  // 23:59 misses that by a minute, though it is less than 7 × 24 hours old.
  Box("PeriodBox")->setCurrentText("Últimos 7 días");
  EXPECT_EQ(Status(), "2 descargas de Ruvuro registradas");
}

TEST_F(GammaComparisonWindowTest, AMissingFileShowsTheEmptyText) {
  window_.show();
  EXPECT_EQ(Status(), "0 descargas de Ruvuro registradas");
  EXPECT_EQ(window_.findChild<QWidget*>("SummarySection"), nullptr);
  bool empty_text = false;
  for (const QLabel* label : window_.findChild<QWidget*>("ContentStack")->findChildren<QLabel*>()) {
    empty_text |= label->text().startsWith("Todavía no hay datos para este filtro.");
  }
  EXPECT_TRUE(empty_text);

  Click("OpenCsvButton");  // nothing to open yet
  EXPECT_TRUE(launched_.empty());
  Write(kNdxRow);
  // No refresh comes between writing and clicking, so the button must look for the file at the
  // moment of the click.
  Click("OpenCsvButton");
  Click("OpenFolderButton");
  EXPECT_EQ(launched_, (std::vector<QUrl>{QUrl::fromLocalFile(QString::fromStdString(path_)),
                                          QUrl::fromLocalFile(dir_.path())}));
}

TEST_F(GammaComparisonWindowTest, PercentAndPointsTexts) {
  EXPECT_EQ(GammaComparisonWindow::Percent(3, 4).toStdString(), Percent("75"));
  EXPECT_EQ(GammaComparisonWindow::Percent(2, 3).toStdString(), Percent("67"));
  // With no samples there is no share to compute, so a dash replaces a division by zero.
  EXPECT_EQ(GammaComparisonWindow::Percent(0, 0).toStdString(), "–");
  // Two decimals at most, with the half rounded away from zero. The flag asks for a sign, which
  // zero does not get.
  EXPECT_EQ(GammaComparisonWindow::Points(-2.345, true).toStdString(), "-2,35");
  EXPECT_EQ(GammaComparisonWindow::Points(0.0, true).toStdString(), "0");
  EXPECT_EQ(GammaComparisonWindow::Points(std::nullopt, false).toStdString(), "–");
  // The formats follow the default locale at the time of each call. Thousands stay ungrouped, so
  // 1234.5 has no comma even in English.
  const test::LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(GammaComparisonWindow::Percent(3, 4).toStdString(), "75%");
  EXPECT_EQ(GammaComparisonWindow::Points(1234.5, false).toStdString(), "1234.5");
}

}  // namespace
}  // namespace vc::app
