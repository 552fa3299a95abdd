/*
 * Drives a keyboard shortcut dialog through real key and mouse events and compares its fields with
 * the HotkeyStore behind it. SetUp opens the dialog over owner_ with the store at its default
 * bindings; Press then sends a key to one action's field, and Shown and Message read back what the
 * user would see. An accepted key goes into the store at once and raises Changed, while a refused
 * key leaves the store alone and shows a message naming the current user of the key. The future in
 * closed_ finishes when the dialog closes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include "VelmorinCharts.App/dialogs/HotkeysDialog.h"

namespace vc::app {
namespace {

using core::HotkeyActions;
using namespace Qt::StringLiterals;

// Opens the dialog over a shown owner with a store that has no file.
class HotkeysDialogTest : public ::testing::Test {
 protected:
  // The owner is shown before the dialog opens, and the dialog must be active before a test starts
  // because key capture depends on focus. A failed assertion here makes the framework skip the
  // test body.
  void SetUp() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    owner_.show();
    closed_ = HotkeysDialog::ShowAsync(&owner_, store_);
    dialog_ = owner_.findChild<HotkeysDialog*>();
    ASSERT_TRUE(dialog_ && QTest::qWaitForWindowActive(dialog_));
  }

  // Presses the key in the action's field, as the user would after clicking it.
  void Press(std::string_view action_id, Qt::Key key,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // Field returns null for an id it does not know, so action_id has to be one of the known
    // actions.
    HotkeyCaptureField* field = dialog_->Field(action_id);
    field->setFocus();
    QTest::keyClick(field, key, modifiers);
  }

  QString Shown(std::string_view action_id) const { return dialog_->Field(action_id)->text(); }
  QString Message() const { return dialog_->MessageLabel()->text(); }

  // Every field with the store's binding.
  void ExpectFieldsMatchStore() const {
    for (const core::HotkeyStore::Binding& binding : store_.Bindings()) {
      EXPECT_EQ(Shown(binding.ActionId).toStdString(), binding.Sequence) << binding.ActionId;
    }
  }

  // Members are destroyed in reverse order, so owner_ and the dialog under it go before the store
  // the dialog was given.
  core::HotkeyStore store_{std::nullopt};
  QWidget owner_;
  HotkeysDialog* dialog_ = nullptr;
  QFuture<void> closed_;
};

TEST_F(HotkeysDialogTest, ShowsEveryBindingAndTheFixedShortcuts) {
  EXPECT_EQ(dialog_->windowTitle(), u"Atajos de teclado"_s);
  EXPECT_EQ(dialog_->width(), HotkeysDialog::Width);
  ExpectFieldsMatchStore();
  EXPECT_EQ(Shown(HotkeyActions::BuyAtAsk), u"Shift+W"_s);
  // An action without a key has an empty text; the words the user sees there are the placeholder,
  // so Shown returns an empty string.
  EXPECT_EQ(Shown(HotkeyActions::BuyAtMarket), QString());
  EXPECT_EQ(dialog_->Field(HotkeyActions::BuyAtMarket)->placeholderText(), u"sin atajo"_s);
  EXPECT_EQ(dialog_->FixedLines(),
            (QStringList{u"Z  ·  Panel izquierdo"_s, u"F11  ·  Pantalla completa"_s,
                         u"Ctrl+N  ·  Nueva ventana"_s, u"Home  ·  Restablecer vista"_s,
                         u"Ctrl+Shift+Del  ·  Borrar los rangos de perfil"_s}));
  EXPECT_EQ(Message(), QString());
  EXPECT_EQ(dialog_->Field("unknown"), nullptr);
}

TEST_F(HotkeysDialogTest, AModifierAloneWaitsForTheKey) {
  // Shift+W belongs to BuyAtAsk by default and would be refused for another action, so it is freed
  // first. The spy is created afterwards and does not count this removal.
  QTest::mouseClick(dialog_->RemoveButton(HotkeyActions::BuyAtAsk), Qt::LeftButton);
  QSignalSpy changed(&store_, &core::HotkeyStore::Changed);

  HotkeyCaptureField* field = dialog_->Field(HotkeyActions::BuyAtMarket);
  field->setFocus();
  // Shift on its own is the start of a combination, so nothing is stored until W arrives, and the
  // two together count as one change.
  QTest::keyPress(field, Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(Shown(HotkeyActions::BuyAtMarket), QString());

  QTest::keyClick(field, Qt::Key_W, Qt::ShiftModifier);
  EXPECT_EQ(store_.Sequence(HotkeyActions::BuyAtMarket), "Shift+W");
  EXPECT_EQ(Shown(HotkeyActions::BuyAtMarket), u"Shift+W"_s);
  EXPECT_EQ(Message(), QString());
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(HotkeysDialogTest, AKeyInUseIsRefusedWithWhatUsesIt) {
  struct Case {
    std::string_view action;
    Qt::Key key;
    QString message;
  };
  // Z is taken by a fixed shortcut and W by another order action. The cases can share one dialog
  // because a refusal leaves the bindings as they were.
  const Case cases[] = {
      {HotkeyActions::CloseAll, Qt::Key_Z, u"Z ya lo usa «Panel izquierdo»"_s},
      {HotkeyActions::SellAtMarket, Qt::Key_W, u"W ya lo usa «Comprar: limitada al bid»"_s},
      {HotkeyActions::BuyAtMarket, Qt::Key_Escape,
       u"Esc ya lo usa «Cancelar el dibujo en curso»"_s},
  };
  const std::vector<core::HotkeyStore::Binding> before = store_.Bindings();
  QSignalSpy changed(&store_, &core::HotkeyStore::Changed);
  for (const Case& c : cases) {
    Press(c.action, c.key);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(store_.Bindings(), before);
    ExpectFieldsMatchStore();
  }
  EXPECT_EQ(changed.count(), 0);
}

// Z is refused first so that there is a message to clear. Q is the key CloseAll already holds, so
// pressing it is neither a conflict nor a change.
TEST_F(HotkeysDialogTest, TheKeyAFieldHoldsChangesNothingAndClearsTheMessage) {
  Press(HotkeyActions::CloseAll, Qt::Key_Z);
  ASSERT_FALSE(Message().isEmpty());
  QSignalSpy changed(&store_, &core::HotkeyStore::Changed);

  Press(HotkeyActions::CloseAll, Qt::Key_Q);
  EXPECT_EQ(Message(), QString());
  EXPECT_EQ(Shown(HotkeyActions::CloseAll), u"Q"_s);
  EXPECT_EQ(changed.count(), 0);
}

// BreakEven starts without a key, so its remove button raises no signal. Q can go to BreakEven
// only after CloseAll has given it up.
TEST_F(HotkeysDialogTest, RemovingAKeyFreesItAndRemovingNoKeyChangesNothing) {
  QSignalSpy changed(&store_, &core::HotkeyStore::Changed);
  QTest::mouseClick(dialog_->RemoveButton(HotkeyActions::BreakEven), Qt::LeftButton);
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(Shown(HotkeyActions::BreakEven), QString());

  QTest::mouseClick(dialog_->RemoveButton(HotkeyActions::CloseAll), Qt::LeftButton);
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(Shown(HotkeyActions::CloseAll), QString());
  Press(HotkeyActions::BreakEven, Qt::Key_Q);
  EXPECT_EQ(store_.ActionFor("Q"), std::string(HotkeyActions::BreakEven));
  EXPECT_EQ(Shown(HotkeyActions::BreakEven), u"Q"_s);
}

TEST_F(HotkeysDialogTest, ResetAllRestoresEveryFieldAndClearsTheMessage) {
  Press(HotkeyActions::BuyAtMarket, Qt::Key_B);
  Press(HotkeyActions::UndoDrawing, Qt::Key_U, Qt::ControlModifier);
  QTest::mouseClick(dialog_->RemoveButton(HotkeyActions::CloseAll), Qt::LeftButton);
  Press(HotkeyActions::SellAtMarket, Qt::Key_F11);
  // These assertions prove that a message and a changed binding exist before the reset; without
  // them the checks after it could pass with nothing to undo.
  ASSERT_EQ(Message(), u"F11 ya lo usa «Pantalla completa»"_s);
  ASSERT_EQ(Shown(HotkeyActions::UndoDrawing), u"Ctrl+U"_s);

  QTest::mouseClick(dialog_->ResetButton(), Qt::LeftButton);
  EXPECT_EQ(Message(), QString());
  for (const core::HotkeyAction& action : HotkeyActions::All()) {
    EXPECT_EQ(Shown(action.Id).toStdString(), action.Default) << action.Id;
  }
}

// In an ordinary dialog Tab would move the focus, Escape would close it and Enter would press the
// default button. A focused field takes all three as keys to bind.
TEST_F(HotkeysDialogTest, TabEscapeAndEnterAreCapturedNotActedOn) {
  HotkeyCaptureField* field = dialog_->Field(HotkeyActions::BuyAtMarket);
  Press(HotkeyActions::BuyAtMarket, Qt::Key_Tab);
  EXPECT_EQ(Shown(HotkeyActions::BuyAtMarket), u"Tab"_s);
  EXPECT_EQ(QApplication::focusWidget(), field);

  // Escape goes to CancelDrawing because BuyAtMarket would be refused that key.
  Press(HotkeyActions::CancelDrawing, Qt::Key_Escape);
  Press(HotkeyActions::BuyAtMarket, Qt::Key_Return);
  // Key_Return is shown and stored as Enter, not under Qt's own name Return.
  EXPECT_EQ(Shown(HotkeyActions::BuyAtMarket), u"Enter"_s);
  EXPECT_TRUE(dialog_->isVisible());
  EXPECT_FALSE(closed_.isFinished());

  QTest::mouseClick(dialog_->CloseButton(), Qt::LeftButton);
  EXPECT_TRUE(closed_.isFinished());
  EXPECT_EQ(store_.Sequence(HotkeyActions::BuyAtMarket), "Enter");
}

// The Close button has the focus when the dialog opens, so Enter closes it. Once a field has the
// focus, the same key is captured instead.
TEST_F(HotkeysDialogTest, EnterClosesUntilAFieldIsPicked) {
  ASSERT_EQ(QApplication::focusWidget(), dialog_->CloseButton());
  QTest::keyClick(dialog_->CloseButton(), Qt::Key_Return);
  EXPECT_TRUE(closed_.isFinished());
}

}  // namespace
}  // namespace vc::app
