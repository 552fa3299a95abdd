#pragma once

#include <QColor>
#include <QFrame>
#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "VelmorinCharts.App/connections/ConnectionStatus.h"

namespace vc::app {

class IbkrConnection;
class RithmicConnection;

// The strip at the bottom of a chart window: the IBKR and Rithmic states with a "REAL" badge for
// each live connection, the chart's discarded ticks and latency, the IBKR sub-account button, the
// connections button, a hint or message text and the version. It asks once per IBKR connection
// which account to use when the gateway user manages several and none was chosen yet.
//
// UI thread only. Both connections raise Changed on any thread; that only queues a Refresh here,
// and the bar stops listening when it leaves its window.
class IbkrStatusBar : public QFrame {
  Q_OBJECT

 public:
  // One coloured state text.
  struct StateText {
    QString Text;
    QColor Colour;
    bool operator==(const StateText&) const = default;
  };

  // Whether the Rithmic state is wanted while Rithmic is disconnected.
  using RithmicWanted = std::function<bool()>;

  IbkrStatusBar(IbkrConnection& ibkr, RithmicConnection* rithmic, RithmicWanted rithmic_wanted = {},
                QWidget* parent = nullptr);

  // The IBKR part, the first-use account choice when due, then the Rithmic part.
  void Refresh();
  // Hides the latency text without a value; a value shows "📡 " + prefix + ms + " ms".
  void SetLatency(std::optional<int64_t> average_ms, int level, bool alert, const QString& prefix);
  void SetDiscardedTicks(int64_t count);
  // The message text at the right: the window's hint, or the last account change's error.
  void SetHintText(const QString& text);
  QString HintText() const { return message_->text(); }
  // Puts an item first in the row of states.
  void InsertFirst(QWidget* item);

  // Asks, then moves the connection to the account; an error shows in the message text.
  QFuture<void> ChangeAccountAsync(const std::string& account);
  // The account menu at the account button: one item per account, the current one marked.
  QMenu* OpenAccountMenu();
  // Asks for the account to use when the connection needs one and nobody asked yet.
  void OfferAccountChoice();

  static StateText IbkrState(const ConnectionFacades& facades, std::optional<double> latency_ms);
  // None when the Rithmic part is hidden.
  static std::optional<StateText> RithmicState(const ConnectionFacades& facades, bool has_rithmic,
                                               bool wanted);
  // Connected on a live port.
  static bool IbkrIsReal(const ConnectionFacades& facades);
  // An account whose identity has not arrived counts as real.
  static bool RithmicIsReal(const ConnectionFacades& facades);

  QLabel* IbkrText() const { return ibkr_text_; }
  QPushButton* AccountButton() const { return account_button_; }
  QWidget* IbkrRealBadge() const { return ibkr_real_; }
  QLabel* RithmicText() const { return rithmic_text_; }
  QWidget* RithmicRealBadge() const { return rithmic_real_; }
  QLabel* DiscardedText() const { return discarded_; }
  QLabel* LatencyText() const { return latency_; }
  QPushButton* ConnectionsButton() const { return connections_button_; }
  QLabel* MessageText() const { return message_; }
  QLabel* VersionText() const { return version_; }

 signals:
  void ConnectionsRequested();

 protected:
  bool event(QEvent* event) override;

 private:
  void Subscribe();
  void Unsubscribe();
  bool InWindow() const;
  void ShowError(const std::optional<std::string>& error);

  IbkrConnection& ibkr_;
  RithmicConnection* rithmic_;
  RithmicWanted rithmic_wanted_;
  bool subscribed_ = false;

  QHBoxLayout* row_;
  QLabel* ibkr_text_;
  QPushButton* account_button_;
  QWidget* ibkr_real_;
  QLabel* rithmic_text_;
  QWidget* rithmic_real_;
  QLabel* discarded_;
  QLabel* latency_;
  QPushButton* connections_button_;
  QLabel* message_;
  QLabel* version_;
};

}  // namespace vc::app
