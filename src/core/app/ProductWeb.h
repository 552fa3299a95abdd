#pragma once

#include <string>
#include <string_view>

namespace vc::core {

// The product's web page: where the full legal notice and conditions are published. A build
// setting, written out in full in the terms of use and shown in the about box.
class ProductWeb {
 public:
  static std::string Address();
  // "velmorincharts.com" for "https://velmorincharts.com": the address without its scheme.
  static std::string WithoutScheme(std::string_view address);
};

}  // namespace vc::core
