#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "VelmorinCharts.App/options/GreeksStateJson.h"
#include "VelmorinCharts.App/options/OptionsGreeksService.h"
#include "core/options/OptionPosition.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vc::app {

class GreeksTable;

// The greeks of the account's option positions as the greeks service publishes them: the
// exposure per underlying, profit and loss scenarios for moves of the underlying and shifts of
// implied volatility, and the positions with their greeks. While it is open it asks the service
// to run its feed. Money follows the amount privacy switch. Its size, position and
// always-on-top choice are kept in "greeks_window.json" of the data folder. UI thread only.
class GreeksWindow : public QWidget {
  Q_OBJECT

 public:
  using SavedState = GreeksWindowState;

  static constexpr int MinimumWidth = 560;
  static constexpr int MinimumHeight = 320;
  static inline const QString AllUnderlyings = QStringLiteral("Todos");
  static inline const QColor PositiveColour{QRgb{0x26a69a}};
  static inline const QColor NegativeColour{QRgb{0xef5350}};

  // The service must outlive the window.
  GreeksWindow(OptionsGreeksService& service, const std::string& data_folder,
               QWidget* parent = nullptr);
  ~GreeksWindow() override;

  // White while amounts are hidden, for a column outside the coloured ones and for a missing
  // value; otherwise by the value's sign (white for 0).
  static QColor ColorOf(int column, const std::set<int>& coloured,
                        const std::vector<std::optional<double>>& values);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Rebuild();
  QWidget* Section(const QString& title, QWidget* content);
  GreeksTable* ExposureTable(const std::vector<core::OptionPosition>& positions) const;
  QWidget* ScenarioArea(const std::vector<core::OptionPosition>& positions);
  GreeksTable* PositionsTable(const std::vector<core::OptionPosition>& positions) const;
  void FillSelector(const std::vector<core::OptionPosition>& positions);
  void ChooseUnderlying(const QString& underlying);
  void SetTopmost(bool on);
  void RestoreState();
  void SaveState() const;
  // Gives the service up: no more rebuilds, the feed no longer wanted.
  void Release();

  OptionsGreeksService* service_;
  const std::string state_path_;
  QString chosen_ = AllUnderlyings;
  QLabel* status_;
  QCheckBox* topmost_;
  QComboBox* selector_;
  QWidget* sections_;
  QVBoxLayout* stack_;
  bool opened_ = false;
  bool released_ = false;
};

}  // namespace vc::app
