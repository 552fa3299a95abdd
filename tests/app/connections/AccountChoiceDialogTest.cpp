/*
 * Checks the dialog that asks which account to use. AskAsync shows it and returns a future at
 * once; a click on an account fulfils it with that name, and declining or closing gives an empty
 * answer. The tests find the open dialog among the application's windows and press its buttons.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/connections/AccountChoiceDialog.h"
#include "support/FutureWait.h"

namespace vc::app {
namespace {

using Answer = std::optional<std::string>;

QStringList Texts(const AccountChoiceDialog& dialog) {
  QStringList texts;
  for (const QPushButton* button : dialog.AccountButtons()) texts.append(button->text());
  return texts;
}

// Hidden dialogs are skipped, because a closed one can stay in the widget list until its deletion
// is processed. Gives nullptr when none is open.
AccountChoiceDialog* OpenDialog() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (auto* dialog = qobject_cast<AccountChoiceDialog*>(widget); dialog && dialog->isVisible()) {
      return dialog;
    }
  }
  return nullptr;
}

TEST(AccountChoiceDialogTest, OneButtonPerAccountInOrderAndTheCurrentOneIsNoted) {
  const AccountChoiceDialog dialog({"U1", "U2", "U3"}, "U2");
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Elegir cuenta de IBKR"));
  EXPECT_EQ(dialog.width(), AccountChoiceDialog::Width);
  EXPECT_EQ(Texts(dialog),
            (QStringList{QStringLiteral("U1"), QStringLiteral("U2  (la primera del Gateway)"),
                         QStringLiteral("U3")}));

  // A current account that is not in the list marks no button and is not added.
  const AccountChoiceDialog elsewhere({"U1", "U2", "U3"}, "U9");
  EXPECT_EQ(Texts(elsewhere),
            (QStringList{QStringLiteral("U1"), QStringLiteral("U2"), QStringLiteral("U3")}));
}

TEST(AccountChoiceDialogTest, TheAnswerIsTheAccountClickedOrNoneWhenDeclined) {
  QWidget owner;
  owner.show();
  enum class Way { Account, NotNow, CloseBox };
  struct Case {
    Way way;
    Answer answer;
  };
  // The current account is U1 but the click is on U3, so the answer must come from the button.
  // Closing the window has to finish the future too, or a caller would wait forever.
  for (const Case& c : {Case{Way::Account, "U3"}, Case{Way::NotNow, std::nullopt},
                        Case{Way::CloseBox, std::nullopt}}) {
    QFuture<Answer> asked = AccountChoiceDialog::AskAsync(&owner, {"U1", "U2", "U3"}, "U1");
    AccountChoiceDialog* dialog = OpenDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->parentWidget(), &owner);
    switch (c.way) {
      case Way::Account:
        dialog->AccountButtons()[2]->click();
        break;
      case Way::NotNow:
        dialog->NotNowButton()->click();
        break;
      case Way::CloseBox:
        dialog->close();
        break;
    }
    // The answer may need the event loop, so events run until the future is finished; result() on
    // an unfinished future would block.
    ASSERT_TRUE(vc::test::RunEventsUntil([&] { return asked.isFinished(); }));
    EXPECT_EQ(asked.result(), c.answer);
    // Delivers pending deferred deletions by hand, so no dialog of this case is left when the next
    // one opens its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(OpenDialog(), nullptr);
  }
}

}  // namespace
}  // namespace vc::app
