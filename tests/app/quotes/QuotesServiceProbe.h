#pragma once

#include <memory>
#include <string>
#include <utility>

#include "VelmorinCharts.App/market/QuotesService.h"
#include "core/market/QuoteBook.h"

namespace vc::app {

// Puts a prepared publication and status line on show, as a publication of the service would.
class QuotesServiceProbe {
 public:
  static void Publish(QuotesService& service, core::QuotesPublication publication,
                      std::string status = {}) {
    service.publication_ = std::make_shared<const core::QuotesPublication>(std::move(publication));
    service.status_ = std::move(status);
    emit service.Changed();
  }
};

}  // namespace vc::app
