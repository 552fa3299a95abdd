#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace vc::core {

// The message line of a trading panel around one order action.
namespace ActionMessages {

inline constexpr std::string_view Sending = "Enviando\u2026";

// A session's refusal shows its own text unchanged; any other failure "No se pudo: " and its
// message.
std::string ForFailure(const std::exception_ptr& error);

}  // namespace ActionMessages

}  // namespace vc::core
