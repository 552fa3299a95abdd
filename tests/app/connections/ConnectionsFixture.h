#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "app/brokers/RithmicConnectionFixture.h"
#include "core/settings/ConnectionStore.h"
#include "core/util/Errors.h"
#include "support/CapturedLog.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/rithmic/FakeRithmic.h"

namespace vc::app::test {

// Seals as Base64 of one key byte and the text; a text of another key does not open.
class ReversibleProtector : public core::IPasswordProtector {
 public:
  std::string Protect(const std::string& clear_text) const override {
    return QByteArray::fromStdString("k" + clear_text).toBase64().toStdString();
  }
  std::string Unprotect(const std::string& protected_text) const override {
    const QByteArray decoded = QByteArray::fromBase64(QByteArray::fromStdString(protected_text));
    if (!decoded.startsWith('k')) throw core::CryptographicError("otra llave");
    return decoded.mid(1).toStdString();
  }
  bool ProtectsPasswords() const override { return true; }
};

inline core::Connection IbkrEntry(std::string name, std::string host, int port,
                                  bool auto_connect = false) {
  return {.Name = std::move(name),
          .Kind = core::ConnectionKind::Ibkr,
          .Host = std::move(host),
          .Port = port,
          .AutoConnect = auto_connect};
}

// A saved Rithmic entry pointing at the fake gateway of the fixture.
inline core::Connection RithmicEntry(std::string name, const std::string& url,
                                     bool auto_connect = false) {
  return {.Name = std::move(name),
          .Kind = core::ConnectionKind::Rithmic,
          .RithmicUrl = url,
          .RithmicSystem = "Rithmic Test",
          .RithmicUser = "trader1",
          .Password = "s3creto",
          .AutoConnect = auto_connect};
}

// A connections file in a temporary folder, both process-wide connections, a fake gateway for
// each and the run log. The store starts from the entries given to Open.
class ConnectionsFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { TrustTheFakeGateway(); }

  ConnectionsFixture() { rithmic_fake_.ServeTradingUser(vc::test::FakeTradingUser{}); }

  ~ConnectionsFixture() override {
    ibkr_.reset();
    rithmic_.reset();
  }

  std::string StorePath() const { return dir_.filePath("connections.json").toStdString(); }

  // A store whose only entries are these (the default entry is removed).
  core::ConnectionStore& Open(const std::vector<core::Connection>& entries, bool protects = true) {
    std::shared_ptr<const core::IPasswordProtector> protector;
    if (protects) protector = std::make_shared<const ReversibleProtector>();
    store_ = std::make_unique<core::ConnectionStore>(StorePath(), protector);
    for (const core::Connection& entry : entries) store_->Add(entry);
    for (const std::string& name : store_->Names()) {
      if (name == core::ConnectionStore::DefaultConnection().Name) store_->Remove(name);
    }
    return *store_;
  }

  // A store over a file written as given.
  core::ConnectionStore& OpenFile(const std::string& json) {
    std::ofstream(StorePath(), std::ios::binary) << json;
    store_ = std::make_unique<core::ConnectionStore>(StorePath(),
                                                     std::make_shared<const ReversibleProtector>());
    return *store_;
  }

  static IbkrConnectionTimings Quick() {
    return IbkrConnectionTimings{.HandshakeWait = std::chrono::seconds(20),
                                 .ReconnectPeriod = std::chrono::milliseconds(50),
                                 .LatencyPeriod = std::chrono::seconds(60)};
  }

  vc::test::CapturedLog log_;
  QTemporaryDir dir_;
  vc::test::FakeTws tws_;
  FakeRithmic rithmic_fake_;
  std::unique_ptr<core::ConnectionStore> store_;
  std::unique_ptr<IbkrConnection> ibkr_ =
      std::make_unique<IbkrConnection>(dir_.filePath("connection.json").toStdString(), Quick());
  std::unique_ptr<RithmicConnection> rithmic_ = std::make_unique<RithmicConnection>();
};

}  // namespace vc::app::test
