/*
 * Decides whether a newly opened session is armed and builds the texts around that switch. The
 * functions keep no state: the caller passes in the facts and acts on the answer.
 */
#include "core/trading/ArmingRules.h"

namespace vc::core {

ArmingRules::OnOpen ArmingRules::ForNewSession(bool wanted, bool is_simulated,
                                               bool order_risk_accepted) {
  if (!wanted) return OnOpen::Nothing;
  // Tested after the wish itself, so an unwanted session never yields ForgetWanted. A simulated
  // session skips the risk condition and goes on to Arm.
  if (!is_simulated && !order_risk_accepted) return OnOpen::ForgetWanted;
  return OnOpen::Arm;
}

std::string ArmingRules::RiskAccount(const std::string& account,
                                     const std::string& contract_label) {
  return account + " (" + contract_label + ")";
}

std::string ArmingRules::Confirmation(bool is_real, const std::string& account,
                                      const std::string& contract_label) {
  // The explicit std::string makes the first + a concatenation, as two character pointers cannot
  // be added.
  return std::string("Vas a permitir que esta ventana envíe órdenes ") +
         (is_real ? "REALES a la cuenta" : "a la cuenta") + " " + account + " (" + contract_label +
         "). Cada pulsación de Comprar, Vender, BE o Close llegará al broker.";
}

std::string_view ArmingRules::Result(bool armed) {
  return armed ? "Envío de órdenes activado" : "Envío de órdenes desactivado";
}

std::string ArmingRules::ArmedOnOpen(const std::string& account, const std::string& symbol) {
  return "Envio de ordenes activado al abrir la sesion " + account + " " + symbol;
}

std::string ArmingRules::ArmOnOpenFailed(const std::string& account, const std::string& message) {
  return "No se pudo activar el envio al abrir la sesion " + account + ": " + message;
}

}  // namespace vc::core
