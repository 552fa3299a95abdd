#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace vc::core {

// What a trading panel says while it opens a session, and when an opening fails.
namespace SessionOpeningTexts {

inline constexpr std::string_view NoIbkrAccount =
    "El Gateway no ha indicado la cuenta: ind\u00edcala en Conexiones";
inline constexpr std::string_view NoRithmicData =
    "Sin los datos de Rithmic no se puede averiguar el contrato (mira los mensajes en Conexiones)";

// "Buscando el contrato de MES…"
std::string SearchingContract(std::string_view symbol);
// "Rithmic no conoce ningún contrato de MES"
std::string UnknownFrontMonth(std::string_view symbol);
// "Preparando el grupo G…"
std::string PreparingGroup(std::string_view group);
// "Grupo G: conecta antes S1, S2"
std::string ConnectFirst(std::string_view group, const std::vector<std::string>& accounts);
// "Grupo G: " and the failure's message.
std::string GroupFailure(std::string_view group, std::string_view message);
// "S no está entre las conexiones guardadas"
std::string MemberNotSaved(std::string_view account);
// "S no está conectada"
std::string MemberNotConnected(std::string_view account);

}  // namespace SessionOpeningTexts

// How a failed opening reads in the message line.
struct OpeningFailure {
  // The failure's own message for the kinds the user can act on (a time-out, a missing account
  // or contract, ...); "No se pudo: " and the message for any other.
  std::string Message;
  // Whether it is one of those kinds; the others are also logged as warnings.
  bool Expected = false;

  bool operator==(const OpeningFailure&) const = default;
};

namespace OpeningFailures {

// An IBKR opening expects time-outs and invalid operations.
OpeningFailure OfIbkr(const std::exception_ptr& error);
// A Rithmic or copy-group opening also expects failures of the Rithmic client, of files and
// cancellations.
OpeningFailure OfRithmicOrGroup(const std::exception_ptr& error);

}  // namespace OpeningFailures

}  // namespace vc::core
