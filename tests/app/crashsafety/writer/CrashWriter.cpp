// The writer the crash-safety tests kill: it changes one store in a loop and reports on standard
// output, one line per change whose call returned. Each line goes out in one write of less than
// PIPE_BUF bytes, so a line is whole in the pipe before the next change starts, whenever the
// process is killed.
//
//   crash_writer <store> <folder> <from>            changes from + 1, from + 2, ...
//   crash_writer push <data folder> <shared folder> pushes settings into the shared folder
//   crash_writer pull <shared folder> <data folder> pulls them and reads them as the program does
#include <unistd.h>

#include <QCoreApplication>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>

#include "app/crashsafety/stores/MirrorTraffic.h"
#include "app/crashsafety/stores/StoreCase.h"
#include "support/TsanSuppressions.h"

namespace {

void WriteLine(const std::string& text) {
  const std::string line = text + "\n";
  size_t done = 0;
  while (done < line.size()) {
    const ssize_t written = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) std::_Exit(3);  // the test is gone
    done += static_cast<size_t>(written);
  }
}

int Usage() {
  std::fprintf(stderr,
               "uso: crash_writer <almacén> <carpeta> <desde> | push <datos> <compartida> | "
               "pull <compartida> <datos>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (argc != 4) return Usage();
  const std::string_view verb = argv[1];
  try {
    if (verb == "push") {
      vc::test::crash::PushUntilKilled(argv[2], argv[3], WriteLine);
    } else if (verb == "pull") {
      vc::test::crash::PullUntilKilled(argv[2], argv[3], WriteLine);
    } else {
      const vc::test::crash::StoreCase* store_case = vc::test::crash::FindStoreCase(verb);
      int64_t from = 0;
      const std::string_view text = argv[3];
      if (!store_case ||
          std::from_chars(text.data(), text.data() + text.size(), from).ec != std::errc()) {
        return Usage();
      }
      store_case->WriteUntilKilled(argv[2], from,
                                   [](int64_t value) { WriteLine(std::to_string(value)); });
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "crash writer %s: %s\n", argv[1], error.what());
    return 1;
  }
  return 0;
}
