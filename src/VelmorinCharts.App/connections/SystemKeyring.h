#pragma once

#include "VelmorinCharts.App/connections/IKeyring.h"

namespace vc::app {

// The desktop's keyring (Secret Service or KWallet) through QtKeychain, under the service
// "VelmorinCharts". Where there is none, every job fails: nothing ever falls back to a clear-text
// file.
class SystemKeyring : public IKeyring {
 public:
  void Read(const QString& key, QObject* context, Done done) override;
  void Write(const QString& key, const QString& secret, QObject* context, Done done) override;
};

}  // namespace vc::app
