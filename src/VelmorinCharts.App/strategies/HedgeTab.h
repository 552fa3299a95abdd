#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <vector>

#include "VelmorinCharts.App/dialogs/ClippedNumberBox.h"
#include "core/strategies/HedgeStrategyManager.h"

namespace vc::app {

// The hedge's page in the left panel: the strategy row with its contracts, simulated P&L,
// Play/Stop and configuration, the simulation's status, the real orders' state with their two
// buttons, a summary and the newest simulated hedges. Redrawn on every change of the manager,
// which it does not own. UI thread only.
class HedgeTab : public QWidget {
  Q_OBJECT

 public:
  static constexpr int ListedHedges = 20;
  static inline const QColor Warning{QRgb{0xd29922}};

  explicit HedgeTab(core::HedgeStrategyManager* manager, QWidget* parent = nullptr);
  ~HedgeTab() override;

  void Refresh();
  void RefreshReal();

  // "#3fb950" above zero, "#f85149" below, grey at zero.
  static QColor Tint(double value);
  // "+1.50", "-2.25", "0.00".
  static QString SignedPoints(double points);
  // The local time as "dd MMM HH:mm" in Spanish.
  static QString Stamp(double unix_seconds);

  ClippedNumberBox* ContractsBox() const { return contracts_; }
  QLabel* PnlText() const { return pnl_; }
  QPushButton* PlayButton() const { return play_; }
  QPushButton* ConfigureButton() const { return configure_; }
  QLabel* StatusText() const { return status_; }
  QPushButton* RealButton() const { return real_; }
  QPushButton* CloseRealButton() const { return close_real_; }
  QLabel* RealStatusText() const { return real_status_; }
  QLabel* SummaryText() const { return summary_; }
  int ListedRows() const { return static_cast<int>(rows_.size()); }
  // The four cells of a listed row, newest row first.
  QStringList RowCells(int row) const;
  QColor RowCellColour(int row, int cell) const;

 private:
  QWidget* BuildHeader();
  QWidget* BuildStrategyRow();
  void FillList();
  void Toggle();
  void SaveContracts();
  void ConfigureAsync();
  void ToggleRealAsync();
  void CloseRealAsync();
  void ApplySettings(const core::HedgeSettings& settings);
  void ShowRealLine(const QString& text, const QColor& colour);
  bool InWindow() const;

  // The window owns it and may let it go before its widgets: the tab then does nothing.
  QPointer<core::HedgeStrategyManager> manager_;
  ClippedNumberBox* contracts_ = nullptr;
  QLabel* pnl_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* configure_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* real_ = nullptr;
  QPushButton* close_real_ = nullptr;
  QLabel* real_status_ = nullptr;
  QLabel* summary_ = nullptr;
  QVBoxLayout* list_ = nullptr;
  std::vector<std::array<QLabel*, 4>> rows_;
  // The user is typing in the contracts box: redraws leave it alone until editing finishes.
  bool typing_contracts_ = false;
  // Why the last edit of the settings could not be written; shown until the next edit.
  QString save_failure_;
};

}  // namespace vc::app
