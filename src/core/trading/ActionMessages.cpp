/*
 * Sorts a captured failure by its type and returns the text to show.
 */
#include "core/trading/ActionMessages.h"

#include "core/trading/OrderRefusedException.h"
#include "core/util/ExceptionText.h"

namespace vc::core {

std::string ActionMessages::ForFailure(const std::exception_ptr& error) {
  try {
    // The pointer must hold an exception, since rethrowing a null one is undefined.
    std::rethrow_exception(error);
  } catch (const OrderRefusedException& refusal) {
    return refusal.what();
  } catch (...) {
    return "No se pudo: " + ExceptionMessage(error);
  }
}

}  // namespace vc::core
