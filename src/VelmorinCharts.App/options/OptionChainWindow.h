#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>
#include <optional>
#include <string>

#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/options/OptionChainService.h"
#include "core/options/OptionChainState.h"
#include "core/options/OptionChainWindowState.h"
#include "core/options/OptionStrategy.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace vc::app {

class OptionChainTable;
class OptionStrategyBuilder;

// The tool window over the IBKR option chain of one underlying of the watch list: a toolbar to
// choose the underlying, the expiration and the strikes shown around the money, the chain table,
// and below it the strategy builder. A click on a quote adds a leg to the strategy (an ask or any
// other cell buys, a bid sells) or takes the leg there away; the legs of the chain shown follow
// its prices. The chain runs while the window is open. Its place, size, always-on-top flag,
// underlying and strikes are kept in "option_chain_window.json"; the strategy is not.
//
// UI thread only: the chain service publishes on the UI thread and the window only reads the
// immutable states it publishes.
class OptionChainWindow : public QWidget {
  Q_OBJECT

 public:
  using SavedState = core::OptionChainWindowState;

  static constexpr int DefaultWidth = 900;
  static constexpr int DefaultHeight = 800;
  static constexpr int MinimumWidth = 620;
  static constexpr int MinimumHeight = 300;

  // The services are shared and outlive the window, which starts nothing on them until shown.
  OptionChainWindow(OptionChainService& service, QuotesService& quotes,
                    const std::string& data_folder, QWidget* parent = nullptr);
  ~OptionChainWindow() override;

  // Brings the whole window up to the chain's last publication.
  void Rebuild();
  // Brings the table's selection and the strategy builder up to the strategy.
  void RebuildStrategy();

  // The strategy's leg at a quote of the shown expiration, or null.
  const core::StrategyLeg* FindLeg(const core::OptionChainState& state, double strike,
                                   bool is_call) const;
  bool IsSelected(const core::OptionChainState& state, double strike, bool is_call,
                  int column) const;
  // Side +1 buys, -1 sells: takes away a leg of that side at the quote, or adds one contract.
  void ToggleLeg(const core::OptionChainState& state, double strike, bool is_call, int side);
  void AddLeg(const core::OptionChainState& state, double strike, bool is_call, int side);
  // Prices the legs of the shown expiration at their quotes: the ask for a purchase, the bid for
  // a sale; a missing quote keeps the last price.
  void RefreshLegPrices(const core::OptionChainState& state);
  void RestoreState();
  void SaveState();

  core::OptionStrategy& Strategy() { return strategy_; }
  double LastUnderlyingPrice() const { return last_underlying_price_; }
  const std::optional<std::string>& RestoredUnderlying() const { return restored_underlying_; }
  const std::string& StatePath() const { return state_path_; }
  QComboBox* UnderlyingBox() const { return underlying_box_; }
  QComboBox* ExpiryBox() const { return expiry_box_; }
  QComboBox* StrikesBox() const { return strikes_box_; }
  QPushButton* RecenterButton() const { return recenter_; }
  QPushButton* TopmostToggle() const { return topmost_; }
  QLabel* StatusLine() const { return status_; }
  OptionChainTable* Table() const { return table_; }
  OptionStrategyBuilder* Builder() const { return builder_; }

 signals:
  // The window has closed; the application forgets it.
  void Closed();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QWidget* HeaderRow();
  void Opened();
  void UpdateChoices(const core::OptionChainState& state);
  // Gives the combo its items when their joined text changed, and selects the wanted item when
  // the index differs.
  static void Refresh(QComboBox* combo, const QStringList& items,
                      const std::optional<QString>& selected, QString& applied_items);
  void RedrawTable(const std::shared_ptr<const core::OptionChainState>& state);
  void OnUnderlyingChosen(int index);
  void OnExpiryChosen(int index);
  void OnStrikesChosen(int index);
  void Recenter();
  void SetTopmost(bool topmost);
  void LoadUnderlying(const core::Instrument& instrument);

  OptionChainService& service_;
  QPointer<QuotesService> quotes_;
  const std::string state_path_;
  core::OptionStrategy strategy_;
  std::optional<std::string> restored_underlying_;
  double last_underlying_price_ = 0;
  bool updating_choices_ = false;
  bool opened_ = false;
  bool closed_ = false;
  QString applied_underlyings_;
  QString applied_expiries_;
  QString structure_signature_;
  bool structure_drawn_ = false;
  // The state the table shows, whose selection follows the strategy.
  std::shared_ptr<const core::OptionChainState> shown_state_;
  QMetaObject::Connection changed_;

  QComboBox* underlying_box_ = nullptr;
  QComboBox* expiry_box_ = nullptr;
  QComboBox* strikes_box_ = nullptr;
  QPushButton* recenter_ = nullptr;
  QPushButton* topmost_ = nullptr;
  QLabel* status_ = nullptr;
  OptionChainTable* table_ = nullptr;
  OptionStrategyBuilder* builder_ = nullptr;
};

}  // namespace vc::app
