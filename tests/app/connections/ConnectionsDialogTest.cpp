/*
 * Drives the connections dialog through its own widgets and checks the table, the editor, the
 * status line and the store behind them. A test fills the store, calls Show, then clicks or calls
 * a dialog method; connects run against the fake gateways and need events pumped before their
 * result appears. The dialog, the store and the two connections are shared state: a connect
 * started outside the dialog must show in it as well. The last test opens the dialog from a chart
 * window instead.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>

#include "ConnectionsFixture.h"
#include "VelmorinCharts.App/connections/ConnectionsDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "support/TwsMessages.h"

namespace vc::app::test {
namespace {

using core::ConnectionKind;
using vc::test::RunEventsUntil;
using vc::test::TwsMessages;

// Looks for the colour in the style sheet text, so a label coloured by other means would not
// count.
bool IsRed(const QLabel* label) { return label->styleSheet().contains(QStringLiteral("#ff6b6b")); }

class ConnectionsDialogTest : public ConnectionsFixture {
 protected:
  // Call it after Open or OpenFile, since store_ is null until one of them has run.
  ConnectionsDialog& Show() {
    dialog_ = std::make_unique<ConnectionsDialog>(*store_, *ibkr_, *rithmic_);
    return *dialog_;
  }

  // The row of a saved entry; row 0 is the simulated connection.
  const ConnectionsTable::Row& RowOf(const std::string& name) const {
    // The position in the store plus one gives the row: the first saved entry is row 1. A name not
    // in the store lands past the end and makes at() throw.
    const std::vector<std::string> names = store_->Names();
    const auto index = std::find(names.begin(), names.end(), name) - names.begin();
    return dialog_->Table()->Rows().at(static_cast<size_t>(index) + 1);
  }
  QString StateOf(const std::string& name) const { return RowOf(name).State->text(); }
  QString Status() const { return dialog_->StatusLine()->text(); }

  void Finish(QFuture<void> done) {
    // ASSERT returns only from this helper; after a failed wait the calling test goes on.
    ASSERT_TRUE(RunEventsUntil([&] { return done.isFinished(); }));
  }

  void ConfirmRemoval(const std::string& name) {
    RowOf(name).Remove->click();
    QFrame* flyout = nullptr;
    // The flyout is a top-level widget, not a child of the row, so it is searched for by object
    // name. The visibility check passes over one that is hidden.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == ConnectionsTable::RemoveFlyoutName && widget->isVisible()) {
        flyout = qobject_cast<QFrame*>(widget);
      }
    }
    ASSERT_NE(flyout, nullptr);
    auto* confirm = flyout->findChild<QPushButton*>();
    ASSERT_NE(confirm, nullptr);
    // findChild returns the first button it meets; the text proves it is the one that confirms the
    // removal of this entry.
    EXPECT_EQ(confirm->text(), QString::fromStdString("Eliminar «" + name + "»"));
    confirm->click();
  }

  // Declared in the derived class, so it is destroyed before the store and the connections it was
  // built on.
  std::unique_ptr<ConnectionsDialog> dialog_;
};

TEST_F(ConnectionsDialogTest, ANewIbkrEntryGetsTheNextFreeNameAndThePortSaysWhetherItIsReal) {
  // "IBKR" and "ibkr 2" are both taken although the second differs in case, which makes "IBKR 3"
  // the next free name.
  Open({IbkrEntry("IBKR", "localhost", 4002), IbkrEntry("ibkr 2", "localhost", 4003)});
  ConnectionsDialog& dialog = Show();
  EXPECT_EQ(dialog.SelectedName(), "IBKR");
  EXPECT_FALSE(dialog.AddRithmicButton()->isEnabled());
  EXPECT_EQ(dialog.AddRithmicButton()->toolTip(),
            QStringLiteral("Disponible cuando Rithmic complete el conformance"));
  // The two saved entries plus the simulated connection in row 0.
  ASSERT_EQ(dialog.Table()->Rows().size(), 3u);
  EXPECT_EQ(dialog.Table()->Rows()[0].Name->text(), QStringLiteral("Simulado"));
  EXPECT_EQ(dialog.Table()->Rows()[0].State->text(), QStringLiteral("Conectado"));

  dialog.AddIbkrButton()->click();
  ConnectionEditor* editor = dialog.Editor();
  EXPECT_FALSE(editor->isHidden());
  // An entry that has not been saved has no name to edit yet; the name appears after the save
  // below.
  EXPECT_EQ(dialog.EditingName(), std::nullopt);
  EXPECT_EQ(editor->NameBox()->text(), QStringLiteral("IBKR 3"));
  EXPECT_EQ(editor->HostBox()->text(), QStringLiteral("localhost"));
  EXPECT_EQ(editor->PortBox()->value(), 4002);
  EXPECT_FALSE(editor->IbkrGroup()->isHidden());
  EXPECT_TRUE(editor->RithmicGroup()->isHidden());
  // The client id belongs to the gateway connection's settings, not to the saved entry.
  EXPECT_EQ(editor->ClientIdBox()->value(), ibkr_->Settings().ClientId);

  struct Case {
    int port;
    bool live;
  };
  // The order matters for the save below: the last port tried, 7497, is still in the box and is
  // the one stored.
  for (const Case c : {Case{4001, true}, Case{7496, true}, Case{4002, false}, Case{7497, false}}) {
    editor->PortBox()->setValue(c.port);
    EXPECT_EQ(editor->PortNotice()->text(),
              c.live ? QStringLiteral("Puerto de cuenta REAL: las órdenes que envíes serán reales.")
                     : QStringLiteral("Puerto de cuenta simulada (paper)."))
        << c.port;
    EXPECT_EQ(editor->PortNotice()->styleSheet().contains(QStringLiteral("#ff6b6b")), c.live);
  }

  editor->SaveButton()->click();
  EXPECT_EQ(store_->Find("IBKR 3")->Port, 7497);
  EXPECT_EQ(dialog.EditingName(), "IBKR 3") << "the editor stays on the saved entry";
  EXPECT_FALSE(editor->isHidden());
  EXPECT_EQ(dialog.Table()->Rows().size(), 4u);
}

TEST_F(ConnectionsDialogTest, TheGatewayListFillsTheAddressAndOtroKeepsTheTypedOne) {
  Open({});
  ConnectionsDialog& dialog = Show();
  // Called directly because the button that would add a Rithmic entry is disabled.
  dialog.StartNew(ConnectionKind::Rithmic);
  ConnectionEditor* editor = dialog.Editor();
  EXPECT_EQ(editor->NameBox()->text(), QStringLiteral("Rithmic"));
  EXPECT_EQ(editor->GatewayList()->currentText(), QStringLiteral("Chicago Area"));
  EXPECT_EQ(editor->AddressBox()->text(), QStringLiteral("wss://rprotocol.rithmic.com:443"));
  // The hint about a stored password must stay away while there is none.
  EXPECT_TRUE(editor->PasswordBox()->placeholderText().isEmpty());
  EXPECT_EQ(editor->PasswordBox()->echoMode(), QLineEdit::Password);

  editor->GatewayList()->setCurrentText(QStringLiteral("Test"));
  EXPECT_EQ(editor->AddressBox()->text(), QStringLiteral("wss://rituz00100.rithmic.com:443"));
  // Typed with blanks around it: choosing "Otro" must leave the text untouched, and only saving
  // trims it.
  editor->AddressBox()->setText(QStringLiteral(" wss://mio.example:443 "));
  editor->GatewayList()->setCurrentText(QStringLiteral("Otro"));
  EXPECT_EQ(editor->AddressBox()->text(), QStringLiteral(" wss://mio.example:443 "));
  editor->SystemBox()->setText(QStringLiteral("Rithmic Test"));
  editor->UserBox()->setText(QStringLiteral("trader1"));

  editor->SaveButton()->click();
  EXPECT_EQ(Status(), QStringLiteral("Falta la contraseña de Rithmic."));
  EXPECT_TRUE(IsRed(dialog.StatusLine()));
  // A refused save must add nothing to the store.
  EXPECT_TRUE(store_->Names().empty());

  editor->PasswordBox()->setText(QStringLiteral(" clave "));
  editor->SaveButton()->click();
  const std::optional<core::Connection> saved = store_->Find("Rithmic");
  ASSERT_TRUE(saved);
  // "Otro" is a choice in the list and not a gateway, so the stored gateway name is empty and the
  // address alone says where to connect.
  EXPECT_EQ(saved->RithmicGatewayName, "");
  EXPECT_EQ(saved->RithmicUrl, "wss://mio.example:443");
  // The password keeps its blanks, unlike the address, because they may be part of it.
  EXPECT_EQ(saved->Password, " clave ");
  EXPECT_FALSE(IsRed(dialog.StatusLine()));
}

TEST_F(ConnectionsDialogTest, SavingWithAnEmptyPasswordBoxKeepsTheStoredPassword) {
  // This address is not one the list offers, so the editor has to show "Otro".
  Open({RithmicEntry("R", "wss://gw.example:443")});
  ConnectionsDialog& dialog = Show();
  RowOf("R").Edit->click();
  ConnectionEditor* editor = dialog.Editor();
  EXPECT_EQ(dialog.EditingName(), "R");
  EXPECT_FALSE(editor->RithmicGroup()->isHidden());
  EXPECT_EQ(editor->GatewayList()->currentText(), QStringLiteral("Otro"));
  // The stored password is never put in the box; the placeholder alone tells that there is one.
  EXPECT_EQ(editor->PasswordBox()->text(), QString());
  EXPECT_EQ(editor->PasswordBox()->placeholderText(),
            QStringLiteral("(guardada; escribe otra para cambiarla)"));
  EXPECT_TRUE(editor->UnprotectedNote()->isHidden());

  editor->NameBox()->setText(QStringLiteral("R nueva"));
  editor->UserBox()->setText(QStringLiteral("otro"));
  editor->SaveButton()->click();
  const std::optional<core::Connection> saved = store_->Find("R nueva");
  ASSERT_TRUE(saved);
  // The blank box means "keep it", even though the same save renames the entry and changes the
  // user.
  EXPECT_EQ(saved->Password, "s3creto");
  EXPECT_EQ(saved->RithmicUser, "otro");
  // Renaming replaces the entry instead of adding a second one.
  EXPECT_EQ(store_->Names(), std::vector<std::string>{"R nueva"});
}

TEST_F(ConnectionsDialogTest, WithoutPasswordProtectionTheRithmicFormSaysThePasswordIsNotKept) {
  // Passing false gives the store no protector at all.
  Open({}, false);
  ConnectionsDialog& dialog = Show();
  dialog.StartNew(ConnectionKind::Rithmic);
  EXPECT_FALSE(dialog.Editor()->UnprotectedNote()->isHidden());
  EXPECT_EQ(
      dialog.Editor()->UnprotectedNote()->text(),
      QStringLiteral("No hay cifrado disponible en este sistema; la contraseña no se guarda"));
}

TEST_F(ConnectionsDialogTest, EntriesOfTheConnectedGatewayShowConnectedAndCannotBeRemoved) {
  // A and B name the same gateway in different letter case; C differs by one port.
  const int port = tws_.Port();
  Open({IbkrEntry("A", "localhost", port), IbkrEntry("B", "LOCALHOST", port),
        IbkrEntry("C", "localhost", port + 1)});
  ConnectionsDialog& dialog = Show();
  const int client_id = ibkr_->Settings().ClientId;

  // A is not open in the editor, so the client id comes from the connection's current settings.
  Finish(dialog.ConnectAsync(*store_->Find("A")));
  EXPECT_EQ(tws_.ConnectedClientIds(), std::vector<int>{client_id});
  EXPECT_EQ(ibkr_->Settings().Exchange, "CME");
  EXPECT_EQ(store_->LastUsed(), "A");
  // B was never asked to connect. It shows connected because its host and port match the live
  // gateway, once the table has handled the change.
  ASSERT_TRUE(RunEventsUntil([&] { return StateOf("B") == QStringLiteral("Conectado"); }));
  EXPECT_EQ(StateOf("A"), QStringLiteral("Conectado"));
  EXPECT_EQ(StateOf("C"), QStringLiteral("Desconectado"));
  EXPECT_EQ(Status(), QStringLiteral("Conectada · cuenta DU123456"));
  EXPECT_FALSE(RowOf("A").Edit->isEnabled());
  EXPECT_FALSE(RowOf("A").Remove->isEnabled());
  EXPECT_TRUE(RowOf("C").Remove->isEnabled());
  EXPECT_EQ(RowOf("A").Action->text(), QStringLiteral("Desconectar"));

  // Calls the dialog rather than the row's button, to reach the refusal that Remove itself makes.
  dialog.Remove(*store_->Find("B"));
  EXPECT_EQ(Status(), QStringLiteral("Desconecta antes de eliminar esta conexión."));
  EXPECT_TRUE(IsRed(dialog.StatusLine()));
  EXPECT_TRUE(store_->Find("B"));

  // There is one gateway connection behind both rows, so disconnecting A takes B down too.
  RowOf("A").Action->click();
  ASSERT_TRUE(RunEventsUntil([&] { return StateOf("A") == QStringLiteral("Desconectado"); }));
  EXPECT_EQ(ibkr_->State(), ibkr::TwsConnectionState::Disconnected);
  EXPECT_EQ(StateOf("B"), QStringLiteral("Desconectado"));
  EXPECT_EQ(Status(), QStringLiteral("Desconectada"));
}

TEST_F(ConnectionsDialogTest, AnEntryOpenInTheEditorConnectsWithTheFormsClientIdAndAccount) {
  Open({IbkrEntry("A", "127.0.0.1", tws_.Port())});
  ConnectionsDialog& dialog = Show();
  dialog.OpenEditor(*store_->Find("A"));
  // Neither value is saved: the connect must read them from the open form, and it trims the
  // account to "DU999".
  dialog.Editor()->ClientIdBox()->setValue(4321);
  dialog.Editor()->AccountBox()->setText(QStringLiteral(" DU999 "));

  Finish(dialog.ConnectAsync(*store_->Find("A")));
  EXPECT_EQ(tws_.ConnectedClientIds(), std::vector<int>{4321});
  EXPECT_EQ(ibkr_->Settings(),
            (ibkr::TwsConnectionSettings{"127.0.0.1", tws_.Port(), 4321, "DU999", "CME"}));
  // Connected, the entry in the editor can no longer be changed.
  ASSERT_TRUE(RunEventsUntil([&] { return !dialog.Editor()->SaveButton()->isEnabled(); }));
  EXPECT_FALSE(dialog.Editor()->NameBox()->isEnabled());
  EXPECT_TRUE(dialog.Editor()->CancelButton()->isEnabled());
}

TEST_F(ConnectionsDialogTest, ARefusedConnectShowsTheConnectionsReasonInRed) {
  int closed_port = 0;
  {
    // Taking a port and releasing it leaves a number where the connect is refused.
    vc::test::FakeTws gone;
    closed_port = gone.Port();
  }
  Open({IbkrEntry("Y", "127.0.0.1", 4002), IbkrEntry("Z", "127.0.0.1", closed_port)});
  store_->MarkUsed("Y");
  ConnectionsDialog& dialog = Show();

  Finish(dialog.ConnectAsync(*store_->Find("Z")));
  EXPECT_FALSE(ibkr_->LastError().empty());
  EXPECT_EQ(Status().toStdString(), ibkr_->LastError());
  EXPECT_TRUE(IsRed(dialog.StatusLine()));
  // Later changes of the connection leave the reason in place until the user acts again.
  QCoreApplication::processEvents();
  EXPECT_TRUE(IsRed(dialog.StatusLine()));
  // A failed connect must not replace Y as the last used entry.
  EXPECT_EQ(store_->LastUsed(), "Y");
  EXPECT_FALSE(dialog.MessageLog()->text().isEmpty());
}

TEST_F(ConnectionsDialogTest, WhileAnyConnectRunsNothingCanBeChangedOrStarted) {
  // Without a welcome the gateway connect stays pending until the test sends the next valid id by
  // hand.
  tws_.SetWelcome({});
  rithmic_fake_.Hold(10);
  Open({IbkrEntry("A", "127.0.0.1", tws_.Port()), RithmicEntry("R", rithmic_fake_.Url())});
  ConnectionsDialog& dialog = Show();
  dialog.OpenEditor(*store_->Find("A"));

  // Both rows must be locked whichever connection is busy, so the check takes only the status text
  // that differs.
  auto expect_locked = [&](const QString& status) {
    EXPECT_EQ(Status(), status);
    EXPECT_FALSE(dialog.AddIbkrButton()->isEnabled());
    EXPECT_FALSE(dialog.Editor()->SaveButton()->isEnabled());
    EXPECT_FALSE(dialog.Editor()->PortBox()->isEnabled());
    for (const std::string name : {"A", "R"}) {
      EXPECT_FALSE(RowOf(name).Edit->isEnabled()) << name;
      EXPECT_FALSE(RowOf(name).Remove->isEnabled()) << name;
      EXPECT_FALSE(RowOf(name).Action->isEnabled()) << name;
    }
  };

  // Started elsewhere, as auto-connect does.
  QFuture<std::optional<std::string>> gateway =
      ibkr_->ConnectAsync({"127.0.0.1", tws_.Port(), 77, "", "CME"});
  ASSERT_TRUE(RunEventsUntil([&] { return StateOf("A") == QStringLiteral("Conectando…"); }));
  expect_locked(QStringLiteral("Conectando con el Gateway…"));
  // The reply goes out only after the fake has received this request, when a client is there to
  // read it.
  ASSERT_TRUE(tws_.WaitForRequest(71));
  tws_.Send(TwsMessages::NextValidId(1));
  ASSERT_TRUE(RunEventsUntil([&] { return StateOf("A") == QStringLiteral("Conectado"); }));
  // The lock ends as soon as the connect does.
  EXPECT_TRUE(dialog.AddIbkrButton()->isEnabled());

  dialog.OpenEditor(*store_->Find("R"));
  QFuture<std::optional<std::string>> rithmic = rithmic_->ConnectAsync(*store_->Find("R"));
  ASSERT_TRUE(RunEventsUntil([&] { return StateOf("R") == QStringLiteral("Conectando…"); }));
  expect_locked(QStringLiteral("Conectando con Rithmic…"));
  // The gateway stays connected while Rithmic connects; only the buttons are locked.
  EXPECT_EQ(StateOf("A"), QStringLiteral("Conectado"));
  rithmic_fake_.ReleaseHeld(10);
  ASSERT_TRUE(RunEventsUntil([&] { return StateOf("R") == QStringLiteral("Conectado"); }));
  EXPECT_TRUE(RowOf("R").Action->isEnabled());
  // A connect that succeeded gives a result without text.
  EXPECT_EQ(gateway.result(), std::nullopt);
  EXPECT_EQ(rithmic.result(), std::nullopt);
}

TEST_F(ConnectionsDialogTest, ARithmicEntryConnectsAndDisconnectsFromItsRow) {
  Open({RithmicEntry("R", rithmic_fake_.Url()), IbkrEntry("A", "localhost", 4002)});
  // The last used entry decides the first selection: A is selected although R stands first.
  store_->MarkUsed("A");
  ConnectionsDialog& dialog = Show();
  EXPECT_EQ(dialog.SelectedName(), "A");

  Finish(dialog.ConnectAsync(*store_->Find("R")));
  EXPECT_EQ(rithmic_->State(), RithmicConnectionState::Connected);
  EXPECT_EQ(store_->LastUsed(), "R");
  // Connecting an entry also selects it, which makes the status line speak of R.
  EXPECT_EQ(dialog.SelectedName(), "R");
  EXPECT_EQ(StateOf("R"), QStringLiteral("Conectado"));
  EXPECT_EQ(Status(),
            QStringLiteral("Conectada · cuenta ACC-1 (simulación) · system Rithmic Test"));
  EXPECT_TRUE(dialog.MessageLog()->text().contains(QStringLiteral("Conectado a la cuenta ACC-1")));

  Finish(dialog.DisconnectAsync(*store_->Find("R")));
  EXPECT_EQ(rithmic_->State(), RithmicConnectionState::Disconnected);
  EXPECT_EQ(StateOf("R"), QStringLiteral("Desconectado"));
  EXPECT_EQ(Status(), QStringLiteral("Desconectada"));
}

TEST_F(ConnectionsDialogTest, RemovingTheEntryInTheEditorClosesItAndTheProviderFlagMoves) {
  core::Connection provider = IbkrEntry("Y", "localhost", 4003);
  provider.MarketDataProvider = true;
  Open({IbkrEntry("X", "localhost", 4002), provider, IbkrEntry("Z", "localhost", 4004)});
  ConnectionsDialog& dialog = Show();

  // Only one entry can be the market data provider, so checking X must clear Y.
  RowOf("X").Provider->click();
  EXPECT_EQ(store_->MarketDataProvider()->Name, "X");
  EXPECT_TRUE(RowOf("X").Provider->isChecked());
  EXPECT_FALSE(RowOf("Y").Provider->isChecked());
  RowOf("Z").AutoConnect->click();
  EXPECT_TRUE(store_->Find("Z")->AutoConnect);
  EXPECT_TRUE(RowOf("Z").AutoConnect->isChecked());

  // X has to be open in the editor for its removal to have a form to close.
  RowOf("X").Edit->click();
  EXPECT_EQ(dialog.EditingName(), "X");
  ConfirmRemoval("X");
  EXPECT_FALSE(store_->Find("X"));
  EXPECT_TRUE(dialog.Editor()->isHidden());
  EXPECT_EQ(dialog.EditingName(), std::nullopt);
  EXPECT_EQ(dialog.SelectedName(), "Y") << "the first entry left";
  // The simulated connection, Y and Z.
  EXPECT_EQ(dialog.Table()->Rows().size(), 3u);
}

TEST_F(ConnectionsDialogTest, ACheckBoxTheStoreRefusesShowsWhatIsStoredAndWhy) {
  // A password sealed under another key no longer opens: the entry stays as read, invalid.
  OpenFile(R"({"last_used": "", "connections": [
    {"name": "R", "kind": "rithmic", "rithmic_url": "wss://gw:443", "rithmic_system": "S",
     "rithmic_user": "U", "password_protected": "eGFqZW5h"}]})");
  ConnectionsDialog& dialog = Show();
  // The click flips the box by itself; the store then refuses the change for want of a password,
  // so the dialog has to set the box back to the stored value.
  RowOf("R").AutoConnect->click();
  EXPECT_FALSE(store_->Find("R")->AutoConnect);
  EXPECT_FALSE(RowOf("R").AutoConnect->isChecked());
  EXPECT_EQ(Status(), QStringLiteral("Falta la contraseña de Rithmic."));
  EXPECT_TRUE(IsRed(dialog.StatusLine()));
  EXPECT_EQ(log_.Count("No se pudo cambiar la conexión R"), 1);
}

TEST_F(ConnectionsDialogTest, AChartWindowOpensTheDialogOverItself) {
  Open({IbkrEntry("A", "localhost", 4002)});
  ChartWindowInputs inputs;
  inputs.Symbol = "ES";
  inputs.SimulatedSeed = 3;
  inputs.OpenConnectionsDialog = [this](QWidget* owner) -> QDialog* {
    return new ConnectionsDialog(*store_, *ibkr_, *rithmic_, owner);
  };
  auto window = std::make_unique<ChartWindow>(std::move(inputs));
  // A QPointer becomes null when the dialog is destroyed, which the check after closing relies on.
  QPointer<QDialog> dialog = window->OpenConnectionsDialog();
  ASSERT_NE(qobject_cast<ConnectionsDialog*>(dialog.data()), nullptr);
  EXPECT_EQ(dialog->parentWidget(), window.get());
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  dialog->close();
  // Deferred deletion waits for an event loop, and none is running here, so the pending event is
  // delivered explicitly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(dialog.isNull()) << "the dialog goes when it closes";

  // A window given no way to open the dialog must return null rather than call an empty function.
  ChartWindowInputs without;
  without.Symbol = "ES";
  without.SimulatedSeed = 3;
  auto plain = std::make_unique<ChartWindow>(std::move(without));
  EXPECT_EQ(plain->OpenConnectionsDialog(), nullptr);
}

}  // namespace
}  // namespace vc::app::test
