/*
 * Joins a base address and a folder with a single slash by first stripping the slashes on both
 * sides of the joint.
 */
#include "core/app/UpdatePlatforms.h"

namespace vc::core::UpdatePlatforms {

std::string UrlIn(std::string_view base_url, std::string_view folder) {
  while (base_url.ends_with('/')) base_url.remove_suffix(1);
  std::string url(base_url);
  // Returns before the separator is added, so an empty folder leaves no trailing slash.
  if (folder.empty()) return url;
  while (folder.starts_with('/')) folder.remove_prefix(1);
  while (folder.ends_with('/')) folder.remove_suffix(1);
  url += '/';
  url += folder;
  return url;
}

}  // namespace vc::core::UpdatePlatforms
