#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/IUpdateSource.h"
#include "core/util/HttpClient.h"

namespace vc::core {

// The update server. Under the platform's base address B, the manifest of channel C is
// B/C/latest.json and every installer B/releases/<name, percent-encoded>.
//
// Only https addresses are used (http only to this machine, for tests): with any other base
// address ReadManifest gives none and a warning is logged once; redirects are held to the
// same rule.
class HttpUpdateSource : public IUpdateSource {
 public:
  static constexpr std::string_view InstallersFolder = "releases";
  static constexpr size_t BlockBytes = 65536;
  static constexpr std::chrono::milliseconds ManifestTimeout{15000};

  // The address of the update server of this build (the build setting VC_UPDATES_BASE_URL).
  static std::string DefaultBaseUrl();

  // An absent platform folder means UpdatePlatforms::CurrentFolder. The manifest's time limit
  // is ManifestTimeout unless a test gives another.
  HttpUpdateSource(std::shared_ptr<HttpClient> client, std::string_view base_address,
                   std::string_view channel,
                   std::optional<std::string_view> platform_folder = std::nullopt,
                   std::chrono::milliseconds manifest_timeout = ManifestTimeout);

  std::string Channel() const override { return channel_; }
  std::string UnavailableMessage() const override;
  std::optional<UpdateManifest> ReadManifest() const override;
  std::string StageInstaller(const UpdateManifest& manifest, const std::string& staging_folder,
                             const UpdateProgress& progress,
                             std::stop_token cancellation) const override;

  // The platform's base address, without trailing "/".
  const std::string& BaseUrl() const { return base_url_; }

  // Streams one URL into a file (created or emptied), reporting progress per block. Throws
  // HttpRequestError (also for a status outside 200-299), FileError and
  // OperationCanceledError; leaves the partial file to the caller.
  void Download(const std::string& url, const std::string& target, const UpdateProgress& progress,
                std::stop_token cancellation) const;
  // Deletes a file, ignoring every failure.
  static void TryDelete(const std::string& path);

 private:
  std::shared_ptr<HttpClient> client_;
  std::string base_url_;
  std::string channel_;
  std::chrono::milliseconds manifest_timeout_;
  bool allowed_;
};

}  // namespace vc::core
