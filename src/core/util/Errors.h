#pragma once

#include <source_location>
#include <stdexcept>
#include <string>

#include "core/util/ThrowSite.h"

namespace vc::core {

// The error kinds the rest of the program tells apart when it catches. Each remembers where it
// was thrown (see ThrowSite).
class InvalidOperationError : public std::logic_error, public ThrowSite {
 public:
  explicit InvalidOperationError(const std::string& message,
                                 std::source_location where = std::source_location::current())
      : std::logic_error(message), ThrowSite(where) {}
};

// A value of one type used where another type is required.
class InvalidCastError : public std::logic_error, public ThrowSite {
 public:
  explicit InvalidCastError(const std::string& message,
                            std::source_location where = std::source_location::current())
      : std::logic_error(message), ThrowSite(where) {}
};

// An argument whose value the operation cannot take, such as a number that is not finite where
// only finite numbers can be written.
class ArgumentError : public std::invalid_argument, public ThrowSite {
 public:
  explicit ArgumentError(const std::string& message,
                         std::source_location where = std::source_location::current())
      : std::invalid_argument(message), ThrowSite(where) {}
};

class ArgumentOutOfRangeError : public std::out_of_range, public ThrowSite {
 public:
  explicit ArgumentOutOfRangeError(const std::string& message,
                                   std::source_location where = std::source_location::current())
      : std::out_of_range(message), ThrowSite(where) {}
};

class KeyNotFoundError : public std::out_of_range, public ThrowSite {
 public:
  explicit KeyNotFoundError(const std::string& message,
                            std::source_location where = std::source_location::current())
      : std::out_of_range(message), ThrowSite(where) {}
};

// A text that does not have the form it must have (a date, a number...).
class FormatError : public std::runtime_error, public ThrowSite {
 public:
  explicit FormatError(const std::string& message,
                       std::source_location where = std::source_location::current())
      : std::runtime_error(message), ThrowSite(where) {}
};

// Data that fails a cryptographic check: sealed under another key, or damaged.
class CryptographicError : public std::runtime_error, public ThrowSite {
 public:
  explicit CryptographicError(const std::string& message,
                              std::source_location where = std::source_location::current())
      : std::runtime_error(message), ThrowSite(where) {}
};

// A wait that ended because its time ran out.
class TimeoutError : public std::runtime_error, public ThrowSite {
 public:
  explicit TimeoutError(const std::string& message,
                        std::source_location where = std::source_location::current())
      : std::runtime_error(message), ThrowSite(where) {}
};

// An operation given up because its caller cancelled it.
class OperationCanceledError : public std::runtime_error, public ThrowSite {
 public:
  explicit OperationCanceledError(const std::string& message = "La operación se canceló",
                                  std::source_location where = std::source_location::current())
      : std::runtime_error(message), ThrowSite(where) {}
};

// A call on an object that has been shut down; names the object's kind.
class ObjectDisposedError : public InvalidOperationError {
 public:
  explicit ObjectDisposedError(const std::string& object_name)
      : InvalidOperationError("No se puede usar un objeto cerrado: " + object_name),
        object_name_(object_name) {}
  const std::string& ObjectName() const { return object_name_; }

 private:
  std::string object_name_;
};

}  // namespace vc::core
