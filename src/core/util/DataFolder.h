#pragma once

#include <string>

namespace vc::core {

// The program's per-user data folder: the generic data location joined with "VelmorinCharts".
// Every store builds its paths from it. The folder is not created here.
std::string DataFolder();

// A path inside the data folder.
std::string DataFile(const std::string& name);

// A temporary folder that only the current user can read (created on demand, mode 0700).
std::string PrivateTempFolder();

// A file name made from outside text (a symbol, an account): characters that could leave the
// folder or are not allowed in file names become '_'.
std::string SafeFileName(const std::string& text);

}  // namespace vc::core
