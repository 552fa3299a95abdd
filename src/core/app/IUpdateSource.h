#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>

#include "core/app/UpdateManifest.h"

namespace vc::core {

// Bytes copied so far and the total (0 when the source states none).
using UpdateProgress = std::function<void(int64_t copied, int64_t total)>;

// A failed staging of an installer; its Spanish text is shown to the user. The error that
// caused it, when there is one, is nested inside.
class InstallerCopyException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where the updater reads a channel's manifest and copies the published installer from.
// ReadManifest and StageInstaller block their caller and are meant for pool threads.
class IUpdateSource {
 public:
  virtual ~IUpdateSource() = default;

  // The normalised channel the source serves.
  virtual std::string Channel() const = 0;
  // What the user is told when ReadManifest found nothing.
  virtual std::string UnavailableMessage() const = 0;
  // The channel's current manifest; none when it could not be read or is not valid.
  virtual std::optional<UpdateManifest> ReadManifest() const = 0;
  // Copies the manifest's installer into the staging folder (created when missing), checks
  // its SHA-256 and returns its full path. The progress callback runs on the calling thread.
  // Throws InstallerCopyException, OperationCanceledError when the cancellation fires, and
  // lets file errors of the staging folder and the digest through.
  virtual std::string StageInstaller(const UpdateManifest& manifest,
                                     const std::string& staging_folder,
                                     const UpdateProgress& progress,
                                     std::stop_token cancellation) const = 0;
};

}  // namespace vc::core
