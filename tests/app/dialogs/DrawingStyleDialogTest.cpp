/*
 * Drives the style editor of a chart drawing and checks its two outputs: the previews handed to a
 * callback during editing, and the final value of the future. Open shows the dialog, collects each
 * preview in applied_ and returns the future; the tests then edit through the widgets and look at
 * the newest entry. Accepting finishes with the edited drawing, while closing or Escape gives an
 * empty result and applies the initial drawing again. The window must be active, since typed
 * colours are taken over when their box loses the focus.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <vector>

#include "VelmorinCharts.App/dialogs/DrawingStyleDialog.h"

namespace vc::app {
namespace {

using core::DrawingKind;
using namespace Qt::StringLiterals;

// Gives each kind the same three points, because the tests look at style, text and alarm, not at
// geometry. The dashed line and the width of 2 are what the boxes must show on opening.
core::DrawingPtr Make(DrawingKind kind, std::string text = "") {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Kind = kind;
  drawing->Points = core::MakePointList({{100, 5000}, {200, 5004}, {200, 5010}});
  drawing->Style = {"#1f6feb", 2, core::DrawingLineStyle::Dashed, "#ffffff"};
  drawing->Text = std::move(text);
  return drawing;
}

bool ShowsLabel(const QWidget* widget, const QString& text) {
  for (const QLabel* label : widget->findChildren<QLabel*>()) {
    // isVisibleTo also rejects a label whose own section is hidden, so a label that merely exists
    // does not count.
    if (label->text() == text && label->isVisibleTo(widget)) return true;
  }
  return false;
}

// Opens the dialog over a shown owner, recording every drawing handed to apply.
class DrawingStyleDialogTest : public ::testing::Test {
 protected:
  QFuture<std::optional<core::DrawingPtr>> Open(core::DrawingPtr drawing) {
    // Without this, the second Open of a test could find the earlier, closed dialog that still
    // waits for its deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    owner_.show();
    auto future = DrawingStyleDialog::EditAsync(
        &owner_, std::move(drawing),
        [this](const core::DrawingPtr& applied) { applied_.push_back(applied); });
    dialog_ = owner_.findChild<DrawingStyleDialog*>();
    // A fatal ASSERT needs a function that returns void, so this one reports the failure and still
    // returns the future.
    EXPECT_TRUE(dialog_ && QTest::qWaitForWindowActive(dialog_));
    return future;
  }

  // Moves the keyboard focus into the box and then away from it.
  void TypeAndLeave(QLineEdit* box, const QString& text) {
    // The focus change and its events come first; the selection then makes the typed text replace
    // the old one.
    box->setFocus();
    QCoreApplication::processEvents();
    box->selectAll();
    QTest::keyClicks(box, text);
    // Leaving the box is what commits the text. The width box serves as the target because it is
    // not one of the colour boxes.
    dialog_->WidthBox()->setFocus();
    QCoreApplication::processEvents();
  }

  QWidget owner_;
  DrawingStyleDialog* dialog_ = nullptr;
  std::vector<core::DrawingPtr> applied_;
};

TEST_F(DrawingStyleDialogTest, AFibonacciDrawingShowsOnlyItsLookWithoutColours) {
  Open(Make(DrawingKind::FibRetracement));
  EXPECT_EQ(dialog_->windowTitle(), u"Propiedades del dibujo"_s);
  EXPECT_EQ(dialog_->width(), 600);
  EXPECT_EQ(dialog_->SectionTitles(), QStringList{u"Aspecto"_s});
  EXPECT_FALSE(dialog_->LineSwatch()->isEnabled());
  EXPECT_FALSE(dialog_->LineHexBox()->isEnabled());
  ASSERT_EQ(dialog_->LinePalette().size(), 12u);
  for (const QPushButton* button : dialog_->LinePalette()) EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(ShowsLabel(dialog_, u"Los niveles de Fibonacci usan sus propios colores."_s));
  EXPECT_TRUE(dialog_->WidthBox()->isEnabled());
  EXPECT_TRUE(dialog_->LineTypeBox()->isEnabled());
  // This kind has no text or alarm section, and the accessors return null for controls that were
  // not created.
  EXPECT_EQ(dialog_->TextBox(), nullptr);
  EXPECT_EQ(dialog_->AlarmBox(), nullptr);
  EXPECT_EQ(dialog_->LineTypeBox()->currentText(), u"Discontinua"_s);
  EXPECT_EQ(dialog_->WidthBox()->Value(), 2.0);

  // Width and line type still preview.
  dialog_->LineTypeBox()->setCurrentIndex(2);
  // Index 2 is the dotted line, and one change of the list gives exactly one preview.
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_EQ(applied_.back()->Style.LineStyle, core::DrawingLineStyle::Dotted);
}

TEST_F(DrawingStyleDialogTest, APositionDrawingShowsOnlyItsLookWithColours) {
  Open(Make(DrawingKind::Short));
  EXPECT_EQ(dialog_->SectionTitles(), QStringList{u"Aspecto"_s});
  EXPECT_TRUE(dialog_->LineSwatch()->isEnabled());
  EXPECT_TRUE(dialog_->LineHexBox()->isEnabled());
  for (const QPushButton* button : dialog_->LinePalette()) EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(ShowsLabel(dialog_, u"Los niveles de Fibonacci usan sus propios colores."_s));

  QTest::mouseClick(dialog_->LinePalette()[2], Qt::LeftButton);
  // The click also rewrites the hex box and the swatch, and that must not cause a second preview.
  ASSERT_EQ(applied_.size(), 1u);
  EXPECT_EQ(applied_.back()->Style.Color, "#3fb950");
  EXPECT_EQ(dialog_->LineHexBox()->text(), u"#3fb950"_s);
  EXPECT_EQ(dialog_->LineSwatch()->Swatch().color(), QColor(0x3f, 0xb9, 0x50));
}

TEST_F(DrawingStyleDialogTest, TypedColoursCountWhenTheBoxIsLeft) {
  Open(Make(DrawingKind::TrendLine));
  // Spaces and surplus hashes are removed and the digits put in lower case, leaving #a1b2c3.
  TypeAndLeave(dialog_->LineHexBox(), u" ##A1B2C3 "_s);
  EXPECT_EQ(dialog_->LineHexBox()->text(), u"#a1b2c3"_s);
  ASSERT_FALSE(applied_.empty());
  EXPECT_EQ(applied_.back()->Style.Color, "#a1b2c3");

  const size_t before = applied_.size();
  // g is not a hexadecimal digit, so the box returns to the last good colour. A preview still
  // follows, but it carries the old colour.
  TypeAndLeave(dialog_->LineHexBox(), u"#12345g"_s);
  EXPECT_EQ(dialog_->LineHexBox()->text(), u"#a1b2c3"_s);
  EXPECT_GT(applied_.size(), before);
  EXPECT_EQ(applied_.back()->Style.Color, "#a1b2c3");

  // A missing hash is added, and only the text colour changes: the line keeps the colour typed
  // before.
  TypeAndLeave(dialog_->TextHexBox(), u"FFA657"_s);
  EXPECT_EQ(applied_.back()->Style.TextColor, "#ffa657");
  EXPECT_EQ(applied_.back()->Style.Color, "#a1b2c3");
}

TEST_F(DrawingStyleDialogTest, AnEmptyWidthPreviewsAndReturnsTheDefault) {
  auto future = Open(Make(DrawingKind::HorizontalLine));
  QLineEdit* edit = dialog_->WidthBox()->findChild<QLineEdit*>();
  dialog_->WidthBox()->setFocus();
  edit->selectAll();
  // Deleting the selected text leaves the box empty, which counts as 1.5 and not as the 2 the
  // drawing came with.
  QTest::keyClick(edit, Qt::Key_Delete);
  ASSERT_FALSE(applied_.empty());
  EXPECT_EQ(applied_.back()->Style.Width, 1.5);
  QTest::mouseClick(dialog_->AcceptButton(), Qt::LeftButton);
  ASSERT_TRUE(future.isFinished());
  ASSERT_TRUE(future.result().has_value());
  EXPECT_EQ((*future.result())->Style.Width, 1.5);
}

TEST_F(DrawingStyleDialogTest, ClosingWithoutAcceptingPutsTheDrawingBackOnce) {
  for (const bool escape : {false, true}) {
    const core::DrawingPtr initial = Make(DrawingKind::Rectangle, "Zona");
    // Drops the previews of the previous pass, so the counts below belong to this dialog alone.
    applied_.clear();
    auto future = Open(initial);
    QTest::mouseClick(dialog_->LinePalette()[3], Qt::LeftButton);
    dialog_->LineTypeBox()->setCurrentIndex(0);
    dialog_->AlarmBox()->setChecked(false);
    QTest::keyClicks(dialog_->TextBox(), u" norte"_s);
    // Four controls were changed and each previews at least once. Typing may preview more than
    // once, so this is only a lower bound.
    ASSERT_GE(applied_.size(), 4u) << escape;
    const size_t edits = applied_.size();
    if (escape) {
      QTest::keyClick(dialog_, Qt::Key_Escape);
    } else {
      dialog_->close();
    }
    ASSERT_TRUE(future.isFinished()) << escape;
    EXPECT_FALSE(future.result().has_value()) << escape;
    // Exactly one more call: the restore must not run twice, whichever way the dialog is closed.
    ASSERT_EQ(applied_.size(), edits + 1) << escape;
    // Compares pointers, so the very object passed in has to come back, not a copy with equal
    // values.
    EXPECT_EQ(applied_.back(), initial) << escape;
  }
}

TEST_F(DrawingStyleDialogTest, AcceptingAppliesTheEditedDrawing) {
  const core::DrawingPtr initial = Make(DrawingKind::TrendLine, "Soporte");
  auto future = Open(initial);
  dialog_->TextBox()->setText(u"Resistencia"_s);
  dialog_->AlarmBox()->setChecked(false);
  QTest::mouseClick(dialog_->AcceptButton(), Qt::LeftButton);
  ASSERT_TRUE(future.isFinished());
  EXPECT_TRUE(dialog_->Accepted());
  // Edits are handed on as another object, so the initial one remains available for a restore.
  ASSERT_NE(applied_.back(), initial);
  EXPECT_EQ(applied_.back()->Text, "Resistencia");
  EXPECT_FALSE(applied_.back()->Alarm);
  // An optional equals a plain pointer only if it holds one and both point to the same object, so
  // the result is the drawing last applied.
  EXPECT_EQ(future.result(), applied_.back());
  // Nothing puts the drawing back after that.
  QCoreApplication::processEvents();
  EXPECT_NE(applied_.back(), initial);
}

TEST_F(DrawingStyleDialogTest, ARectangleGetsItsPlaceholderAndTheFocus) {
  Open(Make(DrawingKind::Rectangle));
  EXPECT_EQ(dialog_->SectionTitles(), (QStringList{u"Aspecto"_s, u"Texto"_s, u"Alarma"_s}));
  EXPECT_EQ(dialog_->TextBox()->placeholderText(),
            u"Se escribe dentro del rectángulo, arriba a la izquierda"_s);
  EXPECT_TRUE(dialog_->TextBox()->hasFocus());
  EXPECT_EQ(dialog_->TextBox()->maxLength(), 60);
  // The restore runs even when nothing was edited.
  dialog_->reject();
  ASSERT_EQ(applied_.size(), 1u);  // the rectangle put back as it was
  // Emptied so that the last check sees only what the second dialog applies.
  applied_.clear();

  Open(Make(DrawingKind::HorizontalRay, "Máximo del día"));
  EXPECT_EQ(dialog_->TextBox()->placeholderText(),
            u"Se escribe sobre el extremo derecho de la línea"_s);
  EXPECT_TRUE(dialog_->TextBox()->hasFocus());
  // The caret stands after the existing text with nothing selected, so typing extends the text
  // instead of replacing it.
  EXPECT_EQ(dialog_->TextBox()->cursorPosition(), dialog_->TextBox()->text().size());
  EXPECT_FALSE(dialog_->TextBox()->hasSelectedText());
  EXPECT_TRUE(dialog_->AlarmBox()->isChecked());
  EXPECT_TRUE(applied_.empty());  // opening previews nothing
}

}  // namespace
}  // namespace vc::app
