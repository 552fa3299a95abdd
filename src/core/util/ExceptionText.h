#pragma once

#include <exception>
#include <string>

namespace vc::core {

// Demangled type name of the exception held by the pointer ("std::runtime_error").
std::string ExceptionTypeName(const std::exception_ptr& error);

// The message of the exception (what()), or a description for exceptions of other types.
std::string ExceptionMessage(const std::exception_ptr& error);

// Where the exception was thrown ("en <function> (<file>:<line>)") when it is one of ours that
// remembers it (ThrowSite); empty otherwise.
std::string ExceptionSite(const std::exception_ptr& error);

// Full text for the log: "type: message", the place it was thrown on the next line when known,
// then each nested exception the same way after " ---> ". Lines end in "\n".
std::string ExceptionFullText(const std::exception_ptr& error);

}  // namespace vc::core
