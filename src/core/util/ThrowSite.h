#pragma once

#include <source_location>
#include <string>

namespace vc::core {

// C++ exceptions carry no stack trace. Our own error types remember where they were thrown, so
// the log can name the place and tell apart equal errors raised from different code.
class ThrowSite {
 public:
  explicit ThrowSite(std::source_location where) : where_(where) {}
  virtual ~ThrowSite() = default;

  const std::source_location& Where() const { return where_; }
  // "en <function> (<file>:<line>)", the file without its folders.
  std::string WhereText() const;

 private:
  std::source_location where_;
};

}  // namespace vc::core
