/*
 * Builds the Spanish messages shown while a trading session opens, and turns an opening's
 * exception into a message plus an expected flag. Each broker path has its own list of expected
 * exception types; both share the same wording step.
 */
#include "core/trading/SessionOpeningTexts.h"

#include "core/trading/RithmicTradingPorts.h"
#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"

namespace vc::core {

namespace {

// Appends piece by piece because std::string has no plain + with a string_view in C++20.
std::string Joined(std::string_view a, std::string_view b, std::string_view c = {}) {
  std::string text(a);
  text += b;
  text += c;
  return text;
}

// An expected error keeps its bare message, so "x" stays "x"; any other becomes "No se pudo: x".
OpeningFailure Describe(const std::exception_ptr& error, bool expected) {
  const std::string message = ExceptionMessage(error);
  if (expected) return {message, true};
  return {"No se pudo: " + message, false};
}

}  // namespace

std::string SessionOpeningTexts::SearchingContract(std::string_view symbol) {
  return Joined("Buscando el contrato de ", symbol, "\u2026");
}

std::string SessionOpeningTexts::UnknownFrontMonth(std::string_view symbol) {
  return Joined("Rithmic no conoce ning\u00fan contrato de ", symbol);
}

std::string SessionOpeningTexts::PreparingGroup(std::string_view group) {
  return Joined("Preparando el grupo ", group, "\u2026");
}

std::string SessionOpeningTexts::ConnectFirst(std::string_view group,
                                              const std::vector<std::string>& accounts) {
  // With no accounts the text ends right after "conecta antes ".
  std::string text = Joined("Grupo ", group, ": conecta antes ");
  for (size_t i = 0; i < accounts.size(); ++i) {
    if (i > 0) text += ", ";
    text += accounts[i];
  }
  return text;
}

std::string SessionOpeningTexts::GroupFailure(std::string_view group, std::string_view message) {
  // Joined takes at most three pieces, so the fourth needs a second call.
  return Joined(Joined("Grupo ", group, ": "), message);
}

std::string SessionOpeningTexts::MemberNotSaved(std::string_view account) {
  return Joined(account, " no est\u00e1 entre las conexiones guardadas");
}

std::string SessionOpeningTexts::MemberNotConnected(std::string_view account) {
  return Joined(account, " no est\u00e1 conectada");
}

OpeningFailure OpeningFailures::OfIbkr(const std::exception_ptr& error) {
  try {
    // Rethrowing is how the type inside an exception_ptr is found; the pointer must not be null.
    std::rethrow_exception(error);
  } catch (const TimeoutError&) {
    return Describe(error, true);
  } catch (const InvalidOperationError&) {
    return Describe(error, true);
  } catch (...) {
    // A Rithmic client, file or cancellation error lands here too, since this path doesn't expect
    // them.
    return Describe(error, false);
  }
}

OpeningFailure OpeningFailures::OfRithmicOrGroup(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const RithmicClientError&) {
    return Describe(error, true);
  } catch (const TimeoutError&) {
    return Describe(error, true);
  } catch (const InvalidOperationError&) {
    return Describe(error, true);
  } catch (const FileError&) {
    return Describe(error, true);
  } catch (const OperationCanceledError&) {
    return Describe(error, true);
  } catch (...) {
    // To make another kind expected, add its handler above, because catch (...) has to come last.
    return Describe(error, false);
  }
}

}  // namespace vc::core
