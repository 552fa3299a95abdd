#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/trading/SideAndKind.h"

namespace vc::core {

// What a trading panel says about the orders it sends. Prices read "0.00" with a decimal point,
// whatever the user's language.
namespace OrderEntryTexts {

inline constexpr std::string_view NoQuoteForPrice =
    "Sin cotizaci\u00f3n todav\u00eda: no se puede poner el precio";
inline constexpr std::string_view NoQuoteForMarket =
    "Sin cotizaci\u00f3n todav\u00eda: no se puede enviar a mercado";

inline constexpr std::string_view CloseAllTitle = "Cerrar todo";
inline constexpr std::string_view CloseAllConfirm = "Cerrar todo";
inline constexpr std::string_view CloseAllSent = "Cierre enviado";
inline constexpr std::string_view CancelsSent = "Cancelaci\u00f3n de las \u00f3rdenes enviada";
inline constexpr std::string_view NoOwnOrdersToCancel = "No hay \u00f3rdenes propias que cancelar";
inline constexpr std::string_view CancelSent = "Cancelaci\u00f3n enviada";
inline constexpr std::string_view OrderGone =
    "La orden ya no est\u00e1 activa: no hay nada que cancelar";

inline constexpr std::string_view CancelStopTitle = "Cancelar el stop";
inline constexpr std::string_view CancelStopConfirm = "Cancelar el stop";

// Why an order asked from the chart was not sent.
inline constexpr std::string_view ChartNoSession =
    "Sin sesi\u00f3n de operativa: elige el destino en el panel de operativa (T)";
inline constexpr std::string_view ChartDisarmed =
    "Env\u00edo de \u00f3rdenes desactivado: act\u00edvalo en el panel de operativa (T)";
inline constexpr std::string_view ChartBusy = "Hay otra orden en curso: espera a que termine";

// What a strategy hears when its entry or cancel could not be sent.
inline constexpr std::string_view StrategyNoSession =
    "no hay sesi\u00f3n de trading (conecta con IBKR o usa datos simulados)";
inline constexpr std::string_view StrategyDisarmed =
    "el env\u00edo de \u00f3rdenes est\u00e1 desactivado";
inline constexpr std::string_view StrategyCancelNoSession = "no hay sesi\u00f3n de trading";

// "5012.25".
std::string Price(double price);

// "Buy limit 1 @ 5012.25 enviada".
std::string LimitSent(Side side, int32_t quantity, double price);
// "Sell a mercado 2 enviada".
std::string MarketSent(Side side, int32_t quantity);
// "Buy Stop 1 @ 5020.00 enviada".
std::string ChartOrderSent(Side side, OrderKind kind, int32_t quantity, double price);
// "Orden movida a 5000.00".
std::string OrderMoved(double price);

// The question before closing: the signed position that goes to market, if any, and the
// orders that are cancelled.
std::string CloseAllQuestion(int32_t position);
// The question before cancelling the one stop of the signed position.
std::string CancelStopQuestion(int32_t position);

}  // namespace OrderEntryTexts

}  // namespace vc::core
