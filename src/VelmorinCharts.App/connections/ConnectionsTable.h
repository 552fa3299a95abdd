#pragma once

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <string>
#include <vector>

#include "core/settings/Connection.h"

namespace vc::app {

// The table of the connections dialog: a header, the built-in simulated connection and one row
// per saved entry with its state, its two flags and its edit, remove and connect buttons. It is
// rebuilt whole on every refresh; a row's requests name the entry. UI thread only.
class ConnectionsTable : public QWidget {
  Q_OBJECT

 public:
  // One saved entry as the table shows it.
  struct Entry {
    core::Connection Connection;
    bool Connected = false;
    bool Connecting = false;
  };
  // The widgets of one row; row 0 (the simulated connection) has only its texts.
  struct Row {
    QLabel* Kind = nullptr;
    QLabel* Name = nullptr;
    QLabel* State = nullptr;
    QCheckBox* AutoConnect = nullptr;
    QCheckBox* Provider = nullptr;
    QPushButton* Edit = nullptr;
    QPushButton* Remove = nullptr;
    QPushButton* Action = nullptr;
  };

  static constexpr auto RemoveFlyoutName = "ConnectionRemoveFlyout";

  explicit ConnectionsTable(QWidget* parent = nullptr);

  // Replaces every row. While busy no row can be edited, removed, connected or disconnected.
  void Rebuild(const std::vector<Entry>& entries, bool busy);
  const std::vector<Row>& Rows() const { return rows_; }

 signals:
  void EditRequested(const std::string& name);
  // Confirmed in the remove button's pop-up.
  void RemoveRequested(const std::string& name);
  void ConnectRequested(const std::string& name);
  void DisconnectRequested(const std::string& name);
  void AutoConnectChanged(const std::string& name, bool value);
  void ProviderChanged(const std::string& name, bool value);

 private:
  QWidget* HeaderRow();
  QWidget* SimulatedRow();
  QWidget* EntryRow(const Entry& entry, int index, bool busy);
  QPushButton* RemoveButton(const std::string& name, bool enabled);
  QPushButton* ActionButton(const Entry& entry, bool busy);

  std::vector<QWidget*> row_widgets_;
  std::vector<Row> rows_;
};

}  // namespace vc::app
