#pragma once

#include <QDateTime>
#include <string>

#include "core/util/Json.h"

namespace vc::core {

// The root object of a JSON file that a store reads back before it rewrites the whole file, so
// the save never drops what it could not read. A missing file reads as an empty object. A file
// that exists but cannot be read fails with its FileError: the save fails and writes nothing. A
// file that does not parse, or whose root is not an object, is first set aside (SetAsideUnreadable)
// and then reads as an empty object; when it cannot be set aside, a FileError fails the save too.
// Numbers too large for a double read as null.
Json ReadJsonObjectToRewrite(const std::string& path,
                             const QDateTime& now = QDateTime::currentDateTime());

}  // namespace vc::core
