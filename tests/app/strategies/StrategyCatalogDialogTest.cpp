/*
 * Drives the strategy catalogue dialog with simulated clicks and key presses and checks the future
 * that ShowAsync returns. Each pass opens the dialog over the fixture's visible window, finds it
 * again as a child of that window, acts on it and expects the future to be finished straight away,
 * with no event loop run in between. The accent colours are checked separately, without opening a
 * dialog.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "VelmorinCharts.App/strategies/StrategyCatalogDialog.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

class StrategyCatalogDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    owner_.show();
  }

  StrategyCatalogDialog* Opened() {
    auto* dialog = owner_.findChild<StrategyCatalogDialog*>();
    EXPECT_NE(dialog, nullptr);
    return dialog;
  }

  QWidget owner_;
};

TEST_F(StrategyCatalogDialogTest, AddGivesTheCardsKey) {
  for (std::size_t card : {0u, 1u}) {
    // With a null receiver this carries out every pending deleteLater. A dialog from the previous
    // pass still waiting for deletion would remain a child of owner_, and findChild could return
    // it instead of the new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto chosen = StrategyCatalogDialog::ShowAsync(&owner_);
    StrategyCatalogDialog* dialog = Opened();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->windowTitle(), u"Estrategias"_s);
    EXPECT_EQ(dialog->width(), StrategyCatalogDialog::Width);
    ASSERT_EQ(dialog->Cards().size(), 2u);
    QTest::mouseClick(dialog->Cards()[card].Add, Qt::LeftButton);
    // Has to be an ASSERT, because result() blocks on a future that has not finished.
    ASSERT_TRUE(chosen.isFinished());
    EXPECT_EQ(chosen.result(), StrategyCatalog::All()[card].Key);
  }
}

TEST_F(StrategyCatalogDialogTest, CloseEnterAndEscapeGiveNothing) {
  for (int way = 0; way < 3; ++way) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto chosen = StrategyCatalogDialog::ShowAsync(&owner_);
    StrategyCatalogDialog* dialog = Opened();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->CloseButton()->isDefault());
    if (way == 0) QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
    if (way == 1) QTest::keyClick(dialog, Qt::Key_Return);
    if (way == 2) QTest::keyClick(dialog, Qt::Key_Escape);
    ASSERT_TRUE(chosen.isFinished()) << way;
    EXPECT_EQ(chosen.result(), std::nullopt) << way;
  }
}

TEST(StrategyCatalogDialogPartsTest, RangesAreTealAndEverythingElseViolet) {
  EXPECT_EQ(StrategyCatalogDialog::AccentOf("rangos"), QColor(u"#22b8a6"_s));
  EXPECT_EQ(StrategyCatalogDialog::AccentOf("strongob"), QColor(u"#8b7cf6"_s));
  // "otra" is no catalogue key, so this covers the fallback colour.
  EXPECT_EQ(StrategyCatalogDialog::AccentOf("otra"), QColor(u"#8b7cf6"_s));
}

}  // namespace
}  // namespace vc::app
