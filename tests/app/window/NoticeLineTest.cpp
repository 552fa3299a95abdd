/*
 * Checks that a notice line empties itself after the given time, without an older notice's expiry
 * wiping out a newer one.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "VelmorinCharts.App/window/NoticeLine.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;

TEST(NoticeLineTest, ANoticeClearsItselfButNeverANewerOne) {
  NoticeLine line;
  line.Show(QStringLiteral("primero"), 1ms);
  line.Show(QStringLiteral("segundo"), 1h);
  line.Show(QStringLiteral("tercero"), 1ms);
  line.Show(QStringLiteral("tercero"), 1h);  // the same text again, for longer
  // By now the 1 ms periods have run out. The last two texts are equal, so comparing texts could
  // not tell the old expiry from the current notice.
  QTest::qWait(100);
  EXPECT_EQ(line.text(), QStringLiteral("tercero"));

  line.Show(QStringLiteral("último"), 1ms);
  EXPECT_TRUE(QTest::qWaitFor([&] { return line.text().isEmpty(); }, 30000));
}

}  // namespace
}  // namespace vc::app
