/*
 * Gives the product's web address from the build settings and a shorter form of it for display.
 */
#include "core/app/ProductWeb.h"

#include "core/app/BuildStamp.h"

namespace vc::core {

std::string ProductWeb::Address() { return VC_PRODUCT_WEB_ADDRESS; }

std::string ProductWeb::WithoutScheme(std::string_view address) {
  const size_t scheme_end = address.find("://");
  // An address without "://" comes back unchanged.
  if (scheme_end == std::string_view::npos) return std::string(address);
  return std::string(address.substr(scheme_end + 3));
}

}  // namespace vc::core
