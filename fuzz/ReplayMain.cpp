// Replays a target's corpus without libFuzzer, so every corpus file stays a regression test of
// the normal build: "<executable> <target> <corpus folder>". "<executable> --targets <names...>"
// checks that the names are exactly the targets linked in, so none goes without its corpus. Small
// files are also fed cut at every few lengths, which keeps truncated forms of each seed under test
// too. Prints what it fed; a fault ends the process as it would under the fuzzer.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace {

// Each file is also fed cut at this many evenly spaced lengths.
constexpr size_t kCuts = 16;

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int CheckTargets(int count, char** names) {
  std::set<std::string_view> listed(names, names + count);
  std::set<std::string_view> linked;
  for (const vc::fuzz::Target& target : vc::fuzz::Targets()) linked.insert(target.Name);
  int status = 0;
  for (std::string_view name : linked) {
    if (!listed.contains(name)) {
      std::fprintf(stderr, "objetivo sin corpus: %.*s\n", static_cast<int>(name.size()),
                   name.data());
      status = 1;
    }
  }
  for (std::string_view name : listed) {
    if (!linked.contains(name)) {
      std::fprintf(stderr, "objetivo inexistente: %.*s\n", static_cast<int>(name.size()),
                   name.data());
      status = 1;
    }
  }
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::string_view(argv[1]) == "--targets")
    return CheckTargets(argc - 2, argv + 2);
  if (argc != 3) {
    std::fprintf(stderr, "uso: %s <objetivo> <carpeta del corpus>\n", argv[0]);
    return 2;
  }
  const vc::fuzz::Target* target = vc::fuzz::FindTarget(argv[1]);
  if (!target) {
    std::fprintf(stderr, "objetivo desconocido: %s\n", argv[1]);
    return 2;
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(argv[2])) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  if (files.empty()) {
    std::fprintf(stderr, "corpus vacío: %s\n", argv[2]);
    return 1;
  }
  std::sort(files.begin(), files.end());
  size_t runs = 0;
  for (const auto& file : files) {
    const std::string bytes = ReadAll(file);
    vc::fuzz::RunOnce(*target, bytes);
    ++runs;
    std::set<size_t> lengths;
    for (size_t cut = 0; cut < kCuts; ++cut) lengths.insert(bytes.size() * cut / kCuts);
    if (!bytes.empty()) lengths.insert(bytes.size() - 1);
    for (size_t length : lengths) {
      vc::fuzz::RunOnce(*target, std::string_view(bytes).substr(0, length));
      ++runs;
    }
  }
  std::printf("%s: %zu ficheros, %zu entradas\n", argv[1], files.size(), runs);
  return 0;
}
