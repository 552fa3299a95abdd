#pragma once

#include <QFuture>
#include <QGridLayout>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <string>

#include "core/options/OptionStrategy.h"
#include "core/options/StrategyPayoff.h"
#include "ibkr/options/TwsOptionOrders.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace vc::app {

class PayoffChart;

// The lower area of the option chain window: the legs of the strategy with their quantity boxes
// and their "Invertir" and "Quitar" buttons, the net premium, the extremes and break-evens at
// expiry, the put credit spread's verdict, the payoff chart and the bar that sends the strategy
// to IBKR through the order dialog. The panel is rebuilt only when the legs, their quantities or
// prices, or the amount-privacy switch changed since the last rebuild, so chain publications
// whose quotes leave the legs alone cost nothing. UI thread only.
class OptionStrategyBuilder : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto Hint =
      "Pulsa en el ask de una opción para comprarla o en su bid para venderla.";
  static constexpr auto NoAccountText =
      "Conecta con IBKR para enviar órdenes: aún no se conoce la cuenta.";
  static constexpr int MinQuantity = 1;
  static constexpr int MaxQuantity = 999;
  static constexpr int MaxQuantityLength = 3;
  static constexpr int MaxOrderContracts = 10;
  static constexpr int MaxSpreadContracts = 5;

  // The order connection of the account in use; null while that account is not known.
  using OrderConnectionSource = std::function<ibkr::TwsOptionOrders*()>;

  // The strategy is the window's and outlives the builder.
  OptionStrategyBuilder(core::OptionStrategy& strategy, OrderConnectionSource orders,
                        QWidget* parent = nullptr);

  // Redraws the panel, the send bar and the payoff chart when the full signature changed; the
  // spot is the underlying's last price (0 when none is known).
  void Rebuild(double spot);
  // Plans the order and shows the order dialog modally, or says in the send note why not;
  // finishes once the dialog has closed.
  QFuture<void> OpenOrderDialogAsync();
  // Gives the focus to the quantity box drawn for the leg, the caret after its last character.
  void FocusQuantityBoxAtEnd(const std::string& key);

  QWidget* Panel() const { return panel_; }
  QWidget* SendBar() const { return send_bar_; }
  QPushButton* SendButton() const { return send_button_; }
  QLabel* SendNote() const { return send_note_; }
  PayoffChart* Payoff() const { return payoff_; }
  // The quantity box last drawn for the leg, or null.
  QLineEdit* QuantityBox(const std::string& key) const;

 signals:
  // The builder changed the strategy itself; the window brings everything up to date.
  void StrategyChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ClearPanel();
  void Append(QWidget* widget);
  QWidget* Header();
  QWidget* LegRow(const core::StrategyLeg& leg);
  QLineEdit* MakeQuantityBox(const core::StrategyLeg& leg);
  QPushButton* LegButton(const QString& text, std::function<void()> action);
  QWidget* Metrics(const core::PayoffSummary& summary);
  QWidget* Metric(const QString& label, const QString& value, const QColor& colour);
  QWidget* CreateSendBar();
  void ShowPayoffColumn(bool shown);
  // The leg the box edits, looked up afresh; null once it is gone.
  const core::StrategyLeg* LegOf(const std::string& key) const;
  void ApplyWhileTyping(QLineEdit* box, const std::string& key);
  void ApplyAndNormalize(QLineEdit* box, const std::string& key);
  std::optional<int> ParseQuantity(const QString& text) const;

  core::OptionStrategy& strategy_;
  OrderConnectionSource orders_;
  QString full_signature_;
  bool signature_drawn_ = false;
  // Set while the rows are replaced: the old boxes' focus and text events then do nothing.
  bool rebuilding_ = false;
  std::map<std::string, QPointer<QLineEdit>> quantity_boxes_;

  QScrollArea* scroll_ = nullptr;
  QWidget* panel_ = nullptr;
  QVBoxLayout* panel_layout_ = nullptr;
  QWidget* send_bar_ = nullptr;
  QPushButton* send_button_ = nullptr;
  QLabel* send_note_ = nullptr;
  PayoffChart* payoff_ = nullptr;
  // The payoff's column, beside the strategy only while there is a payoff to draw.
  QWidget* chart_column_ = nullptr;
  QGridLayout* columns_ = nullptr;
};

}  // namespace vc::app
