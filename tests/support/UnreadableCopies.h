#pragma once

#include <string>
#include <vector>

namespace vc::test {

// The contents of the "<file>.unreadable-..." copies kept beside the file, sorted.
std::vector<std::string> UnreadableCopiesOf(const std::string& path);

}  // namespace vc::test
