/*
 * Drives the copy-group tab through its own boxes and buttons, over stores that write to a
 * temporary folder, and checks the list, the status text, the file and the GroupsChanged signal.
 * The tab, the trading destinations and the tests share one group store, so a test seeds groups
 * through it and reads back what a click saved. Groups and connections have to be in place before
 * NewTab(), because the tests look at what the tab shows as soon as it is built. Failures are
 * injected by path and last for one block, which lets a test check that the tab recovers
 * afterwards.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <cerrno>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/strategies/CopyGroupsTab.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "core/settings/ConnectionStore.h"
#include "core/strategies/CopyGroupStore.h"
#include "core/trading/TradingDestinations.h"
#include "core/util/AtomicFile.h"
#include "core/util/FileFaults.h"
#include "support/CapturedLog.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

// Connections made here differ in nothing but their name, which is how master and slaves refer to
// them.
core::Connection Rithmic(std::string name) {
  return {.Name = std::move(name),
          .Kind = core::ConnectionKind::Rithmic,
          .RithmicGatewayName = "Test",
          .RithmicUrl = "wss://gw.example:443",
          .RithmicSystem = "Rithmic Test",
          .RithmicUser = "trader",
          .Password = "secreto"};
}

// The slaves sit behind a shared pointer to a const vector, so the tests compare `*Slaves`;
// comparing the pointers would compare addresses, not links.
core::CopyGroup Group(std::string name, std::string master, std::vector<core::CopyLink> slaves) {
  return {std::move(name), std::move(master),
          std::make_shared<const std::vector<core::CopyLink>>(std::move(slaves))};
}

// The saved connections "IBKR Gateway" (the store's default), "R1" and "R2".
class CopyGroupsTabTest : public ::testing::Test {
 protected:
  // The destinations are built over both stores, so the connections come first. With the default
  // one, R1 and R2 give the master box its three entries.
  void SetUp() override {
    connections_ = std::make_unique<core::ConnectionStore>(Path("connections.json"));
    connections_->Add(Rithmic("R1"));
    connections_->Add(Rithmic("R2"));
    destinations_ = std::make_unique<core::TradingDestinations>(*connections_, store_);
  }
  // The tab goes first because it was built on destinations_ and store_. Sending the
  // DeferredDelete events by hand then carries out pending deleteLater() calls, as no event loop
  // is running to do it.
  void TearDown() override {
    tab_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  std::string Path(const char* name) const {
    return dir_.filePath(QString::fromUtf8(name)).toStdString();
  }

  // The reference is good until TearDown() or another NewTab(), either of which destroys this tab.
  CopyGroupsTab& NewTab() {
    tab_ = std::make_unique<CopyGroupsTab>(*destinations_, store_);
    return *tab_;
  }

  // Fills the editor as the user does: name, master, one row per slave.
  void Edit(const QString& name, const QString& master,
            const std::vector<std::pair<QString, int>>& slaves) {
    tab_->NameBox()->setText(name);
    // A name that is not in the box gives -1 from findText(), which clears the selection instead
    // of failing here.
    tab_->MasterBox()->setCurrentIndex(tab_->MasterBox()->findText(master));
    while (tab_->SlaveRows().size() < slaves.size()) tab_->AddSlaveButton()->click();
    while (tab_->SlaveRows().size() > slaves.size()) tab_->SlaveRows().back().Remove->click();
    // The row count now equals slaves.size(), so both indexes are in range. With no slaves given,
    // the clicks above have taken away every row and this loop does nothing.
    for (size_t i = 0; i < slaves.size(); ++i) {
      const CopyGroupsTab::SlaveRow& row = tab_->SlaveRows()[i];
      row.Account->setCurrentIndex(row.Account->findText(slaves[i].first));
      row.Multiplier->setValue(slaves[i].second);
    }
  }

  std::vector<QString> Items() const {
    std::vector<QString> items;
    for (int i = 0; i < tab_->List()->count(); ++i) items.push_back(tab_->List()->item(i)->text());
    return items;
  }
  QString Status() const { return tab_->Status()->text(); }
  // The colour is looked for as text inside the style sheet, so the other style rules do not
  // matter.
  bool StatusIsRed() const {
    return tab_->Status()->styleSheet().contains(QString::fromLatin1(CopyGroupsTab::ErrorColour));
  }

  // Declaration order matters: store_ calls Path() in its initialiser and so needs dir_ to exist.
  // Destruction runs the other way, which ends the tab before the destinations, those before the
  // stores, and the folder last.
  QTemporaryDir dir_;
  std::unique_ptr<core::ConnectionStore> connections_;
  core::CopyGroupStore store_{Path("copy_groups.json")};
  std::unique_ptr<core::TradingDestinations> destinations_;
  std::unique_ptr<CopyGroupsTab> tab_;
};

TEST_F(CopyGroupsTabTest, ANewGroupIsSavedAndEveryPanelIsTold) {
  // Listening starts before the tab exists, so a signal sent while building it would also be
  // counted.
  QSignalSpy changed(destinations_.get(), &core::TradingDestinations::GroupsChanged);
  CopyGroupsTab& tab = NewTab();
  EXPECT_EQ(tab.List()->count(), 0);
  EXPECT_FALSE(tab.DeleteButton()->isEnabled());
  EXPECT_EQ(tab.MasterBox()->count(), 3);
  EXPECT_EQ(tab.MasterBox()->currentText(), u"IBKR Gateway");
  ASSERT_EQ(tab.SlaveRows().size(), 1u);
  // The first row is offered with no account chosen; -1 is Qt's index for no selection.
  EXPECT_EQ(tab.SlaveRows()[0].Account->currentIndex(), -1);
  EXPECT_EQ(Status(), u"");

  // The blanks around the name are there to be trimmed: the file must hold "Fondo".
  Edit(u"  Fondo "_s, u"IBKR Gateway"_s, {{u"R1"_s, 2}, {u"R2"_s, 1}});
  // A row left without an account is dropped without a word.
  tab.AddSlaveButton()->click();
  tab.SaveButton()->click();
  EXPECT_EQ(Status(), u"Guardado");
  EXPECT_FALSE(StatusIsRed());
  EXPECT_EQ(changed.count(), 1);
  // The count is the master plus its slaves, here IBKR Gateway, R1 and R2. The multiplier of 2 on
  // R1 does not add to it, nor does the row without an account.
  EXPECT_EQ(Items(), std::vector<QString>{u"Fondo  (3 cuentas)"_s});
  EXPECT_EQ(tab.List()->currentRow(), 0);
  EXPECT_TRUE(tab.DeleteButton()->isEnabled());
  const std::vector<core::CopyGroup> saved = store_.Load();
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].Name, "Fondo");
  EXPECT_EQ(*saved[0].Slaves, (std::vector<core::CopyLink>{{"R1", 2}, {"R2", 1}}));

  // The trading panels list the group once told.
  TradingPanel panel(
      core::BrokerPorts{}, [] { return core::ChartSnapshotPtr(); }, destinations_.get());
  // The panel is told of an empty store and then of the restored one, so it has to lose the group
  // and find it again. These two signals come after the check on `changed`, which they would raise
  // from 1 to 3.
  store_.Save({});
  emit destinations_->GroupsChanged();
  store_.Save(saved);
  emit destinations_->GroupsChanged();
  // Runs whatever update the panel has queued before its box is read.
  QCoreApplication::processEvents();
  EXPECT_GE(panel.Controls().Destinations->findText(u"Grupo: Fondo"_s), 0);
}

TEST_F(CopyGroupsTabTest, EditingKeepsNamesUniqueAndReplacesInPlace) {
  store_.Save({Group("Uno", "IBKR Gateway", {{"R1", 1}}), Group("Dos", "R1", {{"R2", 3}})});
  CopyGroupsTab& tab = NewTab();
  EXPECT_EQ(Items(), (std::vector<QString>{u"Uno  (2 cuentas)"_s, u"Dos  (2 cuentas)"_s}));
  // The first group is opened in the editor as soon as the tab is built.
  EXPECT_EQ(tab.NameBox()->text(), u"Uno");

  tab.List()->setCurrentRow(1);
  EXPECT_EQ(tab.MasterBox()->currentText(), u"R1");
  ASSERT_EQ(tab.SlaveRows().size(), 1u);
  EXPECT_EQ(tab.SlaveRows()[0].Multiplier->value(), 3);

  // The open group is "Dos", so "Uno" clashes with another group. Keeping a group's own name is no
  // clash, as the last save of this test shows.
  tab.NameBox()->setText(u"Uno"_s);
  tab.SaveButton()->click();
  EXPECT_EQ(Status(), u"Ya existe un grupo llamado «Uno»");
  EXPECT_TRUE(StatusIsRed());

  // After a failed save the status stays red until a save succeeds.
  tab.NameBox()->setText(u"Dos bis"_s);
  tab.SaveButton()->click();
  EXPECT_EQ(Status(), u"Guardado");
  EXPECT_FALSE(StatusIsRed());
  // A rename changes the selected entry: there are still two groups, and the renamed one keeps its
  // row.
  EXPECT_EQ(Items(), (std::vector<QString>{u"Uno  (2 cuentas)"_s, u"Dos bis  (2 cuentas)"_s}));
  EXPECT_EQ(tab.List()->currentRow(), 1);

  // Saving under its own name replaces it in place.
  Edit(u"Dos bis"_s, u"R1"_s, {{u"R2"_s, 2}, {u"IBKR Gateway"_s, 1}});
  // One master and two slaves turn the count from 2 into 3, while the group's position stays the
  // same.
  tab.SaveButton()->click();
  EXPECT_EQ(Items(), (std::vector<QString>{u"Uno  (2 cuentas)"_s, u"Dos bis  (3 cuentas)"_s}));
}

TEST_F(CopyGroupsTabTest, ValidationFailuresShowTheFirstBrokenRule) {
  CopyGroupsTab& tab = NewTab();
  Edit(u"Fondo"_s, u"R1"_s, {});
  tab.AddSlaveButton()->click();  // a row without an account: dropped, so no slave at all
  tab.SaveButton()->click();
  EXPECT_EQ(Status(), u"El grupo necesita al menos una cuenta esclava");
  EXPECT_TRUE(StatusIsRed());
  // R1 is both master and slave here, which counts as the same account twice.
  Edit(u"Fondo"_s, u"R1"_s, {{u"R1"_s, 1}});
  tab.SaveButton()->click();
  EXPECT_EQ(Status(), u"Una misma cuenta no puede estar dos veces en el grupo");
  EXPECT_TRUE(store_.Load().empty());
  // Load() is empty for this test either way, since nothing was saved first; the absent file
  // proves that no write took place.
  EXPECT_FALSE(QFile::exists(QString::fromStdString(store_.Path())));
}

TEST_F(CopyGroupsTabTest, DeletedConnectionsLeaveTheirPlacesEmpty) {
  // "Borrada" is not a saved connection. It is the master of the first group and a slave of the
  // second, because the two cases end differently: a missing master blocks the save, a missing
  // slave is dropped.
  store_.Save(
      {Group("Viejo", "Borrada", {{"R1", 1}}), Group("Otro", "R1", {{"Borrada", 2}, {"R2", 1}})});
  CopyGroupsTab& tab = NewTab();
  EXPECT_EQ(tab.MasterBox()->currentIndex(), -1);
  tab.SaveButton()->click();
  EXPECT_EQ(Status(), u"El grupo necesita una cuenta maestra");

  tab.List()->setCurrentRow(1);
  // Choosing another group clears the error left by the previous one.
  EXPECT_EQ(Status(), u"");
  tab.SaveButton()->click();
  EXPECT_EQ(Status(), u"Guardado");
  // The row for "Borrada" has no account and is dropped, leaving R2 alone. Index 1 is "Otro",
  // still in second place.
  EXPECT_EQ(*store_.Load()[1].Slaves, (std::vector<core::CopyLink>{{"R2", 1}}));
}

TEST_F(CopyGroupsTabTest, OneSavedConnectionIsNotEnoughForAGroup) {
  // Removed before the tab is built, since the hint is expected at once. Only "IBKR Gateway" is
  // left.
  connections_->Remove("R1");
  connections_->Remove("R2");
  CopyGroupsTab& tab = NewTab();
  EXPECT_EQ(Status(),
            u"Hacen falta al menos dos conexiones guardadas (IBKR o Rithmic) para montar "
            u"un grupo.");
  // With one connection, the only group that can be filled in uses it twice, and the ordinary
  // validation refuses that.
  Edit(u"Fondo"_s, u"IBKR Gateway"_s, {{u"IBKR Gateway"_s, 1}});
  tab.SaveButton()->click();
  EXPECT_EQ(Status(), u"Una misma cuenta no puede estar dos veces en el grupo");
}

TEST_F(CopyGroupsTabTest, DeletingTheLastGroupStartsANewOne) {
  store_.Save({Group("Fondo", "R1", {{"R2", 1}})});
  QSignalSpy changed(destinations_.get(), &core::TradingDestinations::GroupsChanged);
  CopyGroupsTab& tab = NewTab();
  ASSERT_TRUE(tab.DeleteButton()->isEnabled());
  tab.DeleteButton()->click();
  EXPECT_EQ(changed.count(), 1);
  // With no group left the editor goes back to the state of a new one: empty name, one row, and
  // nothing to delete.
  EXPECT_EQ(tab.List()->count(), 0);
  EXPECT_FALSE(tab.DeleteButton()->isEnabled());
  EXPECT_EQ(tab.NameBox()->text(), u"");
  EXPECT_EQ(tab.SlaveRows().size(), 1u);
  EXPECT_TRUE(store_.Load().empty());
}

TEST_F(CopyGroupsTabTest, AFailingWriteIsShownAndTheGroupsStayAsSaved) {
  store_.Save({Group("Fondo", "R1", {{"R2", 1}})});
  QSignalSpy changed(destinations_.get(), &core::TradingDestinations::GroupsChanged);
  CopyGroupsTab& tab = NewTab();
  test::CapturedLog log;
  {
    // Writes to the groups file fail with a full disk until this block ends.
    const core::InjectedFileFault full(core::FileOperation::Write, store_.Path(), ENOSPC);
    tab.DeleteButton()->click();
    EXPECT_TRUE(Status().startsWith(u"No se pudo: "_s)) << Status().toStdString();
    EXPECT_TRUE(StatusIsRed());
    // The failed deletion must not touch the list: "Fondo" is still shown and can still be
    // deleted.
    EXPECT_EQ(Items(), std::vector<QString>{u"Fondo  (2 cuentas)"_s});
    EXPECT_TRUE(tab.DeleteButton()->isEnabled());

    Edit(u"Nuevo"_s, u"R2"_s, {{u"R1"_s, 2}});
    // The edit above changed the fields of "Fondo", which is still open. New leaves that group
    // unsaved and starts another, so the fields have to be filled in again.
    tab.NewButton()->click();
    Edit(u"Nuevo"_s, u"R2"_s, {{u"R1"_s, 2}});
    tab.SaveButton()->click();
    EXPECT_TRUE(Status().startsWith(u"No se pudo: "_s));
    EXPECT_EQ(Items(), std::vector<QString>{u"Fondo  (2 cuentas)"_s});
  }
  // Neither the failed deletion nor the failed save may announce a change.
  EXPECT_EQ(changed.count(), 0);
  // The list the tab edits is the saved one: the next save does not carry the failed changes.
  tab.SaveButton()->click();
  EXPECT_EQ(Status(), u"Guardado");
  // "Fondo" survived the failed deletion, and "Nuevo", still in the editor, is added once, after
  // it.
  ASSERT_EQ(store_.Load().size(), 2u);
  EXPECT_EQ(store_.Load()[0].Name, "Fondo");
  EXPECT_EQ(store_.Load()[1].Name, "Nuevo");
}

// A file the user may not read does not stop the tab (and the main window holding it) from
// being built; saving over that file then refuses and leaves it as it was.
TEST_F(CopyGroupsTabTest, AnUnreadableFileIsShownAndNotWrittenOver) {
  store_.Save({Group("Fondo", "R1", {{"R2", 1}})});
  // Keeps the content from before the fault, to compare with the file at the end.
  const std::optional<std::string> saved = core::ReadFileIfExists(store_.Path());
  QSignalSpy changed(destinations_.get(), &core::TradingDestinations::GroupsChanged);
  // Created before the tab, because the message counted below is logged while the tab is being
  // built.
  test::CapturedLog log;
  const QString read_failure =
      u"No se pudo leer «"_s + QString::fromStdString(store_.Path()) + u"»"_s;
  {
    const core::InjectedFileFault denied(core::FileOperation::Read, store_.Path(), EACCES);
    CopyGroupsTab& tab = NewTab();
    EXPECT_EQ(tab.List()->count(), 0);
    EXPECT_TRUE(Status().startsWith(u"No se pudieron leer los grupos: "_s + read_failure))
        << Status().toStdString();
    EXPECT_TRUE(StatusIsRed());
    EXPECT_EQ(log.Count("No se pudieron leer los grupos de copia"), 1);

    Edit(u"Nuevo"_s, u"R2"_s, {{u"R1"_s, 2}});
    tab.SaveButton()->click();
    // The reason given is the read failure, not a write failure: saving has to read the file first
    // and stops there.
    EXPECT_TRUE(Status().startsWith(u"No se pudo: "_s + read_failure)) << Status().toStdString();
    EXPECT_TRUE(StatusIsRed());
    EXPECT_EQ(tab.List()->count(), 0);
  }
  EXPECT_EQ(changed.count(), 0);
  // The fault has ended with its block, so this reads the real content. No ".bak-original" copy
  // may appear either, since nothing was replaced.
  EXPECT_EQ(core::ReadFileIfExists(store_.Path()), saved);
  EXPECT_FALSE(QFile::exists(QString::fromStdString(store_.Path() + ".bak-original")));
}

}  // namespace
}  // namespace vc::app
