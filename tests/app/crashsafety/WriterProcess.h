#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace vc::test::crash {

// One run of the crash writer (crash_writer, built beside the tests) with its standard output
// read line by line; its standard error is the test's. The process is killed when the object
// goes, if it still runs.
class WriterProcess {
 public:
  explicit WriterProcess(const std::vector<std::string>& arguments);
  ~WriterProcess();
  WriterProcess(const WriterProcess&) = delete;
  WriterProcess& operator=(const WriterProcess&) = delete;

  // The next line, waiting for it up to `bound` (a guard against hangs, not a timing
  // assumption); none when the bound passed or the output ended.
  std::optional<std::string> NextLine(std::chrono::milliseconds bound);
  // The whole lines written so far, after waiting up to `bound` for the first of them.
  std::vector<std::string> Lines(std::chrono::milliseconds bound);
  // Kills the process at once (SIGKILL), waits for it and returns the lines it wrote that were
  // not read yet.
  std::vector<std::string> Kill();
  // How the process ended, once it has: "killed" after Kill, else its exit status or signal.
  // None while it runs.
  std::optional<std::string> Ending();

 private:
  // Reads what is there after waiting up to `bound`; false at the end of the output.
  bool Fill(std::chrono::milliseconds bound);
  std::vector<std::string> TakeLines();
  void Reap(int options);

  pid_t pid_ = -1;
  int output_ = -1;
  std::string buffer_;
  bool output_ended_ = false;
  std::optional<std::string> ending_;
};

}  // namespace vc::test::crash
