/*
 * Builds a one-row strip of labels and buttons and keeps it in step with two broker connections.
 * Construction, a Changed signal or a new parent leads to Refresh, which takes a snapshot of both
 * connections and lets static functions turn it into texts, colours and badge visibility. Losing
 * the parent ends the listening, and gaining one resumes it. Account changes run as chains of
 * futures, from a question to the connection's answer, and an error from that answer ends in the
 * message text. Latency, discarded ticks and the hint come from setter calls, and Refresh leaves
 * them alone.
 */
#include "VelmorinCharts.App/window/IbkrStatusBar.h"

#include <QEvent>
#include <QPromise>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/connections/AccountChoiceDialog.h"
#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/ElidedLabel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/app/AppVersion.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/ExceptionText.h"
#include "core/util/NumberFormat.h"

namespace vc::app {

namespace {

using ibkr::TwsConnectionState;

constexpr QRgb kGreen = 0x3fb950;
constexpr QRgb kAmber = 0xd29922;
constexpr QRgb kRed = 0xff6b6b;
constexpr QRgb kGrey = 0x808080;
constexpr QRgb kBackground = 0x0e1116;
constexpr QRgb kBadge = 0xb62324;
constexpr auto kPlugIcon =
    u"M5.5,2 V5.5 M10.5,2 V5.5 M3.5,5.5 H12.5 V8.5 A4.5,4.5 0 0 1 3.5,8.5 Z M8,13 V15";

QString Q(const std::string& text) { return QString::fromStdString(text); }

void Show(QLabel* label, const IbkrStatusBar::StateText& state, int weight = QFont::Normal) {
  label->setText(state.Text);
  label->setStyleSheet(
      QStringLiteral("color: %1; font-weight: %2;").arg(CssColour(state.Colour)).arg(weight));
}

// The selector needs the object name: QLabel derives from QFrame, so a plain QFrame rule would
// also style the label inside. The badge starts hidden until Refresh finds a live connection.
QWidget* RealBadge() {
  auto* badge = new QFrame;
  badge->setObjectName(QStringLiteral("RealBadge"));
  badge->setStyleSheet(QStringLiteral("QFrame#RealBadge { background: %1; border-radius: 3px; }")
                           .arg(CssColour(QColor(kBadge))));
  auto* layout = new QHBoxLayout(badge);
  layout->setContentsMargins(6, 1, 6, 1);
  layout->addWidget(KitLabel(QStringLiteral("REAL"), 11, Qt::white, QFont::Bold));
  badge->hide();
  return badge;
}

QPushButton* BarButton(const QString& text, const char16_t* icon, const QString& tip) {
  auto* button = new QPushButton(text);
  button->setToolTip(tip);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { padding: 3px 10px; }"));
  ButtonIcons::WithIcon(button, QString::fromUtf16(icon));
  return button;
}

// An already finished future, for paths with nothing to wait for; it gives both branches of a
// continuation the same return type.
QFuture<void> Done() {
  QPromise<void> done;
  done.start();
  done.finish();
  return done.future();
}

}  // namespace

IbkrStatusBar::IbkrStatusBar(IbkrConnection& ibkr, RithmicConnection* rithmic,
                             RithmicWanted rithmic_wanted, QWidget* parent)
    : QFrame(parent), ibkr_(ibkr), rithmic_(rithmic), rithmic_wanted_(std::move(rithmic_wanted)) {
  setObjectName(QStringLiteral("IbkrStatusBar"));
  setStyleSheet(QStringLiteral("QFrame#IbkrStatusBar { background: %1; }")
                    .arg(CssColour(QColor(kBackground))));
  auto* dock = new QHBoxLayout(this);
  dock->setContentsMargins(10, 4, 10, 4);
  dock->setSpacing(0);

  row_ = new QHBoxLayout;
  row_->setSpacing(10);
  ibkr_text_ = new QLabel;
  account_button_ = BarButton(QStringLiteral("Cuenta"), AccountChoiceDialog::PersonIcon,
                              QStringLiteral("Cambiar de subcuenta de IBKR"));
  account_button_->hide();
  ibkr_real_ = RealBadge();
  rithmic_text_ = new QLabel;
  rithmic_text_->hide();
  rithmic_real_ = RealBadge();
  discarded_ = KitLabel(QString(), 0, QColor(kAmber));
  discarded_->hide();
  latency_ = new QLabel;
  latency_->hide();
  connections_button_ = BarButton(QStringLiteral("Conexiones"), kPlugIcon,
                                  QStringLiteral("Abrir la configuración de conexiones"));
  for (QWidget* item :
       {static_cast<QWidget*>(ibkr_text_), static_cast<QWidget*>(account_button_), ibkr_real_,
        static_cast<QWidget*>(rithmic_text_), rithmic_real_, static_cast<QWidget*>(discarded_),
        static_cast<QWidget*>(latency_), static_cast<QWidget*>(connections_button_)}) {
    row_->addWidget(item, 0, Qt::AlignVCenter);
  }
  dock->addLayout(row_);

  message_ = new ElidedLabel;
  message_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  SetTextColour(message_, QColor(kGrey));
  message_->setContentsMargins(14, 0, 14, 0);
  // The stretch of 1 gives the message the spare width, which keeps the states at the left and the
  // version at the right edge.
  dock->addWidget(message_, 1);

  version_ = KitLabel(Q("v" + core::AppVersion::Current()), 0, QColor(kGrey));
  version_->setContentsMargins(0, 0, 10, 0);
  dock->addWidget(version_, 0, Qt::AlignVCenter);

  connect(connections_button_, &QPushButton::clicked, this, &IbkrStatusBar::ConnectionsRequested);
  connect(account_button_, &QPushButton::clicked, this, &IbkrStatusBar::OpenAccountMenu);
  // Listening starts before the first read, so a change raised between the two still queues
  // another Refresh.
  Subscribe();
  Refresh();
}

// The flag keeps repeated calls from connecting twice, as when the bar moves straight from one
// parent to another; a second connection would run Refresh twice per change.
void IbkrStatusBar::Subscribe() {
  if (subscribed_) return;
  subscribed_ = true;
  // Raised on any thread: queued to this bar, and dropped with it.
  connect(&ibkr_, &IbkrConnection::Changed, this, &IbkrStatusBar::Refresh, Qt::QueuedConnection);
  if (rithmic_ != nullptr) {
    connect(rithmic_, &RithmicConnection::Changed, this, &IbkrStatusBar::Refresh,
            Qt::QueuedConnection);
  }
}

void IbkrStatusBar::Unsubscribe() {
  if (!subscribed_) return;
  subscribed_ = false;
  disconnect(&ibkr_, nullptr, this, nullptr);
  if (rithmic_ != nullptr) disconnect(rithmic_, nullptr, this, nullptr);
}

// Reparenting drives the subscription: without a parent the bar stops listening, and with one it
// listens again and calls Refresh to catch up on changes it missed meanwhile.
bool IbkrStatusBar::event(QEvent* event) {
  const bool handled = QFrame::event(event);
  if (event->type() == QEvent::ParentChange) {
    if (parentWidget() == nullptr) {
      Unsubscribe();
    } else {
      Subscribe();
      Refresh();
    }
  } else if (event->type() == QEvent::Show) {
    // The choice waits for a window to ask over.
    OfferAccountChoice();
  }
  return handled;
}

bool IbkrStatusBar::InWindow() const { return parentWidget() != nullptr && isVisible(); }

// The link flag counts only in the connected state, where a link that is down gives red instead of
// green. Latency is appended without decimals when there is a value, and a state other than
// connecting or connected reads as disconnected.
IbkrStatusBar::StateText IbkrStatusBar::IbkrState(const ConnectionFacades& facades,
                                                  std::optional<double> latency_ms) {
  switch (facades.IbkrState) {
    case TwsConnectionState::Connecting:
      return {QStringLiteral("IBKR · conectando…"), QColor(kAmber)};
    case TwsConnectionState::Connected:
      if (!facades.IbkrLinkUp) {
        return {QStringLiteral("IBKR · sin conexión con el broker"), QColor(kRed)};
      }
      return {Q("IBKR · conectado · " + facades.IbkrAccount +
                (latency_ms ? " · " + core::NumberFormat::Fixed(*latency_ms, 0) + " ms" : "")),
              QColor(kGreen)};
    default:
      return {QStringLiteral("IBKR · desconectado"), QColor(kGrey)};
  }
}

// The wanted flag matters only outside the connecting and connected states: a disconnected Rithmic
// gives a grey text when wanted and none when not, while a connected one shows either way.
std::optional<IbkrStatusBar::StateText> IbkrStatusBar::RithmicState(
    const ConnectionFacades& facades, bool has_rithmic, bool wanted) {
  if (!has_rithmic) return std::nullopt;
  switch (facades.RithmicState) {
    case RithmicConnectionState::Connecting:
      return StateText{QStringLiteral("Rithmic · conectando…"), QColor(kAmber)};
    case RithmicConnectionState::Connected:
      return StateText{Q("Rithmic · conectado · " + facades.RithmicAccountId), QColor(kGreen)};
    default:
      if (!wanted) return std::nullopt;
      return StateText{QStringLiteral("Rithmic · desconectado"), QColor(kGrey)};
  }
}

bool IbkrStatusBar::IbkrIsReal(const ConnectionFacades& facades) {
  return facades.IbkrState == TwsConnectionState::Connected && facades.IbkrSettings.IsLivePort();
}

bool IbkrStatusBar::RithmicIsReal(const ConnectionFacades& facades) {
  return facades.RithmicState == RithmicConnectionState::Connected && !facades.RithmicPaper;
}

void IbkrStatusBar::Refresh() {
  // One snapshot feeds the state texts and the badges, so a text and its badge agree even if a
  // connection changes while this runs.
  const ConnectionFacades facades = ConnectionFacades::Read(ibkr_, rithmic_);
  const bool connected = facades.IbkrState == TwsConnectionState::Connected;
  Show(ibkr_text_, IbkrState(facades, ibkr_.LatencyMs()));
  ibkr_real_->setVisible(IbkrIsReal(facades));
  // With a single account there is nothing to switch to, so the button needs at least two.
  account_button_->setVisible(connected && ibkr_.Accounts().size() > 1);

  OfferAccountChoice();

  // An empty callback counts as wanted, so the disconnected text shows by default.
  const std::optional<StateText> rithmic =
      RithmicState(facades, rithmic_ != nullptr, !rithmic_wanted_ || rithmic_wanted_());
  rithmic_text_->setVisible(rithmic.has_value());
  if (rithmic) Show(rithmic_text_, *rithmic);
  rithmic_real_->setVisible(rithmic.has_value() && RithmicIsReal(facades));
}

// An alert overrides the level: level 1 gives amber at normal weight, but with an alert the same
// value turns red and bold. Without an alert, level 0 is green and levels other than 0 and 1 are
// red.
void IbkrStatusBar::SetLatency(std::optional<int64_t> average_ms, int level, bool alert,
                               const QString& prefix) {
  if (!average_ms) {
    latency_->hide();
    return;
  }
  const QColor colour = alert ? QColor(kRed)
                              : QColor(level == 0   ? kGreen
                                       : level == 1 ? kAmber
                                                    : kRed);
  Show(latency_,
       {QStringLiteral("📡 ") + prefix + QString::number(*average_ms) + QStringLiteral(" ms"),
        colour},
       alert ? QFont::Bold : QFont::Normal);
  latency_->show();
}

void IbkrStatusBar::SetDiscardedTicks(int64_t count) {
  discarded_->setText(QString::number(count) + QStringLiteral(" ticks descartados"));
  discarded_->setVisible(count > 0);
}

void IbkrStatusBar::SetHintText(const QString& text) { message_->setText(text); }

void IbkrStatusBar::InsertFirst(QWidget* item) { row_->insertWidget(0, item, 0, Qt::AlignVCenter); }

// No error leaves the text as it was, so a successful change clears neither the hint nor an
// earlier error.
void IbkrStatusBar::ShowError(const std::optional<std::string>& error) {
  if (error) message_->setText(Q(*error));
}

// popup returns at once and the menu deletes itself when closed, so the returned pointer must not
// be kept beyond that. The items copy their account name, because the loop variable is gone by the
// time one is clicked.
QMenu* IbkrStatusBar::OpenAccountMenu() {
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const std::string current = ibkr_.Account();
  for (const std::string& account : ibkr_.Accounts()) {
    QAction* item = menu->addAction(Q(account + (account == current ? "  ✓" : "")));
    connect(item, &QAction::triggered, this, [this, account] { ChangeAccountAsync(account); });
  }
  menu->popup(account_button_->mapToGlobal(QPoint(0, account_button_->height())));
  return menu;
}

// Choosing the current account, or calling while the bar is hidden or has no parent, returns a
// finished future without asking.
QFuture<void> IbkrStatusBar::ChangeAccountAsync(const std::string& account) {
  const std::string current = ibkr_.Account();
  if (account == current || !InWindow()) return Done();
  const QString text = Q("Vas a operar sobre " + account + " en lugar de " + current +
                         ".\n\nLas ventanas de trading pasan a la nueva cuenta. Las órdenes que "
                         "tengas vivas en " +
                         current + " siguen allí: no se cancelan.");
  const QFuture<bool> confirmation =
      ConfirmDialog::AskAsync(window(), QStringLiteral("Cambiar de subcuenta"), text,
                              QStringLiteral("Cambiar"), ibkr_.Settings().IsLivePort());
  // The continuation itself returns a future; unwrap flattens the two, so the caller's future
  // finishes only after the account change has ended, not when the question is answered.
  return core::ContinueOn(
             this, confirmation,
             [this, account](bool confirmed) {
               if (!confirmed) return Done();
               // Disabled while the switch runs, so the menu cannot be opened from it meanwhile.
               // Success, a reported error and an exception all restore the text and enable it
               // again.
               account_button_->setEnabled(false);
               ButtonIcons::SetText(account_button_, QStringLiteral("Cambiando…"));
               return core::ContinueOn(this, ibkr_.SelectAccountAsync(account),
                                       [this](const std::optional<std::string>& error) {
                                         ButtonIcons::SetText(account_button_,
                                                              QStringLiteral("Cuenta"));
                                         account_button_->setEnabled(true);
                                         ShowError(error);
                                       })
                   .onFailed(this, [this] {
                     core::AppLog::Warning("No se pudo cambiar de subcuenta de IBKR",
                                           std::current_exception());
                     ButtonIcons::SetText(account_button_, QStringLiteral("Cuenta"));
                     account_button_->setEnabled(true);
                     ShowError("No se pudo: " + core::ExceptionMessage(std::current_exception()));
                   });
             })
      .unwrap();
}

void IbkrStatusBar::OfferAccountChoice() {
  if (!ibkr_.NeedsAccountChoice() || ibkr_.AccountChoiceOffered()) return;
  // Checked before the flag is set: a hidden bar that set it would use up the only offer without
  // asking. The Show event and later Refresh calls try again.
  if (!InWindow()) return;
  // Set before asking: one window asks, once in the life of the connection.
  ibkr_.SetAccountChoiceOffered(true);
  // The zero timer lets the current Refresh or event handler finish before the dialog opens, and
  // with this as its context it does not fire once the bar is destroyed.
  QTimer::singleShot(0, this, [this] {
    // unwrap brings a failure of the account change into the outer future, so onFailed logs it
    // just like a failure of the dialog.
    core::ContinueOn(this,
                     AccountChoiceDialog::AskAsync(window(), ibkr_.Accounts(), ibkr_.Account()),
                     [this](const std::optional<std::string>& chosen) {
                       if (!chosen) return Done();
                       return core::ContinueOn(
                           this, ibkr_.SelectAccountAsync(*chosen),
                           [this](const std::optional<std::string>& error) { ShowError(error); });
                     })
        .unwrap()
        .onFailed(this, [] {
          core::AppLog::Warning("No se pudo elegir la cuenta de IBKR", std::current_exception());
        });
  });
}

}  // namespace vc::app
