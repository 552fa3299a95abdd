#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/journal/TradeJournal.h"
#include "support/TempDataFolder.h"

namespace vc::core::test {

// One fill as the chart window reports it; ES traded as ES unless said otherwise.
struct Fill {
  bool IsBuy = true;
  int32_t Quantity = 1;
  double Price = 100;
  double Time = 1000;
  std::string ExecId;
  bool IsReal = false;
  std::string Account;
  std::string Symbol = "ES";
};

inline std::vector<ClosedTrade> Record(TradeJournal& journal, const Fill& fill) {
  return journal.RecordFill(fill.Symbol, fill.Symbol, 0.25, 50, fill.IsReal, fill.IsBuy,
                            fill.Quantity, fill.Price, fill.Time, fill.ExecId, fill.Account);
}

// A journal over "trades.json" of a temporary data folder.
class JournalFixture : public ::testing::Test {
 protected:
  std::string Path() const {
    return (std::filesystem::path(data_.DataFolder()) / TradeJournal::FileName).string();
  }
  void WriteFile(const std::string& text) const {
    std::filesystem::create_directories(data_.DataFolder());
    std::ofstream(Path(), std::ios::binary) << text;
  }
  // Read past the file seams, so a test may look while it makes reads fail.
  std::string FileText() const {
    std::ifstream file(Path(), std::ios::binary);
    if (!file) return "(sin fichero)";
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  vc::test::TempDataFolder data_;
};

}  // namespace vc::core::test
