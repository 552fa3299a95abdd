/*
 * Covers the icons drawn from path strings for dialog buttons and for menu entries. Button tests
 * follow an icon through text changes and read its rendered pixels to find the stroke colour; menu
 * tests look up a path by a fragment of the entry's text.
 */
#include <gtest/gtest.h>

#include <QPushButton>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/MenuIcons.h"
#include "WidgetTestHelpers.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;
using test::Near;
using test::StrongestPixel;

const QString kCheck = u"M3,8.5 L6.5,12 L13,4.5"_s;
const QString kCross = u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5"_s;

TEST(ButtonIconsTest, SetTextKeepsTheRegisteredIconUntilANewOneComes) {
  QPushButton button(u"Abrir"_s);
  EXPECT_EQ(ButtonIcons::WithIcon(&button, kCheck), &button);
  EXPECT_EQ(button.text(), u"Abrir");
  EXPECT_FALSE(button.icon().isNull());

  // Without a path argument, SetText falls back on the one registered by WithIcon; line by line,
  // the text changes and the icon stays.
  ButtonIcons::SetText(&button, u"Cerrar"_s);
  EXPECT_EQ(button.text(), u"Cerrar");
  EXPECT_EQ(ButtonIcons::IconOf(&button), kCheck);
  EXPECT_FALSE(button.icon().isNull());

  // A path passed here replaces the registered one, so IconOf reports the cross from now on.
  ButtonIcons::SetText(&button, u"Otra"_s, kCross);
  EXPECT_EQ(ButtonIcons::IconOf(&button), kCross);
}

TEST(ButtonIconsTest, WithoutARegisteredIconTheTextIsPlain) {
  QPushButton button;
  ButtonIcons::SetText(&button, u"Sólo texto"_s);
  EXPECT_TRUE(button.icon().isNull());
  EXPECT_FALSE(ButtonIcons::IconOf(&button));

  // An icon can be registered on a button with no text, and the text stays empty.
  QPushButton empty;
  ButtonIcons::WithIcon(&empty, kCheck);
  EXPECT_TRUE(empty.text().isEmpty());
  EXPECT_FALSE(empty.icon().isNull());
}

TEST(ButtonIconsTest, IconFollowsTheTextColourUnlessGivenOne) {
  QPushButton* primary = DialogKit::Action(u"Cargar"_s, kCheck, true, 112);
  // Polishing applies the style to a button that was never shown, before its icon is read.
  primary->ensurePolished();
  const QImage on_primary = primary->icon().pixmap(QSize(20, 16)).toImage();
  EXPECT_TRUE(Near(StrongestPixel(on_primary), Qt::white, 10));
  primary->setEnabled(false);
  // The disabled pixmap is fainter: even its strongest pixel stays below alpha 200 of 255.
  const QImage disabled = primary->icon().pixmap(QSize(20, 16), QIcon::Disabled).toImage();
  EXPECT_LT(StrongestPixel(disabled).alpha(), 200);
  // The button has no parent here, so the test deletes it.
  delete primary;

  QPushButton plain;
  ButtonIcons::Content(&plain, u"Rojo"_s, kCheck, QColor(Qt::red));
  EXPECT_TRUE(Near(StrongestPixel(plain.icon().pixmap(QSize(20, 16)).toImage()), Qt::red, 10));
}

TEST(MenuIconsTest, FirstKnownFragmentInTheTextWins) {
  // The check mark and the trailing space do not hinder the lookup, since the fragment may stand
  // anywhere in the text.
  const auto velas = MenuIcons::PathFor(u"\u2713 Estilo: velas "_s);
  ASSERT_TRUE(velas);
  EXPECT_TRUE(velas->startsWith(u"M5,2 V14 M3,5 H7"));
  EXPECT_EQ(MenuIcons::PathFor(u"Mostrar indicadores del gráfico"_s),
            u"M2.5,2.5 V13.5 H13.5 M4.5,10.5 L7.5,7 L9.5,9 L13,4.5");
  EXPECT_EQ(MenuIcons::PathFor(u"Números de contrato"_s),
            u"M6,2.5 L5,13.5 M11,2.5 L10,13.5 M3,6 H13.5 M2.5,10 H13");
  // The word before the fragment does not change the result: both texts give the same path.
  EXPECT_EQ(MenuIcons::PathFor(u"Exportar y Guardar"_s), MenuIcons::PathFor(u"Guardar"_s));
  EXPECT_FALSE(MenuIcons::PathFor(u"Salir"_s));
  EXPECT_FALSE(MenuIcons::PathFor(u"guardar"_s));  // case-sensitive
  // A text with no known fragment gives a null icon, matching the empty result of PathFor above.
  EXPECT_TRUE(MenuIcons::For(u"Salir"_s).isNull());
}

TEST(MenuIconsTest, IconIsStrokedInTheMenuColour) {
  const QIcon icon = MenuIcons::For(u"Preferencias"_s);
  ASSERT_FALSE(icon.isNull());
  EXPECT_TRUE(
      Near(StrongestPixel(icon.pixmap(QSize(16, 16)).toImage()), DialogKit::MenuIconStroke, 10));
}

}  // namespace
}  // namespace vc::app
