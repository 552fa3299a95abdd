/*
 * Picks between a folder on disk and the update server, and keeps an HTTP client that callers can
 * share. Select reads the server address from the environment each time it chooses the server, so
 * a changed variable counts for sources made later.
 */
#include "core/app/UpdateSourceSelection.h"

#include <QCoreApplication>
#include <cstdlib>
#include <mutex>

#include "core/app/HttpUpdateSource.h"
#include "core/app/UpdatePlatforms.h"
#include "core/app/UpdateSource.h"
#include "core/util/Utf8.h"

namespace vc::core::UpdateSourceSelection {
namespace {

// Guards shared_client, which both SharedClient and the shutdown routine change.
std::mutex shared_mutex;
std::shared_ptr<HttpClient> shared_client;

// Drops only this reference; any other holder of the shared pointer keeps the client alive.
void ReleaseSharedClient() {
  std::lock_guard lock(shared_mutex);
  shared_client.reset();
}

}  // namespace

std::optional<std::string> FolderFromEnvironment() {
  const char* value = std::getenv(FolderVariable);
  if (!value) return std::nullopt;
  return std::string(value);
}

std::string BaseUrl() {
  const char* value = std::getenv(UrlVariable);
  if (!value || IsBlank(value)) return HttpUpdateSource::DefaultBaseUrl();
  // Surrounding blanks are not part of an address.
  return TrimWhiteSpace(value);
}

std::unique_ptr<IUpdateSource> Select(const std::optional<std::string>& updates_folder,
                                      std::string_view channel,
                                      std::shared_ptr<HttpClient> client) {
  if (updates_folder && !updates_folder->empty()) {
    return std::make_unique<UpdateSource>(*updates_folder);
  }
  return std::make_unique<HttpUpdateSource>(std::move(client), BaseUrl(), channel,
                                            UpdatePlatforms::CurrentFolder);
}

// The shutdown routine is registered only if the application object exists when the client is
// made, so create that object before the first call.
std::shared_ptr<HttpClient> SharedClient() {
  std::lock_guard lock(shared_mutex);
  if (!shared_client) {
    shared_client = std::make_shared<HttpClient>();
    // The worker thread must end while Qt is still there, not among the static destructors.
    if (QCoreApplication::instance()) qAddPostRoutine(ReleaseSharedClient);
  }
  return shared_client;
}

}  // namespace vc::core::UpdateSourceSelection
