/*
 * Builds the panel's Spanish messages that carry a leg, a price or a failure text; the leg and the
 * failure text are inserted exactly as passed. The string_view arguments are copied into strings
 * before being joined, so the results do not depend on the caller's buffers.
 */
#include "core/trading/BracketTexts.h"

#include "core/trading/OrderEntryTexts.h"
#include "core/util/NumberFormat.h"

namespace vc::core {

std::string BracketTexts::ExitsFailed(std::string_view message) {
  return "La entrada se ejecut\u00f3 pero fallaron las salidas: " + std::string(message);
}

std::string BracketTexts::BreakEvenTooClose(int32_t offset_ticks) {
  // The stop goes offset ticks from the entry and must not touch the market when it is placed, so
  // the trigger needs one tick more: an offset of 2 asks for at least 3.
  return "El BE no puede quedar a menos de " + std::to_string(offset_ticks + 1) +
         " ticks de la entrada (offset " + std::to_string(offset_ticks) + " + 1 tick)";
}

std::string BracketTexts::BreakEvenArmed(double trigger_price) {
  return "BE armado en " + NumberFormat::Custom(trigger_price, "0.00###");
}

std::string BracketTexts::ExitDisarmed(std::string_view leg) {
  return "Env\u00edo de \u00f3rdenes desactivado: el " + std::string(leg) +
         " no se ha colocado. Act\u00edvalo en el panel de operativa (T)";
}

std::string BracketTexts::ExitWithoutPosition(std::string_view leg) {
  return "No hay posici\u00f3n abierta: el " + std::string(leg) + " no se ha colocado";
}

std::string BracketTexts::ExitAlreadyThere(std::string_view leg) {
  return "La posici\u00f3n ya tiene un " + std::string(leg);
}

std::string BracketTexts::ExitBusy(std::string_view leg) {
  return "Hay otra orden en curso: el " + std::string(leg) +
         " no se ha colocado, su\u00e9ltalo otra vez cuando termine";
}

std::string BracketTexts::ExitPlaced(std::string_view leg, double price) {
  return std::string(leg) + " colocado @ " + OrderEntryTexts::Price(price);
}

std::string BracketTexts::ExitFailed(std::string_view leg, std::string_view message) {
  return "El " + std::string(leg) + " no se ha colocado: " + std::string(message);
}

}  // namespace vc::core
