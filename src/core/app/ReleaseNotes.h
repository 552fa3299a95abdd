#pragma once

#include <string>
#include <string_view>

// The notes of one release taken from the Markdown changelog: the section whose level-2
// heading ends with "(" + version + ")", up to the next level-2 heading, as plain text.
namespace vc::core::ReleaseNotes {

inline constexpr std::string_view NoNotes = "Sin novedades publicadas para esta version.";

// Plain text of the version's section; NoNotes when the changelog has none.
std::string ForVersion(std::string_view changelog, std::string_view version);
// Removes heading marks at line starts (with the white space after them), "**" and
// backquotes, and shortens every run of three or more line ends to two.
std::string PlainText(std::string_view text);
// ForVersion as the installer shows it: UTF-8 with a byte-order mark and CR LF line ends.
std::string ForInstaller(std::string_view changelog, std::string_view version);

}  // namespace vc::core::ReleaseNotes
