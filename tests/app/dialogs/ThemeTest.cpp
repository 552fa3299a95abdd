#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <initializer_list>

#include "VelmorinCharts.App/Styles/Theme.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

TEST(ThemeTest, StyleSheetAndIconComeFromTheCompiledResources) {
  const QString sheet = Theme::StyleSheet();
  EXPECT_TRUE(sheet.contains(u"QPushButton"));
  EXPECT_EQ(qApp->styleSheet(), sheet);  // applied by the test's main
  const QIcon icon = Theme::AppIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_FALSE(icon.pixmap(QSize(32, 32)).isNull());
  EXPECT_FALSE(QIcon(u":/Assets/check.svg"_s).pixmap(QSize(16, 16)).isNull());
}

TEST(ThemeTest, ButtonsTakeTheDarkLook) {
  QPushButton button(u"Aceptar"_s);
  button.ensurePolished();
  EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(QRgb{0xe8ecf1}));
}

TEST(ThemeTest, StandardControlsTakeTheProgramsColours) {
  QPushButton button(u"Aceptar"_s);
  QComboBox combo;
  QLineEdit text;
  QSpinBox number;
  for (QWidget* widget : std::initializer_list<QWidget*>{&button, &combo, &text, &number}) {
    widget->ensurePolished();
  }
  EXPECT_EQ(button.palette().color(QPalette::Button), QColor(QRgb{0x21262d}));
  EXPECT_EQ(combo.palette().color(QPalette::Button), QColor(QRgb{0x21262d}));
  EXPECT_EQ(text.palette().color(QPalette::Base), QColor(QRgb{0x222933}));
  EXPECT_EQ(number.palette().color(QPalette::Base), QColor(QRgb{0x222933}));
  EXPECT_GE(text.sizeHint().height(), 34);
}

}  // namespace
}  // namespace vc::app
