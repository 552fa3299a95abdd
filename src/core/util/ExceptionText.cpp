/*
 * Turns a caught exception into text for people and logs. An exception_ptr cannot be inspected
 * directly, so each function rethrows it and lets the catch clauses sort it by type. Qt's wrapper
 * is taken off first, and the full text then walks the chain of nested exceptions from the
 * outermost inwards.
 */
#include "core/util/ExceptionText.h"

#include <cxxabi.h>

#include <QUnhandledException>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>

#include "core/util/ThrowSite.h"

namespace vc::core {
namespace {

// Falls back to the raw name when demangling fails. The buffer comes from malloc, hence std::free
// as its deleter.
std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  std::string text = status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
  // std::throw_with_nested wraps the thrown type in a library type; name the thrown one.
  constexpr std::string_view kNestedWrapper = "std::_Nested_exception<";
  if (text.starts_with(kNestedWrapper) && text.ends_with('>')) {
    // "std::_Nested_exception<std::runtime_error>" becomes "std::runtime_error": the prefix and
    // the final '>' go.
    text = text.substr(kNestedWrapper.size(), text.size() - kNestedWrapper.size() - 1);
  }
  return text;
}

// Qt's futures wrap exceptions of other types; the wrapped one is the one worth naming.
std::exception_ptr Unwrapped(const std::exception_ptr& error) {
  if (!error) return error;
  try {
    std::rethrow_exception(error);
  } catch (const QUnhandledException& wrapper) {
    // A wrapper that carries nothing is kept, so the caller still has an exception to name.
    return wrapper.exception() ? wrapper.exception() : error;
  } catch (...) {
    return error;
  }
}

}  // namespace

std::string ExceptionTypeName(const std::exception_ptr& wrapped) {
  const std::exception_ptr error = Unwrapped(wrapped);
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return Demangle(typeid(e).name());
  } catch (...) {
    // Something not derived from std::exception, such as a thrown int, has no object to ask here;
    // the C++ runtime still knows its type.
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? Demangle(type->name()) : std::string("unknown");
  }
}

std::string ExceptionMessage(const std::exception_ptr& wrapped) {
  const std::exception_ptr error = Unwrapped(wrapped);
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "excepción de tipo " + ExceptionTypeName(error);
  }
}

std::string ExceptionSite(const std::exception_ptr& wrapped) {
  const std::exception_ptr error = Unwrapped(wrapped);
  if (!error) return {};
  try {
    // Caught as ThrowSite, a base independent of std::exception, so the error classes need no
    // common root.
    std::rethrow_exception(error);
  } catch (const ThrowSite& site) {
    return site.WhereText();
  } catch (...) {
    return {};
  }
}

std::string ExceptionFullText(const std::exception_ptr& error) {
  std::string text;
  std::exception_ptr current = Unwrapped(error);
  while (current) {
    if (!text.empty()) text += "\n ---> ";
    text += ExceptionTypeName(current) + ": " + ExceptionMessage(current);
    if (const std::string site = ExceptionSite(current); !site.empty()) text += "\n   " + site;
    std::exception_ptr inner;
    try {
      // Only a catch shows whether the exception also carries a nested one. If it does not, inner
      // stays null and the loop ends.
      std::rethrow_exception(current);
    } catch (const std::nested_exception& nested) {
      inner = nested.nested_ptr();
    } catch (...) {
    }
    current = Unwrapped(inner);
  }
  return text;
}

}  // namespace vc::core
