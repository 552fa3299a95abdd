#pragma once

#include <functional>
#include <string>

// Two processes pushing into one settings mirror folder while a third pulls from it, as happens
// when the program runs twice on one computer, or on two computers sharing the folder.
namespace vc::test::crash {

using ReportLine = std::function<void(const std::string& line)>;

// Saves the preferences and a large drawings file in `data_folder`, dated after what the shared
// folder holds so that the push copies them, and pushes; reports the number of each push done.
// Throws when a push fails.
void PushUntilKilled(const std::string& data_folder, const std::string& shared_folder,
                     const ReportLine& report);

// Pulls the shared folder into `data_folder` and reads every mirrored file of the shared folder
// as the program's readers do; reports "pulled <n>" after each round, and before it
// "torn <name>: <why>" for each file the pull refused or a reader could not read.
void PullUntilKilled(const std::string& shared_folder, const std::string& data_folder,
                     const ReportLine& report);

}  // namespace vc::test::crash
