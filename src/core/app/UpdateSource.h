#pragma once

#include <cstddef>
#include <string>

#include "core/app/IUpdateSource.h"

namespace vc::core {

// A shared folder laid out by UpdateManifest::Publish (for example one a cloud drive keeps in
// sync): "latest.json" and the installer side by side, one manifest for whatever channel.
class UpdateSource : public IUpdateSource {
 public:
  static constexpr size_t CopyBufferBytes = 1048576;

  explicit UpdateSource(std::string folder) : folder_(std::move(folder)) {}

  const std::string& Folder() const { return folder_; }

  // The folder holds no channels; it reports the stable one.
  std::string Channel() const override;
  std::string UnavailableMessage() const override;
  std::optional<UpdateManifest> ReadManifest() const override;
  // A cancelled or failed copy leaves its partial file; the next staging overwrites it.
  std::string StageInstaller(const UpdateManifest& manifest, const std::string& staging_folder,
                             const UpdateProgress& progress,
                             std::stop_token cancellation) const override;

 private:
  std::string folder_;
};

}  // namespace vc::core
