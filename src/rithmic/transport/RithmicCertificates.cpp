/*
 * Reads extra root certificates from a PEM file in the data folder; the first call of Roots fixes
 * the list for the process, so a bundle replaced later counts only after a restart.
 */
#include "rithmic/transport/RithmicCertificates.h"

#include <QFile>

#include "core/util/AppLog.h"
#include "core/util/DataFolder.h"

namespace vc::rithmic {

const QList<QSslCertificate>& RithmicCertificates::Roots() {
  static const QList<QSslCertificate> roots = Load(core::DataFile(kBundleName));
  return roots;
}

QList<QSslCertificate> RithmicCertificates::Load(const std::string& path) {
  QFile file(QString::fromStdString(path));
  if (!file.exists()) return {};
  QList<QSslCertificate> certificates;
  if (file.open(QIODevice::ReadOnly)) {
    certificates = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
  }
  // A file that exists but cannot be opened also ends here, as its list stayed empty.
  if (certificates.isEmpty()) {
    core::AppLog::Warning("El archivo de certificados de Rithmic " + path +
                          " no contiene ningún certificado válido; no se usa");
  }
  return certificates;
}

}  // namespace vc::rithmic
