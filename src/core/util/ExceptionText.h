#pragma once

#include <exception>
#include <string>

namespace vc::core {

// Demangled type name of the exception held by the pointer ("std::runtime_error").
std::string ExceptionTypeName(const std::exception_ptr& error);

// The message of the exception (what()), or a description for exceptions of other types.
std::string ExceptionMessage(const std::exception_ptr& error);

// Full text for the log: "type: message", then each nested exception on its own line
// after " ---> ".
std::string ExceptionFullText(const std::exception_ptr& error);

}  // namespace vc::core
