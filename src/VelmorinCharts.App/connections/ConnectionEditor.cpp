/*
 * Turns a saved connection into form widgets and the widgets back into a connection. The
 * constructor builds the fields of both broker kinds at once; Load fills them and shows the group
 * that matches the entry's kind, and Read later uses that same remembered kind to decide which
 * fields to collect. Load therefore has to come before Read whenever the kind matters. The client
 * id and the account travel outside the entry, through their own getters. Nothing is stored here:
 * the two buttons only raise signals for the owner.
 */
#include "VelmorinCharts.App/connections/ConnectionEditor.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/util/Utf8.h"

namespace vc::app {

namespace {

constexpr auto kFloppyIcon =
    u"M3,2.5 H11.5 L13.5,4.5 V13.5 H3 Z M5.5,2.5 V6 H10.5 V2.5 M5.5,13.5 V9.5 H10.5 V13.5";
constexpr QRgb kEditorBackground = 0x1c2128;
constexpr QRgb kGrey = 0x808080;
constexpr QRgb kRed = 0xff6b6b;
constexpr QRgb kAmber = 0xd29922;
constexpr int kLabelWidth = 90;
constexpr int kTextMinWidth = 260;
constexpr int kNumberMinWidth = 140;
constexpr int kButtonMinWidth = 112;

QString Q(const std::string& text) { return QString::fromStdString(text); }
// Blanks around names, hosts and accounts are dropped on reading, so a box holding only blanks
// counts as empty.
std::string Trimmed(const QLineEdit* box) {
  return core::TrimWhiteSpace(box->text().toStdString());
}

QVBoxLayout* Stack(QWidget* owner, int spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

// The label column of the form, then the control.
QWidget* Field(const QString& label, QWidget* control) {
  // The fixed caption width lines the controls up across rows, and the final stretch takes the
  // spare width so that the control is not pulled wide.
  auto* field = new QWidget;
  auto* layout = new QHBoxLayout(field);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  QLabel* caption = KitLabel(label, 0, QColor(kGrey));
  caption->setFixedWidth(kLabelWidth);
  layout->addWidget(caption, 0, Qt::AlignVCenter);
  layout->addWidget(control, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  return field;
}

QLineEdit* TextBox() {
  auto* box = new QLineEdit;
  box->setMinimumWidth(kTextMinWidth);
  return box;
}

QSpinBox* NumberBox(int minimum, int maximum) {
  auto* box = new QSpinBox;
  box->setRange(minimum, maximum);
  box->setSingleStep(1);
  box->setMinimumWidth(kNumberMinWidth);
  return box;
}

}  // namespace

ConnectionEditor::ConnectionEditor(bool protects_passwords, QWidget* parent) : QWidget(parent) {
  auto* outer = Stack(this, 0);
  // Replaces the zero margins set by Stack: the gap above the box belongs to the editor itself, so
  // it disappears together with it when the editor is hidden.
  outer->setContentsMargins(0, 12, 0, 0);
  auto* box = new QFrame;
  box->setObjectName(QStringLiteral("ConnectionEditorBox"));
  // The selector names this one frame, so the background and the rounded corners do not spread to
  // the widgets inside it.
  box->setStyleSheet(QStringLiteral("QFrame#ConnectionEditorBox { background: %1; "
                                    "border-radius: 6px; }")
                         .arg(CssColour(QColor(kEditorBackground))));
  outer->addWidget(box);
  auto* panel = Stack(box, 12);
  panel->setContentsMargins(14, 14, 14, 14);

  name_ = TextBox();
  panel->addWidget(Field(QStringLiteral("Nombre"), name_));
  panel->addWidget(BuildIbkrGroup());
  panel->addWidget(BuildRithmicGroup(protects_passwords));
  auto_connect_ = new QCheckBox(QStringLiteral("Conectar al arrancar la aplicación"));
  provider_ = new QCheckBox(QStringLiteral("Es mi proveedor de datos de mercado"));
  panel->addWidget(auto_connect_);
  panel->addWidget(provider_);

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(12);
  buttons->addStretch(1);
  save_ = DialogKit::Action(QStringLiteral("Guardar"), QString::fromUtf16(kFloppyIcon), true,
                            kButtonMinWidth);
  cancel_ = DialogKit::Action(QStringLiteral("Cancelar"),
                              QString::fromUtf16(ConfirmDialog::CrossIcon), false, kButtonMinWidth);
  buttons->addWidget(save_);
  buttons->addWidget(cancel_);
  panel->addLayout(buttons);

  connect(save_, &QPushButton::clicked, this, &ConnectionEditor::SaveRequested);
  connect(cancel_, &QPushButton::clicked, this, &ConnectionEditor::CancelRequested);
  // Connected only after both groups are built. Filling the gateway list already changes its index
  // from -1 to 0, and an earlier connection would have run OnGatewayChanged before the address box
  // existed.
  connect(port_, &QSpinBox::valueChanged, this, &ConnectionEditor::RefreshLiveWarning);
  connect(gateway_, &QComboBox::currentIndexChanged, this, &ConnectionEditor::OnGatewayChanged);
  // Starts hidden; the owner shows it once there is an entry to edit.
  hide();
}

QWidget* ConnectionEditor::BuildIbkrGroup() {
  ibkr_group_ = new QWidget;
  auto* layout = Stack(ibkr_group_, 10);
  host_ = TextBox();
  // The lower limit of 1 means the box cannot show 0, which Load takes as "no port set".
  port_ = NumberBox(1, 65535);
  client_id_ = NumberBox(0, 999999);
  account_ = TextBox();
  account_->setPlaceholderText(QStringLiteral("automática (la del Gateway)"));
  port_notice_ = new QLabel;
  port_notice_->setWordWrap(true);
  layout->addWidget(Field(QStringLiteral("Equipo"), host_));
  layout->addWidget(Field(QStringLiteral("Puerto"), port_));
  layout->addWidget(Field(QStringLiteral("Client ID"), client_id_));
  layout->addWidget(Field(QStringLiteral("Cuenta"), account_));
  layout->addWidget(port_notice_);
  return ibkr_group_;
}

QWidget* ConnectionEditor::BuildRithmicGroup(bool protects_passwords) {
  rithmic_group_ = new QWidget;
  auto* layout = Stack(rithmic_group_, 10);
  gateway_ = new QComboBox;
  gateway_->setMinimumWidth(kTextMinWidth);
  for (const auto& [name, address] : core::RithmicGateways::Known()) gateway_->addItem(Q(name));
  // Added after the known gateways, and it stands for every address that is not in that list.
  gateway_->addItem(QString::fromLatin1(OtherGateway));
  address_ = TextBox();
  system_ = TextBox();
  user_ = TextBox();
  password_ = TextBox();
  password_->setEchoMode(QLineEdit::Password);
  // U+2022, the bullet, whatever the style would mask with.
  password_->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));
  layout->addWidget(Field(QStringLiteral("Servidor"), gateway_));
  layout->addWidget(Field(QStringLiteral("Dirección"), address_));
  layout->addWidget(Field(QStringLiteral("System"), system_));
  layout->addWidget(Field(QStringLiteral("Usuario"), user_));
  layout->addWidget(Field(QStringLiteral("Contraseña"), password_));
  // Without it the password would be gone at the next start with nothing said.
  unprotected_note_ = KitLabel(
      QStringLiteral("No hay cifrado disponible en este sistema; la contraseña no se guarda"), 0,
      QColor(kAmber), QFont::Normal, true);
  // Fixed for the life of the editor: the note depends on the platform's protection, not on the
  // entry loaded.
  unprotected_note_->setVisible(!protects_passwords);
  layout->addWidget(unprotected_note_);
  return rithmic_group_;
}

void ConnectionEditor::Load(const core::Connection& entry,
                            const ibkr::TwsConnectionSettings& ibkr_settings) {
  // Selecting the gateway below raises currentIndexChanged. The flag makes OnGatewayChanged return
  // at once, so the address shown is the entry's own and not the one listed for that gateway.
  loading_ = true;
  kind_ = entry.Kind;
  name_->setText(Q(entry.Name));
  host_->setText(Q(entry.Host));
  // An entry with port 0 shows 4002 instead; without this the spin box would clamp 0 to its
  // minimum, 1.
  port_->setValue(entry.Port == 0 ? DefaultPort : entry.Port);
  client_id_->setValue(ibkr_settings.ClientId);
  account_->setText(Q(ibkr_settings.Account));
  // A gateway name that is not in the list, an empty one included, is shown as the "Otro" choice;
  // its address still comes from the entry.
  const bool known = core::RithmicGateways::Known().contains(entry.RithmicGatewayName);
  gateway_->setCurrentText(known ? Q(entry.RithmicGatewayName) : QString::fromLatin1(OtherGateway));
  address_->setText(Q(entry.RithmicUrl));
  system_->setText(Q(entry.RithmicSystem));
  user_->setText(Q(entry.RithmicUser));
  // The stored password is never put in the box. The placeholder tells that one exists, and
  // leaving the box empty makes Read keep it.
  password_->clear();
  password_->setPlaceholderText(entry.Password.empty()
                                    ? QString()
                                    : QStringLiteral("(guardada; escribe otra para cambiarla)"));
  auto_connect_->setChecked(entry.AutoConnect);
  provider_->setChecked(entry.MarketDataProvider);
  ibkr_group_->setVisible(kind_ == core::ConnectionKind::Ibkr);
  rithmic_group_->setVisible(kind_ == core::ConnectionKind::Rithmic);
  loading_ = false;
  // Called directly because QSpinBox signals only a changed value: loading the port the box
  // already holds would raise nothing.
  RefreshLiveWarning();
}

// Only the fields of the loaded kind are copied; those of the other kind keep their defaults,
// whatever their hidden boxes contain. The caller passes the stored password because the form does
// not hold it.
core::Connection ConnectionEditor::Read(const std::string& stored_password) const {
  core::Connection entry;
  entry.Name = Trimmed(name_);
  entry.Kind = kind_;
  entry.AutoConnect = auto_connect_->isChecked();
  entry.MarketDataProvider = provider_->isChecked();
  if (kind_ == core::ConnectionKind::Rithmic) {
    const std::string gateway = gateway_->currentText().toStdString();
    // For "Otro" the name is left at its default, and the address below is what identifies the
    // server.
    if (core::RithmicGateways::Known().contains(gateway)) entry.RithmicGatewayName = gateway;
    entry.RithmicUrl = Trimmed(address_);
    entry.RithmicSystem = Trimmed(system_);
    entry.RithmicUser = Trimmed(user_);
    // A password may begin or end with blanks: it is taken as typed.
    entry.Password =
        password_->text().isEmpty() ? stored_password : password_->text().toStdString();
  } else if (kind_ == core::ConnectionKind::Ibkr) {
    entry.Host = Trimmed(host_);
    entry.Port = port_->value();
  }
  return entry;
}

int ConnectionEditor::ClientId() const {
  // A spin box whose text has been erased can still report its previous number, so the text is
  // tested first: erasing 25 gives 17, not 25.
  return client_id_->cleanText().isEmpty() ? ClientIdWhenEmpty : client_id_->value();
}

std::string ConnectionEditor::Account() const { return Trimmed(account_); }

void ConnectionEditor::SetInputsEnabled(bool enabled) {
  for (QWidget* input : std::initializer_list<QWidget*>{
           name_, host_, port_, client_id_, account_, gateway_, address_, system_, user_, password_,
           auto_connect_, provider_, save_}) {
    input->setEnabled(enabled);
  }
}

void ConnectionEditor::OnGatewayChanged() {
  if (loading_) return;
  const auto& known = core::RithmicGateways::Known();
  // An exact, case-sensitive lookup; a listed gateway overwrites whatever address was typed.
  const auto found = known.find(gateway_->currentText().toStdString());
  // "Otro" leaves the address for the user to type.
  if (found != known.end()) address_->setText(Q(found->second));
}

void ConnectionEditor::RefreshLiveWarning() {
  // A temporary settings object with just the port set is enough to ask the question, so the
  // warning follows the port alone and ignores the host.
  const bool live = ibkr::TwsConnectionSettings{.Port = port_->value()}.IsLivePort();
  port_notice_->setText(
      live ? QStringLiteral("Puerto de cuenta REAL: las órdenes que envíes serán reales.")
           : QStringLiteral("Puerto de cuenta simulada (paper)."));
  SetTextColour(port_notice_, QColor(live ? kRed : kGrey));
}

}  // namespace vc::app
