#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vc::core {

// What a trading panel says on the road from a filled entry to its stop, target and break even,
// and about the legs the user drags on the chart.
namespace BracketTexts {

inline constexpr std::string_view ExitsDisarmed =
    "La entrada se ejecut\u00f3 pero el env\u00edo de \u00f3rdenes est\u00e1 desactivado: el SL y "
    "el TP no se han colocado";
inline constexpr std::string_view ExitsPlaced = "Entrada ejecutada: SL y TP colocados";
inline constexpr std::string_view NoExits =
    "Entrada ejecutada sin SL ni TP: arrastra los chips SL y TP para colocarlos";
// A plan filed under an entry id that the session never listed among its orders.
inline constexpr std::string_view EntryNeverListed =
    "La entrada no ha aparecido entre las \u00f3rdenes del broker: su SL y su TP no se "
    "colocar\u00e1n";
inline constexpr std::string_view BreakEvenDisarmed = "BE desarmado";
inline constexpr std::string_view BreakEvenAgainstEntry =
    "El BE debe estar a favor de la entrada: por encima en compras, por debajo en ventas";

// "La entrada se ejecutó pero fallaron las salidas: " and the failure's message.
std::string ExitsFailed(std::string_view message);
// "El BE no puede quedar a menos de 3 ticks de la entrada (offset 2 + 1 tick)".
std::string BreakEvenTooClose(int32_t offset_ticks);
// "BE armado en 5004.5": the trigger with two to five decimals.
std::string BreakEvenArmed(double trigger_price);

// Why an exit leg of the open position dropped on the chart was not placed, and how it went.
std::string ExitDisarmed(std::string_view leg);
std::string ExitWithoutPosition(std::string_view leg);
std::string ExitAlreadyThere(std::string_view leg);
std::string ExitBusy(std::string_view leg);
// "SL colocado @ 4990.00".
std::string ExitPlaced(std::string_view leg, double price);
std::string ExitFailed(std::string_view leg, std::string_view message);

}  // namespace BracketTexts

}  // namespace vc::core
