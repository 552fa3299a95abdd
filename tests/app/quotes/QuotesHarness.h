#pragma once

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>

#include "QuotesServiceProbe.h"
#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "core/market/FavoritesStore.h"
#include "core/util/AppLog.h"

namespace vc::app::test {

// A quotes service over a watch list of ES, NQ and GC behind an IBKR connection that never
// connects; what it shows comes from Publish.
class QuotesHarness {
 public:
  QuotesHarness() {
    core::AppLog::Configure(dir_.filePath("logs").toStdString());
    QFile file(dir_.filePath("favorites.json"));
    file.open(QIODevice::WriteOnly);
    file.write(R"({"watchlist": ["ES", "NQ", "GC"]})");
    file.close();
    ibkr_ = std::make_unique<IbkrConnection>(
        dir_.filePath("connection.json").toStdString(),
        IbkrConnectionTimings{.HandshakeWait = std::chrono::seconds(20),
                              .ReconnectPeriod = std::chrono::hours(1),
                              .LatencyPeriod = std::chrono::hours(1)});
    service_ = std::make_unique<QuotesService>(
        *ibkr_, core::FavoritesStore(dir_.filePath("favorites.json").toStdString()));
    // Its first look at the connection, which would take down a publication put up before it.
    QCoreApplication::processEvents();
  }
  ~QuotesHarness() {
    service_.reset();
    ibkr_.reset();
    core::AppLog::Shutdown();
  }

  QuotesService& Service() { return *service_; }
  void Publish(core::QuotesPublication publication, std::string status = {}) {
    QuotesServiceProbe::Publish(*service_, std::move(publication), std::move(status));
  }

 private:
  QTemporaryDir dir_;
  std::unique_ptr<IbkrConnection> ibkr_;
  std::unique_ptr<QuotesService> service_;
};

}  // namespace vc::app::test
