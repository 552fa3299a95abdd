/*
 * Checks the look the running application ends up with: the style sheet and icons load from the
 * compiled resources, and widgets come out with the expected colours. The widget tests set no
 * style themselves but rely on the sheet already being on qApp before they run. Style sheet
 * colours reach a widget's palette when it is polished, so each test calls ensurePolished before
 * it reads one.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <initializer_list>

#include "VelmorinCharts.App/Styles/Theme.h"
#include "core/util/AppLog.h"
#include "support/LogFileReader.h"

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

TEST(ThemeTest, AnIconThatCannotBeReadIsLoggedAndLeftOut) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Configured before any icon is loaded, so that the failing load below is written to this
  // folder.
  core::AppLog::Configure(folder.path().toStdString());
  EXPECT_TRUE(Theme::LoadIcon(QString::fromLatin1(Theme::IconPath)).has_value());
  EXPECT_FALSE(Theme::LoadIcon(u":/Assets/no-existe.png"_s).has_value());
  // The path is asked for while the log is still configured, and the file is read after Shutdown.
  const std::string log = core::AppLog::CurrentFile();
  core::AppLog::Shutdown();
  const std::vector<std::string> lines = test::ReadLogLines(log);
  const std::string message =
      "] No se pudo cargar el icono de la aplicacion: :/Assets/no-existe.png";
  ASSERT_EQ(test::CountLinesWith(lines, message), 1);
  for (const std::string& line : lines) {
    // The message also carries the closing bracket that comes before the text, so a match is a
    // whole log entry and its level can be checked.
    if (line.find(message) != std::string::npos) {
      EXPECT_NE(line.find(" INFO     ["), std::string::npos);
    }
  }
}

TEST(ThemeTest, ButtonsTakeTheDarkLook) {
  QPushButton button(u"Aceptar"_s);
  button.ensurePolished();
  EXPECT_EQ(button.palette().color(QPalette::ButtonText), QColor(QRgb{0xe8ecf1}));
}

TEST(ThemeTest, TextWithoutAColourOfItsOwnTakesTheWindowsTextColour) {
  QWidget window;
  // The label belongs to the window, which deletes it.
  auto* label = new QLabel(u"Sin color propio"_s, &window);
  label->ensurePolished();
  EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(QRgb{0xc9d1d9}));
  EXPECT_EQ(qApp->palette().color(QPalette::WindowText), QColor(QRgb{0xc9d1d9}));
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
  // A lower bound, because the exact height also depends on the font.
  EXPECT_GE(text.sizeHint().height(), 34);
}

}  // namespace
}  // namespace vc::app
