/*
 * Builds the order form and takes one option plan through it. A submission checks the price, locks
 * the controls, hands the plan to the order connection and ends in Settle, which shows the answer
 * and, for an accepted real order, records its id. Status updates start on another thread, so Post
 * queues them to the UI thread, where Apply holds them back while a real order is in flight and
 * afterwards passes only those with the recorded id. The flags sending_, sent_ and closed_ decide
 * what an update or a button may do, so the order in which they are set matters.
 */
#include "VelmorinCharts.App/options/OptionOrderDialog.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <cmath>
#include <exception>
#include <utility>

#include "VelmorinCharts.App/app/AmountPrivacy.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "VelmorinCharts.App/options/OptionOrderTexts.h"
#include "core/options/OptionOrderPlanner.h"
#include "core/util/ContinueOn.h"
#include "core/util/ExceptionText.h"

namespace vc::app {

namespace {

using namespace Qt::StringLiterals;
namespace Texts = OptionOrderTexts;

constexpr auto kPlaneIcon = u"M2.5,8 L13.5,2.5 L10,13.5 L7.5,9 Z M7.5,9 L13.5,2.5";
constexpr auto kPersonIcon =
    u"M8,2.5 A2.5,2.5 0 1 0 8,7.5 A2.5,2.5 0 1 0 8,2.5 Z M3,14 C3,10.5 13,10.5 13,14";
constexpr auto kSwapIcon =
    u"M2.5,5.5 H12.5 M10,3 L12.5,5.5 L10,8 M13.5,10.5 H3.5 M6,8 L3.5,10.5 L6,13";
constexpr auto kCloseIcon = u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
constexpr auto kStopIcon = u"M4,4 H12 V12 H4 Z";
constexpr auto kShieldIcon =
    u"M8,1.8 L13,3.8 V8 C13,11 10.8,13.2 8,14.2 C5.2,13.2 3,11 3,8 V3.8 Z M5.6,8.2 L7.3,9.9 "
    u"L10.5,6.4";

constexpr auto kTitle = u"Enviar orden de opciones";
constexpr auto kHelp =
    u"Validar pregunta a IBKR cuánto margen y comisión costaría sin enviar nada. La orden real es "
    u"un límite válido por el día y sale al pulsar \"Enviar orden real\".";
// Plain UTF-8 rather than UTF-16 like the texts above, because Texts::Failure takes a std::string;
// CancelSent decodes it itself.
constexpr auto kConnectionGone = "la conexión de órdenes con IBKR ya no existe";

QString Icon(const char16_t* path) { return QString::fromUtf16(path); }

// Left alignment keeps each widget at its own width, so the fixed-width price box is not stretched
// across the section.
QWidget* Stack(const QList<QWidget*>& widgets, int spacing) {
  auto* stack = new QWidget;
  auto* layout = new QVBoxLayout(stack);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  for (QWidget* widget : widgets) layout->addWidget(widget, 0, Qt::AlignLeft);
  return stack;
}

// Starts empty and is filled by RefreshAmount or Show; the text can be selected so that a message
// from IBKR can be copied.
QLabel* Wrapping(double pixel_size, const QColor& colour) {
  QLabel* label = KitLabel(QString(), pixel_size, colour, QFont::Normal, true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

// The plan parameter is moved from in the initialiser list, so the body must read plan_ and never
// plan.
OptionOrderDialog::OptionOrderDialog(core::OptionOrderPlan plan, ibkr::TwsOptionOrders& orders,
                                     QWidget* owner)
    : QDialog(owner), plan_(std::move(plan)), orders_(&orders) {
  setWindowTitle(QString::fromUtf16(kTitle));
  const ibkr::TwsConnectionSettings& settings = orders.Settings();
  const bool live = settings.IsLivePort();

  const Texts::Line account = Texts::Account(settings.Account, live);
  account_line_ = KitLabel(account.Text, 0, account.Colour, QFont::DemiBold);
  QList<QWidget*> legs;
  for (const core::OptionOrderLeg& leg : plan_.Legs) {
    leg_lines_.append(KitLabel(Texts::Leg(leg, plan_.Contracts), 0, DialogKit::PrimaryText));
    legs.append(leg_lines_.back());
  }

  price_caption_ = KitLabel(Texts::PriceCaption(plan_), 12, Texts::Secondary);
  price_box_ = new QDoubleSpinBox;
  // Range and decimals come before setValue, which clamps and rounds to them: under the spin box's
  // default range, which starts at 0, a credit combo's negative price would turn into 0.
  price_box_->setRange(MinimumPrice, MaximumPrice);
  price_box_->setSingleStep(0.01);
  price_box_->setDecimals(2);
  price_box_->setFixedWidth(140);
  price_box_->setMinimumHeight(34);
  // Starts at the plan's natural price, put into the order's own sign and snapped. A price that is
  // not finite starts at 0, which PriceProblem refuses for single options and combos alike, so the
  // user has to enter one before anything is submitted.
  const double natural = core::OptionOrderPlanner::Snap(plan_.OrderPrice(plan_.NaturalNetPerShare));
  price_box_->setValue(std::isfinite(natural) ? natural : 0);
  amount_text_ = Wrapping(12, Texts::Secondary);
  auto* help = KitLabel(QString::fromUtf16(kHelp), 12, Texts::Secondary, QFont::Normal, true);
  status_text_ = Wrapping(0, Texts::Result);

  close_ = DialogKit::Action(u"Cerrar"_s, Icon(kCloseIcon), false, 112);
  cancel_order_ = DialogKit::Action(u"Cancelar orden"_s, Icon(kStopIcon), false, 160);
  what_if_ = DialogKit::Action(u"Validar con IBKR"_s, Icon(kShieldIcon), false, 180);
  send_ = DialogKit::Action(u"Enviar orden real"_s, Icon(kPlaneIcon), true, 190);
  send_->setStyleSheet(
      u"QPushButton { padding: 8px 16px; background: %1; border: 1px solid %1; "
      u"color: white; }"
      u"QPushButton:disabled { color: rgba(255, 255, 255, 120); }"_s.arg(
          CssColour(Texts::RealMoney)));

  auto* page = DialogKit::Page(
      {DialogKit::Section(Icon(kPersonIcon), u"Cuenta y patas"_s, DialogKit::AccentBlue,
                          {account_line_, Stack(legs, 2)}),
       DialogKit::Section(
           Icon(kSwapIcon), u"Precio límite"_s, DialogKit::AccentAmber,
           {Stack({price_caption_, price_box_}, 4), amount_text_, help, status_text_})});
  DialogKit::Frame(this, Icon(kPlaneIcon), QString::fromUtf16(kTitle), Texts::Subtitle(plan_),
                   live ? DialogKit::AccentRed : DialogKit::AccentBlue, page, nullptr,
                   {close_, cancel_order_, what_if_, send_});
  cancel_order_->hide();

  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  connect(cancel_order_, &QPushButton::clicked, this, &OptionOrderDialog::CancelSent);
  connect(what_if_, &QPushButton::clicked, this, [this] { SubmitAsync(true); });
  connect(send_, &QPushButton::clicked, this, [this] { SubmitAsync(false); });
  connect(price_box_, &QDoubleSpinBox::valueChanged, this, &OptionOrderDialog::RefreshAmount);
  // Hiding or showing amounts while the dialog is open has to redraw the money line, although the
  // price has not changed.
  connect(&AmountPrivacy::Instance(), &AmountPrivacy::Changed, this,
          &OptionOrderDialog::RefreshAmount);
  // Runs on the connection's reader thread: it only posts, and never touches the dialog there.
  updated_ = connect(
      &orders, &ibkr::TwsOptionOrders::Updated, &orders,
      [guard = QPointer<OptionOrderDialog>(this)](const ibkr::OptionOrderUpdate& update) {
        Post(guard, update);
      },
      Qt::DirectConnection);

  RefreshAmount();
}

// The update connection uses the order connection as its context object, so Qt would not drop it
// together with the dialog; it is cut here for a dialog destroyed without passing through done.
OptionOrderDialog::~OptionOrderDialog() { Unsubscribe(); }

QFuture<void> OptionOrderDialog::OpenAsync(QWidget* owner, core::OptionOrderPlan plan,
                                           ibkr::TwsOptionOrders& orders) {
  // A throw while the dialog is being built reaches the caller through the future, like a later
  // failure, so callers have one path to handle.
  try {
    return OpenModal(
               new OptionOrderDialog(std::move(plan), orders, owner),
               [](QDialog*, int) { return true; }, true)
        .then([](bool) {});
  } catch (...) {
    return FailedFuture<void>(std::current_exception());
  }
}

double OptionOrderDialog::OrderPrice() const { return price_box_->value(); }

// The height is fitted again because the warning about a worse price can wrap the line onto more
// rows.
void OptionOrderDialog::RefreshAmount() {
  const Texts::Line amount = Texts::Amount(plan_, OrderPrice());
  amount_text_->setText(amount.Text);
  SetTextColour(amount_text_, amount.Colour);
  amount_colour_ = amount.Colour;
  FitHeight();
}

std::optional<QString> OptionOrderDialog::PriceProblem() const {
  return Texts::PriceProblem(plan_, OrderPrice());
}

// A bad price or a vanished connection is shown and ends the call before SetBusy, so the buttons
// stay usable. Otherwise both submit buttons are disabled until Settle, which keeps a second click
// from overlapping the first.
QFuture<void> OptionOrderDialog::SubmitAsync(bool what_if) {
  if (const std::optional<QString> problem = PriceProblem()) {
    Show(*problem, Texts::Warning);
    return QtFuture::makeReadyFuture();
  }
  if (!orders_) {
    const Texts::Line failure = Texts::Failure(what_if, kConnectionGone);
    Show(failure.Text, failure.Colour);
    return QtFuture::makeReadyFuture();
  }
  SetBusy(true, what_if ? u"Consultando a IBKR…"_s : u"Enviando la orden a IBKR…"_s);
  // Set before the submission goes out: a status can arrive before the answer that tells the
  // order's id, and Apply could not match it yet.
  if (!what_if) {
    sending_ = true;
    early_updates_.clear();
  }
  QFuture<ibkr::OptionOrderOutcome> answer;
  // A synchronous throw becomes a failed future, so Settle also handles it and unlocks the
  // controls.
  try {
    answer = orders_->SubmitAsync(plan_, OrderPrice(), what_if);
  } catch (...) {
    answer = FailedFuture<ibkr::OptionOrderOutcome>(std::current_exception());
  }
  return core::ContinueOn(this, answer, [this, what_if](QFuture<ibkr::OptionOrderOutcome> done) {
    Settle(done, what_if);
  });
}

// Ends a submission. Suppose an update for order 7 overtakes the answer: Apply has stored it, the
// answer then sets sent_order_id_ to 7, and the replay at the end matches it and shows the newer
// status over the outcome line. If the order was refused, sent_ stays false and the replay drops
// every stored update.
void OptionOrderDialog::Settle(const QFuture<ibkr::OptionOrderOutcome>& answer, bool what_if) {
  std::vector<ibkr::OptionOrderUpdate> early;
  if (!what_if) {
    // Cleared before the replay below, or Apply would store the updates again instead of showing
    // them.
    sending_ = false;
    early = std::exchange(early_updates_, {});
  }
  try {
    // Rethrows whatever the submission failed with, which the catch turns into the status line.
    const ibkr::OptionOrderOutcome outcome = answer.result();
    if (outcome.Accepted && !what_if) {
      sent_ = true;
      sent_order_id_ = outcome.OrderId;
      cancel_order_->show();
    }
    const Texts::Line line = Texts::Outcome(outcome, what_if);
    Show(line.Text, line.Colour);
  } catch (...) {
    const Texts::Line failure =
        Texts::Failure(what_if, core::ExceptionMessage(std::current_exception()));
    Show(failure.Text, failure.Colour);
  }
  // Comes after sent_ is settled, since SetBusy reads it: after an accepted order Send stays
  // disabled, after a refusal or a failure it can be tried again.
  SetBusy(false);
  // Updates that overtook the answer still count, in the order they came.
  for (const ibkr::OptionOrderUpdate& update : early) Apply(update);
}

void OptionOrderDialog::CancelSent() {
  if (!sent_) return;
  if (!orders_) {
    Show(u"No se pudo pedir la cancelación: "_s + QString::fromUtf8(kConnectionGone),
         Texts::Warning);
    return;
  }
  // Only a request: the cancel button stays until Apply sees a final status, because the order may
  // still fill first.
  orders_->Cancel(sent_order_id_);
  Show(u"Cancelación de la orden #"_s + QString::number(sent_order_id_) + u" pedida a IBKR"_s);
}

void OptionOrderDialog::OnUpdated(const ibkr::OptionOrderUpdate& update) {
  Post(QPointer<OptionOrderDialog>(this), update);
}

// Queued to the application object, so the guard is tested on the UI thread right before use,
// where the dialog cannot vanish in between. The update is captured by copy because the reference
// need not outlive this call.
void OptionOrderDialog::Post(QPointer<OptionOrderDialog> dialog,
                             const ibkr::OptionOrderUpdate& update) {
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [dialog = std::move(dialog), update] {
        if (dialog) dialog->Apply(update);
      },
      Qt::QueuedConnection);
}

void OptionOrderDialog::Apply(const ibkr::OptionOrderUpdate& update) {
  // An update already queued when the dialog closed can still arrive before the object is deleted.
  if (closed_) return;
  if (sending_) {
    early_updates_.push_back(update);
    return;
  }
  if (!sent_ || update.OrderId != sent_order_id_) return;
  const Texts::Line line = Texts::Update(update);
  Show(line.Text, line.Colour);
  // sent_ stays true even after a cancellation or rejection, so the dialog offers no second real
  // order.
  if (Texts::IsFinal(update.Status)) cancel_order_->hide();
}

// The what-if check comes back after every answer, but Send and the price box stay locked once an
// order was sent, so the box keeps showing the price it was sent with.
void OptionOrderDialog::SetBusy(bool busy, const QString& text) {
  what_if_->setEnabled(!busy);
  send_->setEnabled(!busy && !sent_);
  price_box_->setEnabled(!busy && !sent_);
  if (!text.isEmpty()) Show(text, Texts::Secondary);
}

void OptionOrderDialog::Show(const QString& text, std::optional<QColor> colour) {
  status_colour_ = colour.value_or(Texts::Result);
  status_text_->setText(text);
  SetTextColour(status_text_, status_colour_);
  FitHeight();
}

// Unsubscribing stops new updates, and closed_ drops those already queued; both come before the
// base class finishes the dialog.
void OptionOrderDialog::done(int result) {
  Unsubscribe();
  closed_ = true;
  QDialog::done(result);
}

// Runs from done and again from the destructor; the emptied handle makes the second call do
// nothing.
void OptionOrderDialog::Unsubscribe() {
  if (updated_) QObject::disconnect(updated_);
  updated_ = {};
}

void OptionOrderDialog::FitHeight() {
  // Measured with the style sheet applied, which sizes the price box and the texts.
  ensurePolished();
  DialogKit::SizeToContent(this, Width);
}

}  // namespace vc::app
