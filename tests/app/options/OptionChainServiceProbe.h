#pragma once

#include <memory>
#include <utility>

#include "VelmorinCharts.App/options/OptionChainService.h"
#include "core/options/OptionChainState.h"

namespace vc::app {

// Puts a prepared state on show, as a publication of the service would.
class OptionChainServiceProbe {
 public:
  static void Publish(OptionChainService& service, core::OptionChainState state) {
    service.state_ = std::make_shared<const core::OptionChainState>(std::move(state));
    emit service.Changed();
  }
};

}  // namespace vc::app
