#pragma once

#include <string>
#include <string_view>

namespace vc::fuzz {

// A private folder of this process for the stores that read a path: each call empties it, then
// writes the bytes under `name` and returns the file's path.
std::string WriteInput(std::string_view name, std::string_view bytes);

// The folder WriteInput writes in.
const std::string& InputFolder();

}  // namespace vc::fuzz
