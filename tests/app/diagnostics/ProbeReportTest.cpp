/*
 * Exercises a report that collects timestamped lines from several threads and then writes them to
 * disk in one go. The time format is checked by itself under two locales, and the file is checked
 * byte by byte for its mark, line endings and line shape.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <thread>
#include <vector>

#include "VelmorinCharts.App/diagnostics/ProbeReport.h"
#include "support/LocaleGuard.h"

namespace vc::app {
namespace {

TEST(ProbeReportTest, TimesUseTheLocalesTimeSeparator) {
  const QTime time(8, 5, 3, 42);
  {
    const test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
    EXPECT_EQ(ProbeReport::TimeText(time, true), "08:05:03.042");
    EXPECT_EQ(ProbeReport::TimeText(time, false), "08:05:03");
  }
  const test::LocaleGuard finnish(QLocale(QLocale::Finnish, QLocale::Finland));
  // Only the separator between hours, minutes and seconds changes with the locale; the
  // milliseconds follow a point in both.
  EXPECT_EQ(ProbeReport::TimeText(time, true), "08.05.03.042");
}

TEST(ProbeReportTest, TheFileIsUtf8WithAByteOrderMarkAndWholeCrLfLines) {
  QTemporaryDir dir;
  const std::string path = QDir(dir.path()).filePath("informe.txt").toStdString();
  // An empty file already sits at the path, so Write has to replace it rather than create it.
  ASSERT_TRUE(QFile(QString::fromStdString(path)).open(QIODevice::WriteOnly));  // replaced

  ProbeReport report;
  std::vector<std::jthread> writers;
  for (int writer = 0; writer < 4; ++writer) {
    writers.emplace_back([&report, writer] {
      for (int i = 0; i < 50; ++i) report.Line("línea " + std::to_string(writer));
    });
  }
  // Destroying a jthread joins it, so all 4 * 50 = 200 lines are in before Write runs.
  writers.clear();
  report.Write(path);

  QFile file(QString::fromStdString(path));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  ASSERT_TRUE(bytes.endsWith("\r\n"));
  // mid(3) skips the three bytes of the mark, and SkipEmptyParts drops the empty piece after the
  // last line end, which would otherwise make 201.
  const QStringList lines =
      QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  ASSERT_EQ(lines.size(), 200);
  const QRegularExpression shape(QString::fromUtf8("^\\d\\d:\\d\\d:\\d\\d\\.\\d{3}  línea [0-3]$"));
  for (const QString& line : lines) {
    EXPECT_TRUE(shape.match(line).hasMatch()) << line.toStdString();
  }
  EXPECT_EQ(report.Messages().size(), 200u);
  // Hidden files are listed too, so a temporary file left beside the report would fail here.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"informe.txt"});
}

}  // namespace
}  // namespace vc::app
