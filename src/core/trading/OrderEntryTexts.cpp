#include "core/trading/OrderEntryTexts.h"

#include "core/util/NumberFormat.h"

namespace vc::core {

std::string OrderEntryTexts::Price(double price) { return NumberFormat::Custom(price, "0.00"); }

std::string OrderEntryTexts::LimitSent(Side side, int32_t quantity, double price) {
  return std::string(ToString(side)) + " limit " + std::to_string(quantity) + " @ " + Price(price) +
         " enviada";
}

std::string OrderEntryTexts::MarketSent(Side side, int32_t quantity) {
  return std::string(ToString(side)) + " a mercado " + std::to_string(quantity) + " enviada";
}

std::string OrderEntryTexts::ChartOrderSent(Side side, OrderKind kind, int32_t quantity,
                                            double price) {
  return std::string(ToString(side)) + " " + std::string(ToString(kind)) + " " +
         std::to_string(quantity) + " @ " + Price(price) + " enviada";
}

std::string OrderEntryTexts::OrderMoved(double price) { return "Orden movida a " + Price(price); }

std::string OrderEntryTexts::CloseAllQuestion(int32_t position) {
  if (position == 0) return "Se cancelar\u00e1n las \u00f3rdenes pendientes.";
  return "Se cerrar\u00e1 a mercado la posici\u00f3n (" + NumberFormat::Custom(position, "+0;-0") +
         ") y se cancelar\u00e1n las \u00f3rdenes pendientes.";
}

std::string OrderEntryTexts::CancelStopQuestion(int32_t position) {
  return "Se cancelar\u00e1 el \u00fanico stop de la posici\u00f3n (" +
         NumberFormat::Custom(position, "+0;-0") + "), que se quedar\u00e1 sin protecci\u00f3n.";
}

}  // namespace vc::core
