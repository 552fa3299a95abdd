#pragma once

#include <QColor>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFuture>
#include <QLabel>
#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <optional>
#include <vector>

#include "core/options/OptionOrderPlan.h"
#include "ibkr/options/OptionOrderOutcome.h"
#include "ibkr/options/TwsOptionOrders.h"

namespace vc::app {

// The modal dialog through which an option strategy becomes an IBKR order: it shows the account
// and the legs, takes the limit price per share with the resulting debit or credit, asks IBKR for
// a what-if check, sends the real order (a limit for the day), follows that order's status and
// can ask for its cancellation. It sends at most one real order; closing it leaves a sent order
// working at IBKR.
//
// Threads: UI thread only. The order connection raises its updates on its reader thread; they
// are posted here and dropped once the dialog has closed or gone.
class OptionOrderDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 680;
  static constexpr double MinimumPrice = -100000;
  static constexpr double MaximumPrice = 100000;

  // The order connection must outlive the dialog, or its going is noticed and nothing more is
  // sent.
  OptionOrderDialog(core::OptionOrderPlan plan, ibkr::TwsOptionOrders& orders,
                    QWidget* owner = nullptr);
  ~OptionOrderDialog() override;

  // Opens the dialog window-modal over the owner; the future finishes when it has closed. The
  // dialog deletes itself once closed.
  static QFuture<void> OpenAsync(QWidget* owner, core::OptionOrderPlan plan,
                                 ibkr::TwsOptionOrders& orders);

  // The price box's value.
  double OrderPrice() const;
  // Recomputes the debit or credit line; on every change of the price.
  void RefreshAmount();
  std::optional<QString> PriceProblem() const;
  // The what-if check or the real order; finishes once the answer is shown.
  QFuture<void> SubmitAsync(bool what_if);
  // Asks IBKR to cancel the sent order; nothing before one was sent.
  void CancelSent();
  // A status change of an order; may be called on any thread while the dialog exists.
  void OnUpdated(const ibkr::OptionOrderUpdate& update);
  void SetBusy(bool busy, const QString& text = {});
  // The status line, in white without a colour.
  void Show(const QString& text, std::optional<QColor> colour = std::nullopt);

  bool Sent() const { return sent_; }
  int SentOrderId() const { return sent_order_id_; }
  const core::OptionOrderPlan& Plan() const { return plan_; }
  QDoubleSpinBox* PriceBox() const { return price_box_; }
  QLabel* PriceCaption() const { return price_caption_; }
  QLabel* AccountLine() const { return account_line_; }
  const QList<QLabel*>& LegLines() const { return leg_lines_; }
  QLabel* AmountText() const { return amount_text_; }
  QLabel* StatusText() const { return status_text_; }
  QColor StatusColour() const { return status_colour_; }
  QColor AmountColour() const { return amount_colour_; }
  QPushButton* CloseButton() const { return close_; }
  QPushButton* CancelOrderButton() const { return cancel_order_; }
  QPushButton* WhatIfButton() const { return what_if_; }
  QPushButton* SendButton() const { return send_; }

 protected:
  void done(int result) override;

 private:
  // Posts an update to the dialog behind the guard, if it is still there then.
  static void Post(QPointer<OptionOrderDialog> dialog, const ibkr::OptionOrderUpdate& update);
  void Apply(const ibkr::OptionOrderUpdate& update);
  void Settle(const QFuture<ibkr::OptionOrderOutcome>& answer, bool what_if);
  void Unsubscribe();
  void FitHeight();

  const core::OptionOrderPlan plan_;
  QPointer<ibkr::TwsOptionOrders> orders_;
  QMetaObject::Connection updated_;
  bool closed_ = false;
  bool sent_ = false;
  int sent_order_id_ = 0;
  // Updates that came while a real order was on its way, before its id was known.
  bool sending_ = false;
  std::vector<ibkr::OptionOrderUpdate> early_updates_;
  QColor status_colour_{Qt::white};
  QColor amount_colour_;

  QDoubleSpinBox* price_box_ = nullptr;
  QLabel* price_caption_ = nullptr;
  QLabel* account_line_ = nullptr;
  QList<QLabel*> leg_lines_;
  QLabel* amount_text_ = nullptr;
  QLabel* status_text_ = nullptr;
  QPushButton* close_ = nullptr;
  QPushButton* cancel_order_ = nullptr;
  QPushButton* what_if_ = nullptr;
  QPushButton* send_ = nullptr;
};

}  // namespace vc::app
