#pragma once

#include <string>
#include <vector>

namespace vc::test {

// The whole text of a file (empty when it cannot be read).
std::string ReadFileText(const std::string& path);

// The lines of a run log, split at CR LF (a missing last line break is tolerated).
std::vector<std::string> ReadLogLines(const std::string& path);

// How many lines contain the text.
int CountLinesWith(const std::vector<std::string>& lines, const std::string& text);

}  // namespace vc::test
