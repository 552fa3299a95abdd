/*
 * Turns a captured exception into a kind name, a status text or a yes/no on cancellation, by
 * rethrowing it and letting the catch clauses match its type.
 */
#include "core/options/GammaFailures.h"

#include "core/util/AtomicFile.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "core/util/HttpClient.h"
#include "core/util/Json.h"

namespace vc::core::GammaFailures {

// The pointer must hold an exception, as std::rethrow_exception requires. Handlers are tried from
// top to bottom, so a type derived from another one listed here has to stand above it.
std::string KindName(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const InvalidOperationError&) {
    return "InvalidOperationException";
  } catch (const HttpTimeoutError&) {
    return "TimeoutException";
  } catch (const TimeoutError&) {
    return "TimeoutException";
  } catch (const HttpRequestError&) {
    return "HttpRequestException";
  } catch (const OperationCanceledError&) {
    return "OperationCanceledException";
  } catch (const JsonError&) {
    return "JsonException";
  } catch (const FileError&) {
    return "IOException";
  } catch (const FormatError&) {
    return "FormatException";
  } catch (...) {
    return "Exception";
  }
}

std::string Text(const std::exception_ptr& error) {
  return KindName(error) + ": " + ExceptionMessage(error);
}

// The three types are those KindName reports as a time-out or cancellation.
bool IsCancellation(const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const HttpTimeoutError&) {
    return true;
  } catch (const TimeoutError&) {
    return true;
  } catch (const OperationCanceledError&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace vc::core::GammaFailures
