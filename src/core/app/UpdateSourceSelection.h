#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/IUpdateSource.h"
#include "core/util/HttpClient.h"

// How the updater chooses where to look: a shared folder when one is given ("KVX_UPDATES_FOLDER"
// unless the caller passes its own), otherwise the update server at "KVX_UPDATES_URL" or, when
// that is blank, the build's default address.
namespace vc::core::UpdateSourceSelection {

inline constexpr const char* FolderVariable = "KVX_UPDATES_FOLDER";
inline constexpr const char* UrlVariable = "KVX_UPDATES_URL";

// The value of "KVX_UPDATES_FOLDER"; none when it is not set.
std::optional<std::string> FolderFromEnvironment();

// The base address: "KVX_UPDATES_URL" as it is now, or DefaultBaseUrl when that is unset or
// only white space.
std::string BaseUrl();

// A folder source when the folder is set and not empty (channel and platform play no part);
// otherwise the update server for the channel, in this platform's folder.
std::unique_ptr<IUpdateSource> Select(const std::optional<std::string>& updates_folder,
                                      std::string_view channel, std::shared_ptr<HttpClient> client);

// The one HTTP client of the update sources, made on first use. Its worker thread ends when
// the application object goes.
std::shared_ptr<HttpClient> SharedClient();

}  // namespace vc::core::UpdateSourceSelection
