/*
 * Builds a column of account buttons and turns the user's click into an optional account string.
 * The constructor wires each button to store its account and accept the dialog, while the refusal
 * button only rejects, so an empty answer means that nothing was picked. AskAsync is the way in
 * for callers: it creates the dialog, hands it to OpenModal and reads the stored choice back
 * through Chosen().
 */
#include "VelmorinCharts.App/connections/AccountChoiceDialog.h"

#include <QVBoxLayout>
#include <exception>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"

namespace vc::app {

namespace {

constexpr QRgb kButtonBackground = 0x222933;
constexpr QRgb kButtonBorder = 0x2c3440;

}  // namespace

AccountChoiceDialog::AccountChoiceDialog(const std::vector<std::string>& accounts,
                                         const std::string& current, QWidget* owner)
    : QDialog(owner) {
  setWindowTitle(QStringLiteral("Elegir cuenta de IBKR"));
  const QString person = QString::fromUtf16(PersonIcon);
  auto* stack = new QWidget;
  auto* layout = new QVBoxLayout(stack);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (const std::string& account : accounts) {
    auto* button = new QPushButton;
    button->setCursor(Qt::PointingHandCursor);
    // The colours are written as six hex digits padded with zeros, so 0x222933 becomes #222933; a
    // colour with a small red part would otherwise lose its leading digits.
    button->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 12px 14px; "
                                         "background: #%1; border: 1px solid #%2; }")
                              .arg(kButtonBackground, 6, 16, QLatin1Char('0'))
                              .arg(kButtonBorder, 6, 16, QLatin1Char('0')));
    QString text = QString::fromStdString(account);
    // The note is added to the caption only; the answer stays the bare account string. When
    // current equals no account, no button carries it.
    if (account == current) text += QString::fromUtf8(FirstNote);
    ButtonIcons::SetText(button, text, person);
    layout->addWidget(button);
    buttons_.push_back(button);
    // The account is captured by value because the click comes long after the loop. It is stored
    // before accept(), so it is already there when the closing dialog is read.
    connect(button, &QPushButton::clicked, this, [this, account] {
      chosen_ = account;
      accept();
    });
  }
  QWidget* section =
      DialogKit::Section(person, QStringLiteral("Cuentas"), DialogKit::AccentBlue, {stack});
  not_now_ = DialogKit::Action(QStringLiteral("Ahora no"),
                               QString::fromUtf16(ConfirmDialog::CrossIcon), false, 112);
  DialogKit::Frame(
      this, person, QStringLiteral("Elegir cuenta de IBKR"),
      QStringLiteral("Este usuario de IBKR tiene varias cuentas. Elige sobre cuál quieres operar "
                     "y ver posiciones y PnL: se recordará en los próximos arranques y puedes "
                     "cambiarla después con el botón «Cuenta» de la barra de estado."),
      DialogKit::AccentBlue, DialogKit::Page({section}), nullptr, {not_now_});
  connect(not_now_, &QPushButton::clicked, this, &QDialog::reject);
  DialogKit::SizeToContent(this, Width);
}

QFuture<std::optional<std::string>> AccountChoiceDialog::AskAsync(
    QWidget* owner, const std::vector<std::string>& accounts, const std::string& current) {
  using Answer = std::optional<std::string>;
  try {
    // The result code is ignored: chosen_ alone tells a pick from a refusal.
    return OpenModal(
        new AccountChoiceDialog(accounts, current, owner),
        [](QDialog* dialog, int) { return static_cast<AccountChoiceDialog*>(dialog)->Chosen(); },
        Answer());
  } catch (...) {
    // A failure while building or opening reaches the caller through the future, like any other
    // outcome, instead of being thrown from this call.
    return FailedFuture<Answer>(std::current_exception());
  }
}

}  // namespace vc::app
