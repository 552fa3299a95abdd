#pragma once

#include <string>
#include <string_view>

namespace vc::test {

// "98 B6 4B 0A" as bytes; spaces, commas and line breaks between the pairs are ignored.
// Throws std::invalid_argument on anything else or on an odd digit count.
std::string FromHex(std::string_view hex);

// Bytes as upper-case pairs joined by single spaces: "98 B6 4B 0A".
std::string ToHex(std::string_view bytes);

}  // namespace vc::test
