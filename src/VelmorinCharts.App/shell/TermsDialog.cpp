/*
 * Builds the terms dialog and gives the user's answer as a future. The constructor puts the
 * scrolling text and the check box into two sections, frames them with the exit and accept
 * buttons, and then connects the signals. The answer lives in one flag that only a click on the
 * accept button sets; the future is completed from that flag and not from the dialog's result
 * code, so other ways of closing give false.
 */
#include "VelmorinCharts.App/shell/TermsDialog.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <exception>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "VelmorinCharts.App/shell/ExitDialog.h"
#include "VelmorinCharts.App/shell/LegalTexts.h"

namespace vc::app {

namespace {

constexpr int kWidth = 760;
constexpr int kHeight = 720;
// The height of the scrolling part only; the check box lies outside it and does not scroll away
// with the text.
constexpr int kTextHeight = 380;

}  // namespace

TermsDialog::TermsDialog() : QDialog(nullptr) {
  setWindowTitle(QStringLiteral("VelmorinCharts · ") + LegalTexts::TermsTitle);
  const QString shield = QString::fromUtf16(ShieldIcon);

  text_ = KitLabel(LegalTexts::TermsBody(), 0, DialogKit::PrimaryText, QFont::Normal, true);
  text_->setObjectName(QStringLiteral("TermsText"));
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* text_holder = new QWidget;
  text_holder->setObjectName(QStringLiteral("TermsTextHolder"));
  auto* holder_layout = new QVBoxLayout(text_holder);
  // The margin on the right leaves a gap between the text and the vertical scroll bar.
  holder_layout->setContentsMargins(0, 0, 14, 0);
  holder_layout->addWidget(text_);
  // Takes up the spare height, so a short text stays at the top.
  holder_layout->addStretch(1);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("TermsScroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // Makes the holder follow the viewport's width. The horizontal bar is off, so text beyond that
  // width would have no bar to reach it.
  scroll->setWidgetResizable(true);
  scroll->setFixedHeight(kTextHeight);
  scroll->setWidget(text_holder);
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea#TermsScroll, #TermsScroll > QWidget, #TermsTextHolder "
                     "{ background: transparent; }"));

  agree_ =
      new QCheckBox(QStringLiteral("He leído las condiciones y el aviso de riesgo, y las acepto."));
  agree_->setObjectName(QStringLiteral("AgreeBox"));

  exit_ = DialogKit::Action(QStringLiteral("Salir"), QString::fromUtf16(ExitDialog::ExitIcon),
                            false, 112);
  exit_->setObjectName(QStringLiteral("ExitButton"));
  accept_ = DialogKit::Action(QStringLiteral("Aceptar y continuar"),
                              QString::fromUtf16(ConfirmDialog::CheckIcon), true, 170);
  accept_->setObjectName(QStringLiteral("AcceptButton"));
  // toggled is emitted only when the box changes, so the button's first state has to be matched to
  // the unticked box by hand.
  accept_->setEnabled(false);

  auto* page = DialogKit::Page(
      {DialogKit::Section(QString::fromUtf16(ConfirmDialog::InfoIcon),
                          QStringLiteral("Condiciones y aviso de riesgo"), DialogKit::AccentAmber,
                          {scroll}),
       DialogKit::Section(shield, QStringLiteral("Aceptación"), DialogKit::AccentAmber, {agree_})});
  DialogKit::Frame(this, shield, LegalTexts::TermsTitle,
                   QStringLiteral("Léelas antes de empezar a usar VelmorinCharts."),
                   DialogKit::AccentAmber, page, nullptr, {exit_, accept_});
  // Fixed before the centring below, which reads size().
  setFixedSize(kWidth, kHeight);
  // No owner to centre on: the middle of the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect area(QPoint(), size());
    area.moveCenter(screen->availableGeometry().center());
    move(area.topLeft());
  }

  connect(agree_, &QCheckBox::toggled, accept_, &QPushButton::setEnabled);
  connect(exit_, &QPushButton::clicked, this, &QDialog::reject);
  connect(accept_, &QPushButton::clicked, this, [this] {
    // Set before accept(), because the answer is read from this flag once the dialog closes.
    accepted_ = true;
    accept();
  });
}

QFuture<bool> TermsDialog::ShowAsync() {
  try {
    // The cast relies on the callback receiving the same dialog that is created here.
    return ShowModeless(
        new TermsDialog,
        [](QDialog* dialog, int) { return static_cast<TermsDialog*>(dialog)->Accepted(); }, false);
  } catch (...) {
    return FailedFuture<bool>(std::current_exception());
  }
}

}  // namespace vc::app
