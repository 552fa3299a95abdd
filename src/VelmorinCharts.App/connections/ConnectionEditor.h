#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QWidget>
#include <string>

#include "core/settings/Connection.h"
#include "ibkr/gateway/TwsConnectionSettings.h"

namespace vc::app {

// The form below the connections table in which one saved connection is edited: name, the IBKR
// or the Rithmic fields by kind, the two flags and "Guardar" / "Cancelar". It only shows and
// reads the form; the dialog decides what saving means. UI thread only.
class ConnectionEditor : public QWidget {
  Q_OBJECT

 public:
  static constexpr int ClientIdWhenEmpty = 17;
  static constexpr int DefaultPort = 4002;
  static constexpr auto OtherGateway = "Otro";

  // Without password protection the Rithmic group says that the password is not kept.
  explicit ConnectionEditor(bool protects_passwords, QWidget* parent = nullptr);

  // Fills the form from the entry; the client id and the account come from the IBKR
  // connection's current settings, since the entry does not hold them.
  void Load(const core::Connection& entry, const ibkr::TwsConnectionSettings& ibkr_settings);
  // The entry the form describes. An empty password box keeps stored_password.
  core::Connection Read(const std::string& stored_password) const;
  core::ConnectionKind Kind() const { return kind_; }
  // The client id typed (ClientIdWhenEmpty for an empty box) and the account, trimmed.
  int ClientId() const;
  std::string Account() const;

  // The inputs and "Guardar"; "Cancelar" always stays usable.
  void SetInputsEnabled(bool enabled);

  QLineEdit* NameBox() const { return name_; }
  QLineEdit* HostBox() const { return host_; }
  QSpinBox* PortBox() const { return port_; }
  QSpinBox* ClientIdBox() const { return client_id_; }
  QLineEdit* AccountBox() const { return account_; }
  QLabel* PortNotice() const { return port_notice_; }
  QComboBox* GatewayList() const { return gateway_; }
  QLineEdit* AddressBox() const { return address_; }
  QLineEdit* SystemBox() const { return system_; }
  QLineEdit* UserBox() const { return user_; }
  QLineEdit* PasswordBox() const { return password_; }
  // Shown only where passwords cannot be protected.
  QLabel* UnprotectedNote() const { return unprotected_note_; }
  QCheckBox* AutoConnectBox() const { return auto_connect_; }
  QCheckBox* ProviderBox() const { return provider_; }
  QPushButton* SaveButton() const { return save_; }
  QPushButton* CancelButton() const { return cancel_; }
  QWidget* IbkrGroup() const { return ibkr_group_; }
  QWidget* RithmicGroup() const { return rithmic_group_; }

 signals:
  void SaveRequested();
  void CancelRequested();

 private:
  QWidget* BuildIbkrGroup();
  QWidget* BuildRithmicGroup(bool protects_passwords);
  void OnGatewayChanged();
  void RefreshLiveWarning();

  core::ConnectionKind kind_ = core::ConnectionKind::Ibkr;
  bool loading_ = false;
  QLineEdit* name_;
  QLineEdit* host_;
  QSpinBox* port_;
  QSpinBox* client_id_;
  QLineEdit* account_;
  QLabel* port_notice_;
  QComboBox* gateway_;
  QLineEdit* address_;
  QLineEdit* system_;
  QLineEdit* user_;
  QLineEdit* password_;
  QLabel* unprotected_note_;
  QCheckBox* auto_connect_;
  QCheckBox* provider_;
  QPushButton* save_;
  QPushButton* cancel_;
  QWidget* ibkr_group_;
  QWidget* rithmic_group_;
};

}  // namespace vc::app
