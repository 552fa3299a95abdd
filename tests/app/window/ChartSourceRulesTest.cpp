/*
 * Checks the rules that turn connections and chart state into what a chart window shows: which
 * source it draws from, its title, the status line for cached candles and the cover over a
 * restart. The rules are called as plain functions, without a window or a live feed. The source
 * test alone needs state, a connection store in a temporary folder that is refilled for each case,
 * while the others compare results with fixed text or flags.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>
#include <optional>

#include "VelmorinCharts.App/window/ChartCovers.h"
#include "VelmorinCharts.App/window/ChartSourceRules.h"

namespace vc::app {
namespace {

using core::ChartSource;
using core::ConnectionKind;

TEST(ChartSourceRulesTest, TheProviderPicksItsSourceOnlyWhenTheWindowHasItsFeed) {
  QTemporaryDir dir;
  core::ConnectionStore store(dir.filePath("connections.json").toStdString());
  // Both feeds are present in these two calls, so the fallback to Simulated can only come from the
  // store: first there is none, then it holds no provider.
  EXPECT_EQ(ChartSourceRules::Desired(nullptr, true, true), ChartSource::Simulated);
  // The default entry is not a provider.
  EXPECT_EQ(ChartSourceRules::Desired(&store, true, true), ChartSource::Simulated);

  struct Case {
    ConnectionKind Provider;
    bool HasIbkrFeed;
    bool HasRithmicFeed;
    ChartSource Expected;
  };
  // A feed of the other broker does not stand in for the provider's own: an IBKR provider with
  // just the Rithmic feed gives Simulated, not Rithmic.
  const Case cases[] = {
      {ConnectionKind::Ibkr, true, false, ChartSource::Ibkr},
      {ConnectionKind::Ibkr, false, true, ChartSource::Simulated},
      {ConnectionKind::Rithmic, false, true, ChartSource::Rithmic},
      {ConnectionKind::Rithmic, true, false, ChartSource::Simulated},
  };
  for (const Case& c : cases) {
    core::Connection provider;
    provider.Name = "Proveedor";
    provider.Kind = c.Provider;
    provider.Host = "localhost";
    provider.Port = 4002;
    provider.RithmicUrl = "wss://127.0.0.1:1";
    provider.RithmicSystem = "Rithmic Test";
    provider.RithmicUser = "trader";
    provider.Password = "clave";
    provider.MarketDataProvider = true;
    // The cases share one name and one store. Removing the previous case's entry leaves a single
    // provider, so an older kind cannot decide the result.
    if (store.Find(provider.Name)) store.Remove(provider.Name);
    store.Add(provider);
    EXPECT_EQ(ChartSourceRules::Desired(&store, c.HasIbkrFeed, c.HasRithmicFeed), c.Expected)
        << core::ConnectionKinds::ToJson(c.Provider) << " " << c.HasIbkrFeed << c.HasRithmicFeed;
  }
}

TEST(ChartSourceRulesTest, TheTitleNamesTheSourceAndAReplayOverridesIt) {
  EXPECT_EQ(ChartSourceRules::WindowTitle("ES", ChartSource::Simulated, false),
            QStringLiteral("VelmorinCharts · ES · Simulado"));
  EXPECT_EQ(ChartSourceRules::WindowTitle("NQ", ChartSource::Ibkr, false),
            QStringLiteral("VelmorinCharts · NQ · IBKR"));
  EXPECT_EQ(ChartSourceRules::WindowTitle("CL", ChartSource::Rithmic, false),
            QStringLiteral("VelmorinCharts · CL · Rithmic"));
  // The source is still IBKR here, yet its name must give way to Replay.
  EXPECT_EQ(ChartSourceRules::WindowTitle("ES", ChartSource::Ibkr, true),
            QStringLiteral("VelmorinCharts · ES · Replay"));
}

TEST(ChartSourceRulesTest, TheCachedStatusShowsTheLastBarInLocalTime) {
  // The expected text goes through the same local time conversion, so the test holds in whatever
  // time zone the machine uses.
  const double open = 1'700'000'100;
  const QString local =
      QDateTime::fromSecsSinceEpoch(static_cast<qint64>(open)).toString("dd/MM HH:mm");
  EXPECT_EQ(ChartSourceRules::CachedCandlesStatus(open),
            QStringLiteral("Sin conexión · velas de la caché hasta ") + local);
  // A time beyond the clock saturates instead of overflowing.
  EXPECT_TRUE(ChartSourceRules::CachedCandlesStatus(1e300).startsWith(
      QStringLiteral("Sin conexión · velas de la caché hasta ")));
}

TEST(ChartSourceRulesTest, ARestartWaitsForHistoryOnlyFromABrokerThatCanDeliver) {
  // With the broker connected the first flag is set, without it the second. Simulated data sets
  // neither, even with the connected argument true, because no broker has to deliver.
  EXPECT_EQ(FeedCover::For(ChartSource::Ibkr, true), (FeedCover{"Cargando datos…", true, false}));
  EXPECT_EQ(FeedCover::For(ChartSource::Ibkr, false),
            (FeedCover{"Esperando conexión con IBKR", false, true}));
  EXPECT_EQ(FeedCover::For(ChartSource::Rithmic, true),
            (FeedCover{"Cargando datos…", true, false}));
  EXPECT_EQ(FeedCover::For(ChartSource::Rithmic, false),
            (FeedCover{"Esperando conexión con Rithmic", false, true}));
  EXPECT_EQ(FeedCover::For(ChartSource::Simulated, true),
            (FeedCover{"Generando datos simulados…", false, false}));
}

}  // namespace
}  // namespace vc::app
