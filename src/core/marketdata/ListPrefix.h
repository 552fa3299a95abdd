#pragma once

#include <cstddef>
#include <string>

#include "core/util/Errors.h"

namespace vc::core {

// A read-only view of the first N items of a list, so closed candles reach indicators without a
// copy. The source list must outlive the view and keep at least N items.
template <typename List>
class ListPrefix {
 public:
  using value_type = typename List::value_type;
  using const_iterator = typename List::const_iterator;

  ListPrefix(const List& source, size_t count) : source_(&source), count_(count) {}

  size_t Count() const { return count_; }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const value_type& operator[](size_t index) const {
    if (index >= count_) throw ArgumentOutOfRangeError("index");
    return (*source_)[index];
  }
  const value_type& back() const { return (*this)[count_ - 1]; }
  const_iterator begin() const { return source_->begin(); }
  const_iterator end() const { return source_->begin() + static_cast<std::ptrdiff_t>(count_); }

 private:
  const List* source_;
  size_t count_;
};

}  // namespace vc::core
