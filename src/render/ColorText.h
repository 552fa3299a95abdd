#pragma once

#include <QRgb>
#include <optional>
#include <string_view>

namespace vc::render {

// Parses a colour text: hexadecimal digits as rgb, argb, rrggbb or aarrggbb, with or without
// one leading '#'; a missing alpha means opaque. Nothing else is a colour (no names, no spaces),
// so a misspelt setting shows as a fault instead of as some other colour.
std::optional<QRgb> ParseColorText(std::string_view text);

}  // namespace vc::render
