#pragma once

#include <QList>
#include <QSslCertificate>
#include <string>

namespace vc::rithmic {

// Extra root certificates trusted for the Rithmic gateways, besides the system's: the PEM bundle
// "rithmic_ssl_cert_auth_params" in the data folder. No bundle means no extra roots.
class RithmicCertificates {
 public:
  RithmicCertificates() = delete;

  static constexpr const char* kBundleName = "rithmic_ssl_cert_auth_params";

  // The bundle of the data folder, read on first use and kept for the whole run.
  static const QList<QSslCertificate>& Roots();

  // The certificates of a PEM bundle; empty when the file does not exist. A bundle that exists
  // but holds no certificate is logged.
  static QList<QSslCertificate> Load(const std::string& path);
};

}  // namespace vc::rithmic
