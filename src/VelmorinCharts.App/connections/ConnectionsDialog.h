#pragma once

#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/connections/ConnectionEditor.h"
#include "VelmorinCharts.App/connections/ConnectionStatus.h"
#include "VelmorinCharts.App/connections/ConnectionsTable.h"
#include "core/settings/ConnectionStore.h"

namespace vc::app {

class IbkrConnection;
class RithmicConnection;

// "Conexiones": the saved broker connections with their live state, edited in a form below the
// table and connected or disconnected by hand; the state line and the latest messages of the
// connection of the selected entry sit under the table.
//
// UI thread only. The store is touched on the UI thread alone; the two connections raise
// Changed on any thread, which only queues a refresh here. Connects and disconnects continue on
// the UI thread, and nothing of them runs once the dialog is gone. While any connect runs,
// whoever started it, nothing can be edited, removed, connected or added.
class ConnectionsDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 1080;
  static constexpr size_t MessageLines = 6;

  ConnectionsDialog(core::ConnectionStore& store, IbkrConnection& ibkr, RithmicConnection& rithmic,
                    QWidget* owner = nullptr);

  // The row actions. Each completes once the table shows the outcome.
  QFuture<void> ConnectAsync(const core::Connection& connection);
  QFuture<void> DisconnectAsync(const core::Connection& connection);

  // A new entry of that kind in the editor, with a name no entry has.
  void StartNew(core::ConnectionKind kind);
  void OpenEditor(const core::Connection& connection);
  void Save();
  void Remove(const core::Connection& connection);
  // Rereads the store and the connections and rebuilds the table.
  void RefreshStatus();
  // base, or base + " 2", " 3"... the first no entry has (letter case ignored).
  std::string UniqueName(const std::string& base) const;

  const std::optional<std::string>& SelectedName() const { return selected_name_; }
  const std::optional<std::string>& EditingName() const { return editing_name_; }
  bool Busy() const { return busy_; }
  ConnectionsTable* Table() const { return table_; }
  ConnectionEditor* Editor() const { return editor_; }
  QLabel* StatusLine() const { return status_; }
  QLabel* MessageLog() const { return messages_; }
  QPushButton* AddIbkrButton() const { return add_ibkr_; }
  QPushButton* AddRithmicButton() const { return add_rithmic_; }
  QPushButton* CloseButton() const { return close_; }

 private:
  QWidget* BuildFooter();
  void Subscribe();
  void Unsubscribe();
  void ScheduleRefresh();
  // Selects name (none keeps the selection), falls back to the first entry, then refreshes.
  void ReloadList(const std::optional<std::string>& name);
  void LoadEditor(const core::Connection& connection, bool is_new);
  void ShowEditor(bool visible);
  void CancelEdit();
  // A red text in the state line that stays until the user's next action.
  void ShowProblem(const std::string& text);
  void ChangeAutoConnect(const std::string& name, bool value);
  void ChangeProvider(const std::string& name, bool value);
  void RunRowAction(const std::string& name, bool connect);
  bool EditorHolds(const std::string& name) const;

  core::ConnectionStore& store_;
  IbkrConnection& ibkr_;
  RithmicConnection& rithmic_;
  std::vector<std::string> names_;
  std::optional<std::string> selected_name_;
  std::optional<std::string> editing_name_;
  bool busy_ = false;
  std::optional<std::string> problem_;
  QTimer refresh_timer_;

  ConnectionsTable* table_;
  ConnectionEditor* editor_;
  QLabel* status_;
  QLabel* messages_;
  QPushButton* add_ibkr_ = nullptr;
  QPushButton* add_rithmic_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace vc::app
