/*
 * Points the application log at a temporary folder and reads the file again for each query.
 */
#include "support/CapturedLog.h"

#include "core/util/AppLog.h"
#include "support/LogFileReader.h"

namespace vc::test {

// dir_ is declared before file_, so the folder exists when Configure runs.
CapturedLog::CapturedLog() : file_(core::AppLog::Configure(dir_.filePath("logs").toStdString())) {}

CapturedLog::~CapturedLog() { core::AppLog::Shutdown(); }

std::vector<std::string> CapturedLog::Lines() const { return ReadLogLines(file_); }

int CapturedLog::Count(const std::string& text) const { return CountLinesWith(Lines(), text); }

}  // namespace vc::test
