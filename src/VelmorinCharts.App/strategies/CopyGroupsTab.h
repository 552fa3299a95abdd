#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "core/strategies/CopyGroup.h"
#include "core/strategies/CopyGroupStore.h"
#include "core/trading/TradingDestinations.h"

namespace vc::app {

// The editor of the copy groups in the left panel's "Grupos" tab: the saved groups, and one group
// at a time (name, master, slaves with multipliers) over the saved IBKR and Rithmic connections.
// It validates, saves through the store and tells every trading panel that the groups changed.
// A save that fails shows "No se pudo: " and the message in red and leaves the groups as saved;
// groups that cannot be read show "No se pudieron leer los grupos: " and the message in red.
// UI thread only.
class CopyGroupsTab : public QWidget {
  Q_OBJECT

 public:
  static constexpr char ErrorColour[] = "#ff6b6b";
  static constexpr char HintColour[] = "#808080";
  static constexpr int MaxMultiplier = core::CopyGroupStore::DefaultMaxMultiplier;

  // The accounts offered are the connections saved now. Both outlive the tab.
  CopyGroupsTab(core::TradingDestinations& destinations, const core::CopyGroupStore& store,
                QWidget* parent = nullptr);

  QListWidget* List() const { return list_; }
  QPushButton* NewButton() const { return new_button_; }
  QPushButton* DeleteButton() const { return delete_button_; }
  QLineEdit* NameBox() const { return name_box_; }
  QComboBox* MasterBox() const { return master_box_; }
  QPushButton* AddSlaveButton() const { return add_slave_button_; }
  QPushButton* SaveButton() const { return save_button_; }
  QLabel* Status() const { return status_; }
  // The account drop-down and the multiplier box of each slave row, in order.
  struct SlaveRow {
    QWidget* Row = nullptr;
    QComboBox* Account = nullptr;
    QSpinBox* Multiplier = nullptr;
    QPushButton* Remove = nullptr;
  };
  const std::vector<SlaveRow>& SlaveRows() const { return rows_; }

 private:
  void Build();
  void ReloadList(const std::optional<std::string>& select = std::nullopt);
  void LoadGroup(int index);
  void StartNewGroup();
  void AddSlaveRow(const std::optional<std::string>& account, int multiplier);
  void RemoveSlaveRow(QWidget* row);
  void ClearSlaveRows();
  core::CopyGroup ReadEditor() const;
  void SaveGroup();
  void DeleteGroup();
  // Writes the groups; on failure shows it and puts back `before`. True when written.
  bool Store(const std::vector<core::CopyGroup>& before);
  void ShowStatus(const QString& text, const char* colour);
  void UpdateDeleteButton();

  core::TradingDestinations& destinations_;
  const core::CopyGroupStore& store_;
  std::vector<std::string> accounts_;
  std::vector<core::CopyGroup> groups_;
  std::optional<std::string> editing_;

  QListWidget* list_ = nullptr;
  QPushButton* new_button_ = nullptr;
  QPushButton* delete_button_ = nullptr;
  QLineEdit* name_box_ = nullptr;
  QComboBox* master_box_ = nullptr;
  QVBoxLayout* rows_layout_ = nullptr;
  std::vector<SlaveRow> rows_;
  QPushButton* add_slave_button_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* save_button_ = nullptr;
};

}  // namespace vc::app
