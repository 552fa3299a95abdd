#include "core/trading/NtfyCategories.h"

#include "core/marketdata/PriceMath.h"
#include "core/trading/PanelRows.h"
#include "core/util/NumberFormat.h"

namespace vc::core {

std::string NtfyCategories::FillMessage(Side side, int32_t quantity, std::string_view symbol,
                                        double price, double tick_size, std::string_view account) {
  std::string text(PanelRows::OrderSide(side));
  text += " " + std::to_string(quantity) + " ";
  text += symbol;
  text += " @ " + NumberFormat::Fixed(price, PriceMath::DecimalsOf(tick_size)) + " \u00b7 ";
  text += account;
  return text;
}

}  // namespace vc::core
