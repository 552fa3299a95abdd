#include "core/util/ExceptionText.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace vc::core {
namespace {

std::string Demangle(const char* name) {
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return status == 0 && demangled ? std::string(demangled.get()) : std::string(name);
}

}  // namespace

std::string ExceptionTypeName(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return Demangle(typeid(e).name());
  } catch (...) {
    const std::type_info* type = abi::__cxa_current_exception_type();
    return type ? Demangle(type->name()) : std::string("unknown");
  }
}

std::string ExceptionMessage(const std::exception_ptr& error) {
  if (!error) return {};
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "excepción de tipo " + ExceptionTypeName(error);
  }
}

std::string ExceptionFullText(const std::exception_ptr& error) {
  std::string text;
  std::exception_ptr current = error;
  while (current) {
    if (!text.empty()) text += "\n ---> ";
    text += ExceptionTypeName(current) + ": " + ExceptionMessage(current);
    std::exception_ptr inner;
    try {
      std::rethrow_exception(current);
    } catch (const std::nested_exception& nested) {
      inner = nested.nested_ptr();
    } catch (...) {
    }
    current = inner;
  }
  return text;
}

}  // namespace vc::core
