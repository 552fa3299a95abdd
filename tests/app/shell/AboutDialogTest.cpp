/*
 * Checks the about dialog through its widgets: the texts it shows, the format of the build date,
 * the link click and the ways to close it. The expected version and address come from the core
 * functions, so a new release needs no edit here. The link test swaps in a launcher that records
 * the URL, so the click can be checked without a browser.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "VelmorinCharts.App/shell/AboutDialog.h"
#include "core/app/AppVersion.h"
#include "core/app/ProductWeb.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

TEST(AboutDialogTest, ShowsTheVersionTheDateAndTheAddressWithoutScheme) {
  AboutDialog dialog;
  EXPECT_EQ(dialog.windowTitle(), u"Acerca de VelmorinCharts");
  EXPECT_EQ(dialog.width(), 560);
  EXPECT_EQ(dialog.findChild<QLabel*>(u"VersionValue"_s)->text(),
            QString::fromStdString(core::AppVersion::Current()));
  EXPECT_EQ(dialog.findChild<QLabel*>(u"BuildDateValue"_s)->text(),
            AboutDialog::BuildDateText(core::AppVersion::BuildDate()));
  EXPECT_EQ(dialog.Link()->text(),
            QString::fromStdString(core::ProductWeb::WithoutScheme(core::ProductWeb::Address())));
  // The check above expects whatever WithoutScheme returns, so this one proves on its own that no
  // scheme is left.
  EXPECT_FALSE(dialog.Link()->text().contains(u"://"_s));
  EXPECT_TRUE(dialog.Link()->font().underline());
  EXPECT_EQ(dialog.Link()->toolTip(), u"Abrir en el navegador");
  EXPECT_EQ(dialog.CloseButton()->text(), u"Cerrar");
  EXPECT_TRUE(dialog.CloseButton()->isDefault());
}

TEST(AboutDialogTest, TheBuildDateReadsDayMonthYearOrADash) {
  // Day 2 of month 11 must read 02/11, which pins both the zero padding and the day-first order.
  EXPECT_EQ(AboutDialog::BuildDateText(QDate(2026, 11, 2)), u"02/11/2026");
  EXPECT_EQ(AboutDialog::BuildDateText(std::nullopt), u"—");
}

TEST(AboutDialogTest, TheLinkOpensTheFullAddressThroughTheLauncher) {
  AboutDialog dialog;
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  QList<QUrl> opened;
  dialog.SetLauncher([&](const QUrl& url) { opened.append(url); });
  QTest::mouseClick(dialog.Link(), Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  // The label leaves the scheme out, but the launcher must get the address with it.
  EXPECT_EQ(opened[0].toString().toStdString(), core::ProductWeb::Address());

  dialog.SetLauncher(nullptr);
  QTest::mouseClick(dialog.Link(), Qt::LeftButton);  // nothing happens, nothing breaks
  EXPECT_EQ(opened.size(), 1);
}

TEST(AboutDialogTest, EnterEscapeAndTheButtonAllClose) {
  for (int way = 0; way < 3; ++way) {
    AboutDialog dialog;
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    if (way == 0) QTest::keyClick(&dialog, Qt::Key_Return);
    if (way == 1) QTest::keyClick(&dialog, Qt::Key_Escape);
    if (way == 2) QTest::mouseClick(dialog.CloseButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible()) << way;
  }
}

}  // namespace
}  // namespace vc::app
