/*
 * Runs the crash writer as a child process with its standard output on a pipe, cuts that output
 * into lines and records how the process ended. Fill does the reading and appends to buffer_, from
 * which NextLine and TakeLines remove whole lines, leaving an unfinished one for later. Reap sets
 * ending_ when the process has been waited for, and from then on pid_ is neither signalled nor
 * waited for again.
 */
#include "app/crashsafety/WriterProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

extern char** environ;

namespace vc::test::crash {

WriterProcess::WriterProcess(const std::vector<std::string>& arguments) {
  int pipe_ends[2];
  // Close-on-exec keeps these ends out of other writers started meanwhile; one holding the write
  // end would delay the end of output here. The dup2 copy on standard output lacks the flag, so
  // the child keeps that one.
  if (::pipe2(pipe_ends, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the writer");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
  std::vector<std::string> words{VC_CRASH_WRITER};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // The pointers lead into words, so they are taken after its last insertion, which could move the
  // strings.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const int error = ::posix_spawn(&pid_, VC_CRASH_WRITER, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe_ends[1]);
  output_ = pipe_ends[0];
  // posix_spawn returns its error instead of setting errno. The destructor does not run when a
  // constructor throws, hence the close here.
  if (error != 0) {
    ::close(output_);
    throw std::runtime_error("the crash writer did not start: " + std::to_string(error));
  }
}

WriterProcess::~WriterProcess() {
  if (!ending_) Kill();
  ::close(output_);
}

bool WriterProcess::Fill(std::chrono::milliseconds bound) {
  if (output_ended_) return false;
  pollfd ready{.fd = output_, .events = POLLIN, .revents = 0};
  const int polled = ::poll(&ready, 1, static_cast<int>(bound.count()));
  // A time-out or an interrupted wait gives true as well: it means the output has not ended, not
  // that data came.
  if (polled <= 0) return true;
  char chunk[4096];
  const ssize_t got = ::read(output_, chunk, sizeof chunk);
  if (got < 0) return errno == EINTR || errno == EAGAIN;
  if (got == 0) {
    output_ended_ = true;
    return false;
  }
  buffer_.append(chunk, static_cast<size_t>(got));
  return true;
}

std::vector<std::string> WriterProcess::TakeLines() {
  std::vector<std::string> lines;
  size_t start = 0;
  // From "12\n13\n1" this takes "12" and "13" and leaves "1" in the buffer.
  for (size_t end = buffer_.find('\n'); end != std::string::npos; end = buffer_.find('\n', start)) {
    lines.push_back(buffer_.substr(start, end - start));
    start = end + 1;
  }
  buffer_.erase(0, start);
  return lines;
}

std::optional<std::string> WriterProcess::NextLine(std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  for (;;) {
    if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !Fill(left)) return std::nullopt;
  }
}

std::vector<std::string> WriterProcess::Lines(std::chrono::milliseconds bound) {
  if (buffer_.find('\n') == std::string::npos) Fill(bound);
  return TakeLines();
}

std::vector<std::string> WriterProcess::Kill() {
  // A process already reaped is not signalled, as its id may have passed to another.
  if (!ending_) {
    ::kill(pid_, SIGKILL);
    Reap(0);
  }
  // The pipe holds all the process wrote before it died.
  while (Fill(std::chrono::milliseconds(1000))) {
  }
  return TakeLines();
}

std::optional<std::string> WriterProcess::Ending() {
  if (!ending_) Reap(WNOHANG);
  return ending_;
}

void WriterProcess::Reap(int options) {
  int status = 0;
  pid_t reaped = 0;
  do {
    reaped = ::waitpid(pid_, &status, options);
  } while (reaped < 0 && errno == EINTR);
  // With WNOHANG waitpid gives 0 while the process runs, and ending_ stays empty.
  if (reaped != pid_) return;
  if (WIFSIGNALED(status)) {
    ending_ = WTERMSIG(status) == SIGKILL ? "killed" : "signal " + std::to_string(WTERMSIG(status));
  } else {
    ending_ = "exit status " + std::to_string(WEXITSTATUS(status));
  }
}

}  // namespace vc::test::crash
