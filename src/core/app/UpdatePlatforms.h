#pragma once

#include <string>
#include <string_view>

// The folders under the update server's base address that hold each platform's manifests and
// installers.
namespace vc::core::UpdatePlatforms {

inline constexpr std::string_view WindowsFolder = "";  // the base address itself
inline constexpr std::string_view LinuxFolder = "linux";
inline constexpr std::string_view MacOsIntelFolder = "macos-x64";
inline constexpr std::string_view MacOsAppleSiliconFolder = "macos-arm64";

// The folder of the platform this program is built for.
inline constexpr std::string_view CurrentFolder = LinuxFolder;

// The platform's base address: the base address without trailing "/", followed by "/" and the
// folder without surrounding "/" unless the folder is empty. "https://x/updates/" with "/linux/"
// gives "https://x/updates/linux".
std::string UrlIn(std::string_view base_url, std::string_view folder);

}  // namespace vc::core::UpdatePlatforms
