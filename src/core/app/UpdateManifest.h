#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/Json.h"

namespace vc::core {

// A version text split by UpdateManifest::Split: "1.2.0-rc.1+abc" gives {1, 2, 0} and "rc.1".
struct VersionSplit {
  std::vector<int32_t> Parts;
  std::string Label;  // empty for a release

  bool operator==(const VersionSplit&) const = default;
};

// The manifest "latest.json" of one release channel: which installer is current and how to
// check it. Versions follow core[-label][+build]: dot-separated numbers, an optional
// pre-release label of dot-separated identifiers (ASCII letters, digits and "-"), and build
// information that never takes part in the order.
//
// Every failure to read a manifest or a version is a FormatError (core/util/Errors.h) whose
// text is shown as is.
struct UpdateManifest {
  static constexpr std::string_view FileName = "latest.json";
  // Files of a published folder that are installers of some release.
  static constexpr std::string_view InstallerPrefix = "VelmorinCharts-Setup-";
  static constexpr std::string_view InstallerSuffix = ".exe";

  std::string Version;
  std::string InstallerFileName;  // a bare file name, no folder or drive
  std::string InstallerSha256;    // hexadecimal, lower case when read
  std::string Notes;

  bool operator==(const UpdateManifest&) const = default;

  // Whether a file's digest is the published one; letter case does not matter.
  bool MatchesDigest(std::string_view sha256) const;
  // The document: the four keys in order, indented, non-ASCII written as UTF-8.
  std::string ToJson() const;
  // Lays out a shared update folder: copies the installer in, removes the installers of
  // earlier releases and writes the manifest last, so a reader never finds a manifest whose
  // installer is missing. File errors propagate (std::filesystem::filesystem_error or
  // FileError), possibly after the copy and the removals.
  void Publish(const std::string& installer_path, const std::string& folder) const;

  static UpdateManifest Parse(std::string_view text);
  // Lower-case hexadecimal SHA-256 of the file's bytes. Throws FileError.
  static std::string Sha256Of(const std::string& path);
  static VersionSplit Split(std::string_view version);
  // -1 when a is older than b, 0 when they are the same version, 1 when a is newer.
  static int Compare(std::string_view a, std::string_view b);
  static bool IsNewer(std::string_view candidate, std::string_view installed);
  // Pre-release labels: identifier by identifier, numbers below words, numbers by value, words
  // by UTF-16 code units; a label that is a prefix of the other is older.
  static int CompareLabels(std::string_view x, std::string_view y);
  // The part at index, 0 past the end: 1.2 and 1.2.0 are one version.
  static int32_t PartAt(const std::vector<int32_t>& parts, size_t index);
  // The member's string value when it is a non-empty string; the "incompleto" error otherwise.
  static std::string Text(const Json& object, std::string_view key);
};

// "UpdateManifest { Version = 1.2.0, InstallerFileName = ..., InstallerSha256 = ..., Notes = ... }"
std::string ToString(const UpdateManifest& manifest);

}  // namespace vc::core
