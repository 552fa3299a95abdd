/*
 * Runs a candle load on Qt's thread pool and calls post on that same pool thread, so post must
 * itself hand over work meant for the UI thread.
 */
#include "VelmorinCharts.App/window/LowerWindowLoader.h"

#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <utility>

#include "core/util/AppLog.h"

namespace vc::app {

QFuture<void> LowerWindowLoader::Start(int generation, Load load, Post post) const {
  return QtConcurrent::run([current = generation_, generation, load = std::move(load),
                            post = std::move(post)] {
    try {
      std::vector<core::FootprintCandle> candles = load();
      // A load of generation 3 that ends after NextGeneration has moved to 4 is dropped here.
      if (candles.empty() || current->load() != generation) return;
      post(std::move(candles));
    } catch (const std::exception&) {
      core::AppLog::Warning("No se pudieron cargar las velas de la ventana de temporalidad menor",
                            std::current_exception());
    }
  });
}

}  // namespace vc::app
