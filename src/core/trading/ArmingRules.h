#pragma once

#include <string>
#include <string_view>

namespace vc::core {

// The switch that lets a trading panel send orders: the questions asked before a broker account
// is armed, and what happens to a newly opened session.
namespace ArmingRules {

inline constexpr std::string_view ConfirmTitle = "Activar el envío de órdenes";
inline constexpr std::string_view ConfirmAction = "Activar";

// What a newly opened session gets when the panel wants to be armed.
enum class OnOpen {
  Nothing,      // the panel does not want to be armed
  Arm,          // armed at once, without asking
  ForgetWanted  // a broker account whose risk notice was never accepted: the user arms by hand
};
OnOpen ForNewSession(bool wanted, bool is_simulated, bool order_risk_accepted);

// "U1234567 (MESZ5)": the account named in the risk notice.
std::string RiskAccount(const std::string& account, const std::string& contract_label);
// The confirmation's text, stressing real money for a real account.
std::string Confirmation(bool is_real, const std::string& account,
                         const std::string& contract_label);
// The message after the switch: "Envío de órdenes activado" or "... desactivado".
std::string_view Result(bool armed);

// Log lines of the automatic arming of a new session (without accents, as every log line of
// trading).
std::string ArmedOnOpen(const std::string& account, const std::string& symbol);
std::string ArmOnOpenFailed(const std::string& account, const std::string& message);

}  // namespace ArmingRules

}  // namespace vc::core
