/*
 * Checks the shared pieces from which dialogs are built: colour mixing and parsing, the height
 * limit, icons, column grids, headers, cards, switch rows and the frame that joins header,
 * scrolling body and footer. Plain functions are compared by value, while widgets are measured and
 * searched by object name, so these tests depend on those names. The pieces come back without a
 * parent, and a test keeps them in a unique_ptr, adds them to a layout or deletes them. Tests that
 * measure positions first wait for the window to be exposed, because the layout must have run.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <optional>
#include <stdexcept>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/dialogs/PathIcon.h"
#include "VelmorinCharts.App/dialogs/ToggleRow.h"
#include "WidgetTestHelpers.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;
using test::Near;

TEST(DialogKitTest, MixTruncatesAndIsAlwaysOpaque) {
  // Each channel is base + (top - base) * share, cut to a whole number: 255 * 0.28 = 71.4 gives
  // 71.
  EXPECT_EQ(DialogKit::Mix(Qt::white, Qt::black, 0.28), QColor(71, 71, 71));
  // The alpha of both inputs is ignored: 10 and 0 still give 255.
  EXPECT_EQ(DialogKit::Mix(QColor(255, 255, 255, 10), QColor(0, 0, 0, 0), 0.5).alpha(), 255);
  // The shares 1 and 0 are the two ends of the scale and give back one input unchanged.
  EXPECT_EQ(DialogKit::Mix(DialogKit::AccentRed, DialogKit::WindowBackground, 1),
            DialogKit::AccentRed);
  EXPECT_EQ(DialogKit::Mix(DialogKit::AccentRed, DialogKit::WindowBackground, 0),
            DialogKit::WindowBackground);
  // Toward zero for a falling channel too: 28 + (20 - 28) * 0.5 = 24, 100 + (1 - 100) * .3 = 70.3.
  EXPECT_EQ(DialogKit::Mix(QColor(20, 1, 0), QColor(28, 100, 0), 0.5).red(), 24);
  EXPECT_EQ(DialogKit::Mix(QColor(20, 1, 0), QColor(28, 100, 0), 0.3).green(), 70);
}

TEST(DialogKitTest, ColourTexts) {
  EXPECT_EQ(DialogKit::Color(u"#14171c"), QColor(0x14, 0x17, 0x1c));
  // With eight digits the alpha comes first, while the QColor constructor takes it last, so 80
  // moves from the front of the text to the fourth argument.
  EXPECT_EQ(DialogKit::Color(u"#8014171C"), QColor(0x14, 0x17, 0x1c, 0x80));
  EXPECT_EQ(DialogKit::Color(u"white"), QColor(Qt::white));
  const QBrush brush = DialogKit::Brush(u"#2f81f7");
  EXPECT_EQ(brush.style(), Qt::SolidPattern);
  EXPECT_EQ(brush.color(), DialogKit::AccentBlue);
  // One digit short, the three-digit form, no hash, a digit that is not hexadecimal, an unknown
  // name and an empty text. QColor itself would parse the three-digit form, but here it throws
  // like the others.
  for (const char16_t* bad : {u"#12345", u"#abc", u"14171c", u"#14171g", u"nonsense", u""}) {
    EXPECT_THROW(DialogKit::Brush(bad), std::invalid_argument);
  }
}

TEST(DialogKitTest, MaxDialogHeightIsNeverBelow900) {
  struct Case {
    // Empty stands for an unknown working height, in which case the limit is the floor of 900.
    std::optional<double> working;
    double scaling;
    double expected;
  };
  // A larger scaling lowers the limit: a height of 2160 allows 2012 at scale 1 but 986 at scale 2.
  // Small heights such as 768 are raised to 900, even though that is more than the height given.
  for (const Case& c : {Case{768, 1, 900}, Case{1440, 1.5, 900}, Case{2160, 1, 2012},
                        Case{std::nullopt, 1, 900}, Case{2160, 2, 986}}) {
    EXPECT_DOUBLE_EQ(DialogKit::MaxDialogHeightFor(c.working, c.scaling),
                     std::max(900.0, c.expected));
  }
  EXPECT_GE(DialogKit::MaxDialogHeight(), 900);
}

TEST(DialogKitTest, IconScalesTheWholeBox) {
  std::unique_ptr<QWidget> bare(DialogKit::Icon(u"M3,8 H13"_s, QBrush(Qt::red), 16, 2));
  EXPECT_EQ(bare->size(), QSize(16, 16));
  // At size 32 each unit of the 16-unit box takes 2 pixels, so the line from x = 3 to 13 at y = 8
  // runs from 6 to 26 around y = 16. Its stroke of 2 becomes 4 and covers y from 14 to 18.
  std::unique_ptr<QWidget> big(DialogKit::Icon(u"M3,8 H13"_s, QBrush(Qt::red), 32, 2));
  EXPECT_EQ(big->size(), QSize(32, 32));
  QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // DrawChildren alone leaves out the window background, so pixels that the icon does not paint
  // keep alpha 0 and can be told from the stroke.
  big->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_TRUE(Near(image.pixelColor(16, 16), Qt::red));
  EXPECT_TRUE(Near(image.pixelColor(16, 14), Qt::red));  // the stroke scaled to 4 pixels
  EXPECT_EQ(image.pixelColor(3, 16).alpha(), 0);         // x = 1.5 in the box: outside
  EXPECT_EQ(image.pixelColor(16, 10).alpha(), 0);
}

TEST(DialogKitTest, ColumnsFillRowByRow) {
  // A cell is {row, column}: the index divided by 2 and its remainder, so item 4 lands in row 2,
  // column 0.
  EXPECT_EQ(DialogKit::ColumnsCell(0), (DialogKit::Cell{0, 0}));
  EXPECT_EQ(DialogKit::ColumnsCell(1), (DialogKit::Cell{0, 1}));
  EXPECT_EQ(DialogKit::ColumnsCell(4), (DialogKit::Cell{2, 0}));
  // Rows are rounded up: three items need (3 + 1) / 2 = 2 rows.
  EXPECT_EQ(DialogKit::ColumnsRows(3), 2);
  EXPECT_EQ(DialogKit::ColumnsRows(4), 2);

  // Held in a variable only to check its cell. The returned widget becomes the parent of all three
  // labels and deletes them.
  auto* third = new QLabel(QStringLiteral("c"));
  std::unique_ptr<QWidget> columns(DialogKit::Columns(
      {new QLabel(QStringLiteral("a")), new QLabel(QStringLiteral("b")), third}));
  auto* grid = qobject_cast<QGridLayout*>(columns->layout());
  ASSERT_NE(grid, nullptr);
  EXPECT_EQ(grid->rowCount(), 2);
  EXPECT_EQ(grid->itemAtPosition(1, 0)->widget(), third);
  // An odd number of items leaves the last cell empty instead of stretching the last item over it.
  EXPECT_EQ(grid->itemAtPosition(1, 1), nullptr);
  EXPECT_EQ(grid->horizontalSpacing(), 18);
  EXPECT_EQ(grid->verticalSpacing(), 12);
}

TEST(DialogKitTest, AShortSubtitleStaysOnOneLine) {
  // Subtitles of the program's dialogs, shorter than the hero's cap.
  for (const QString& text :
       {u"Pulsa el campo y teclea la combinación que quieras"_s,
        u"Operativa, gráfico, avisos, actualizaciones y sonidos"_s,
        u"Cuántos días de velas se cargan en este gráfico, de 1 a 3650."_s}) {
    QWidget* hero = DialogKit::Hero(u"M3,8 H13"_s, u"Título"_s, text, DialogKit::AccentBlue);
    auto* subtitle = hero->findChild<QLabel*>(u"HeroSubtitle"_s);
    // A wrapping label can ask for a narrow shape with more lines than it needs. Equal heights
    // show that its own wish takes no more lines than a width of 470 does.
    EXPECT_EQ(subtitle->sizeHint().height(), subtitle->heightForWidth(470)) << text.toStdString();
    // The header has no parent here, so nothing else would free it.
    delete hero;
  }
}

TEST(DialogKitTest, HeroWithoutSubtitleCentresTheTitleBesideTheTile) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  layout->setContentsMargins(0, 0, 0, 0);
  QWidget* bare = DialogKit::Hero(u"M3,8 H13"_s, u"Título"_s, QString(), DialogKit::AccentTeal);
  QWidget* full =
      DialogKit::Hero(u"M3,8 H13"_s, u"Título"_s, u"Texto de ayuda"_s, DialogKit::AccentTeal);
  layout->addWidget(bare);
  layout->addWidget(full);
  window.resize(520, 200);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

  auto* subtitle = bare->findChild<QLabel*>(u"HeroSubtitle"_s);
  // isHidden reports a hide on the label itself, whereas isVisible would also depend on its
  // parents being shown.
  EXPECT_TRUE(subtitle->isHidden());
  EXPECT_FALSE(full->findChild<QLabel*>(u"HeroSubtitle"_s)->isHidden());
  auto* title = bare->findChild<QLabel*>(u"HeroTitle"_s);
  auto* tile = bare->findChild<KitPanel*>(u"HeroTile"_s);
  EXPECT_EQ(tile->size(), QSize(34, 34));
  // Both centres are mapped to the header so that they share one origin. One pixel of slack covers
  // integer centres: a 34-pixel tile gives 16, not 16.5.
  const int title_centre = title->mapTo(bare, title->rect().center()).y();
  const int tile_centre = tile->mapTo(bare, tile->rect().center()).y();
  EXPECT_LE(std::abs(title_centre - tile_centre), 1);
  EXPECT_EQ(tile->Background().color(),
            DialogKit::Mix(DialogKit::AccentTeal, DialogKit::WindowBackground, 0.28));

  // The decorative chart sits top right, behind the text, and lets clicks through.
  auto* chart = bare->findChild<PathIcon*>(u"HeroChart"_s);
  EXPECT_EQ(chart->size(), QSize(130, 50));
  EXPECT_TRUE(chart->testAttribute(Qt::WA_TransparentForMouseEvents));
  EXPECT_EQ(chart->geometry().right(), bare->contentsRect().right());
  // Siblings are painted in child order, so the lower index puts the chart beneath the title.
  EXPECT_EQ(bare->children().indexOf(chart) < bare->children().indexOf(title), true);
}

TEST(DialogKitTest, SectionShowsItsTitleInCapitals) {
  std::unique_ptr<QWidget> section(DialogKit::Section(u"M3,8 H13"_s, u"Histórico"_s,
                                                      DialogKit::AccentBlue, {new QLabel(u"x"_s)}));
  // The accented letter has to be raised too, so an ASCII-only conversion would not be enough.
  EXPECT_EQ(section->findChild<QLabel*>(u"SectionTitle"_s)->text(), u"HISTÓRICO");
  auto* card = qobject_cast<KitPanel*>(section.get());
  ASSERT_NE(card, nullptr);
  EXPECT_EQ(card->Background().color(), DialogKit::SectionBackground);
  EXPECT_EQ(card->CornerRadius(), 8);
  EXPECT_EQ(card->Padding(), QMargins(16, 14, 16, 14));
}

TEST(DialogKitTest, ToggleRowFlipsOncePerClickWherever) {
  auto* toggle = DialogKit::Switch();
  std::unique_ptr<QWidget> row(DialogKit::Toggle(u"M3,8 H13"_s, u"Sonido"_s, u"Suena al llenar"_s,
                                                 toggle, DialogKit::AccentGreen));
  row->resize(400, 60);
  row->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(row.get()));

  // The clicks hit the title, the switch and the bare edge of the row, giving on, off, on. The
  // switch is the delicate one: it flips itself, and a second flip by the row would leave it
  // unchanged.
  QTest::mouseClick(row->findChild<QLabel*>(u"ToggleTitle"_s), Qt::LeftButton);
  EXPECT_TRUE(toggle->isChecked());
  QTest::mouseClick(toggle, Qt::LeftButton);
  EXPECT_FALSE(toggle->isChecked());
  QTest::mouseClick(row.get(), Qt::LeftButton, {}, QPoint(2, 2));
  EXPECT_TRUE(toggle->isChecked());
  // The row has to respect a disabled switch; otherwise a click on the hint would turn it off.
  toggle->setEnabled(false);
  QTest::mouseClick(row->findChild<QLabel*>(u"ToggleHint"_s), Qt::LeftButton);
  EXPECT_TRUE(toggle->isChecked());
}

TEST(DialogKitTest, ToggleRowTurnsAPartlyCheckedBoxOn) {
  // A flip never ends in the partly checked state, although the own click of a tristate QCheckBox
  // goes there from unchecked.
  EXPECT_EQ(ToggleRow::Flipped(Qt::Checked), Qt::Unchecked);
  EXPECT_EQ(ToggleRow::Flipped(Qt::Unchecked), Qt::Checked);
  EXPECT_EQ(ToggleRow::Flipped(Qt::PartiallyChecked), Qt::Checked);

  auto* box = new QCheckBox;
  box->setTristate(true);
  box->setCheckState(Qt::PartiallyChecked);
  std::unique_ptr<QWidget> row(
      DialogKit::Toggle(u"M3,8 H13"_s, u"Todos"_s, QString(), box, DialogKit::AccentGreen));
  row->resize(400, 60);
  row->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(row.get()));
  QTest::mouseClick(row->findChild<QLabel*>(u"ToggleTitle"_s), Qt::LeftButton);
  EXPECT_EQ(box->checkState(), Qt::Checked);
}

TEST(DialogKitTest, FrameKeepsHeroAndFooterAndScrollsOnlyTheBody) {
  QDialog dialog;
  auto* tall = new QWidget;
  // Tall enough to push the whole dialog past the height limit, so the dialog has to stop there
  // and the body has to scroll.
  tall->setMinimumHeight(3000);
  auto* left = new QLabel(u"Pie"_s);
  auto* first = DialogKit::Action(u"Uno"_s, u"M3,8 H13"_s, false, 112);
  auto* second = DialogKit::Action(u"Dos"_s, u"M3,8 H13"_s, true, 130);
  DialogKit::Frame(&dialog, u"M3,8 H13"_s, u"Marco"_s, u"Sub"_s, DialogKit::AccentAmber, tall, left,
                   {first, second});
  // Comes after Frame, because there must be content to measure.
  DialogKit::SizeToContent(&dialog, 520);
  EXPECT_EQ(dialog.maximumHeight(), DialogKit::MaxDialogHeight());
  EXPECT_EQ(dialog.width(), 520);
  EXPECT_EQ(dialog.height(), DialogKit::MaxDialogHeight());
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  auto* hero = dialog.findChild<QWidget*>(u"DialogHero"_s);
  auto* footer = dialog.findChild<KitPanel*>(u"DialogFooter"_s);
  auto* body = dialog.findChild<QScrollArea*>(u"DialogBody"_s);
  EXPECT_EQ(hero->y(), 0);
  // Together with the header at y = 0, this shows that both stay in place while the body takes
  // what is left.
  EXPECT_EQ(footer->geometry().bottom(), dialog.rect().bottom());
  EXPECT_EQ(footer->BorderThickness(), QMargins(0, 1, 0, 0));
  EXPECT_TRUE(body->isAncestorOf(tall));
  EXPECT_EQ(body->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  EXPECT_LT(body->height(), 3000);
  // Actions in the given order at the right, the footer control at the left.
  EXPECT_LT(first->x(), second->x());
  // Mapped to the footer and compared with contentsRect, so the outer controls must touch the
  // inside of the padding, not the edge of the footer.
  EXPECT_EQ(second->mapTo(footer, second->rect().topRight()).x(), footer->contentsRect().right());
  EXPECT_EQ(left->mapTo(footer, QPoint()).x(), footer->contentsRect().left());
  // Push buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
  // one of them.
  EXPECT_FALSE(first->autoDefault() || first->isDefault() || second->autoDefault());
  EXPECT_GE(second->width(), 130);
}

TEST(DialogKitTest, FieldStretchesItsEditorUnderTheLabel) {
  auto* editor = new QLabel(u"editor"_s);
  std::unique_ptr<QWidget> field(DialogKit::Field(u"Días a cargar"_s, editor));
  field->resize(300, 80);
  field->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(field.get()));
  EXPECT_EQ(editor->width(), 300);
  auto* label = field->findChild<QLabel*>(u"FieldLabel"_s);
  // bottom() is the label's last pixel row, not the row after it, hence the extra 1: a label
  // ending at row 15 and an editor starting at 21 are 5 apart.
  EXPECT_EQ(editor->y() - label->geometry().bottom() - 1, 5);
}

}  // namespace
}  // namespace vc::app
