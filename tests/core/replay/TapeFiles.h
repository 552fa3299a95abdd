#pragma once

#include <QTemporaryDir>
#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/replay/TapeDates.h"

namespace vc::core {

// A temporary tick tape folder whose files the tests write byte by byte.
class TapeFolder {
 public:
  std::string Path() const { return dir_.path().toStdString(); }
  std::string PathOf(const std::string& name) const {
    return (std::filesystem::path(Path()) / name).string();
  }
  void WriteRaw(const std::string& name, const std::string& bytes) const {
    std::ofstream(PathOf(name), std::ios::binary) << bytes;
  }
  // Records of (milliseconds, price ticks, size), little-endian.
  void WriteRecords(const std::string& name,
                    const std::vector<std::array<int32_t, 3>>& records) const {
    std::string bytes;
    for (const auto& record : records) {
      for (int32_t value : record) {
        const auto bits = static_cast<uint32_t>(value);
        for (int shift = 0; shift < 32; shift += 8) {
          bytes += static_cast<char>((bits >> shift) & 0xFF);
        }
      }
    }
    WriteRaw(name, bytes);
  }

 private:
  QTemporaryDir dir_;
};

constexpr CalendarDate Date(int year, unsigned month, unsigned day) {
  return CalendarDate{std::chrono::year(year), std::chrono::month(month), std::chrono::day(day)};
}

// Milliseconds since midnight of a time of day.
constexpr int32_t At(int hours, int minutes, int seconds = 0, int milliseconds = 0) {
  return ((hours * 60 + minutes) * 60 + seconds) * 1000 + milliseconds;
}

}  // namespace vc::core
