#pragma once

#include <QDateTime>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

// Keeps a copy of a file its store cannot read, before the store goes on without it and may
// later write over it. The copy is path + suffix, or "<name>.unreadable-<yyyyMMdd-HHmmss>" (local
// time) when no suffix is given or that name is taken ("-2", "-3", ... follow when even that one
// is). An existing copy is never overwritten, and a content already kept under one of those names
// is not copied again, so a store that reads the same damaged file many times keeps it once.
// Logs the copy at Warning. Returns the path of the copy holding the content, or none when the
// file does not exist or could not be copied (that failure is logged too; nothing is thrown).
std::optional<std::string> SetAsideUnreadable(const std::string& path, std::string_view suffix = {},
                                              const QDateTime& now = QDateTime::currentDateTime());

}  // namespace vc::core
