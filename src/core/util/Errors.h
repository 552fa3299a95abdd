#pragma once

#include <stdexcept>
#include <string>

namespace vc::core {

// The error kinds the rest of the program tells apart when it catches.
class InvalidOperationError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class ArgumentOutOfRangeError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

class KeyNotFoundError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

}  // namespace vc::core
