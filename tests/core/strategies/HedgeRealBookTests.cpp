/*
 * Checks the record of how many hedge contracts are really open, the file it is kept in and the
 * order decisions made from such a count. Fills raise or lower the count, and the ids of applied
 * fills are kept so that a report delivered twice counts once. Count and ids leave the book as a
 * state, which the store writes and reads as it stands; restoring a book from that state is what
 * repairs it. The order rules take the open count as a plain number and return either a plan or a
 * reason for refusing.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/strategies/HedgeOrders.h"
#include "core/strategies/HedgeRealBook.h"
#include "core/strategies/HedgeRealStateStore.h"

namespace vc::core {
namespace {

using Ids = std::vector<std::string>;

// The default key is the one the book counts; cases pass another key, or none, for fills it must
// ignore.
ExecutionReport FillReport(Side side, int32_t quantity, std::string id,
                           std::optional<std::string> key = "hedge") {
  ExecutionReport report;
  report.Side = side;
  report.Quantity = quantity;
  report.Price = 5000;
  report.ExecId = std::move(id);
  report.StrategyKey = std::move(key);
  return report;
}

TEST(HedgeRealBookTest, RestoreCollapsesRepeatsAndNeverGoesNegative) {
  EXPECT_EQ(HedgeRealBook::Restore({3, Ids{"a", "b", "a"}}).State(),
            (HedgeRealState{3, Ids{"a", "b"}}));
  EXPECT_EQ(HedgeRealBook::Restore({-2, Ids{}}).State(), (HedgeRealState{0, Ids{}}));
  EXPECT_EQ(HedgeRealBook::Restore({1, std::nullopt}).State(), (HedgeRealState{1, Ids{}}));
}

TEST(HedgeRealBookTest, FillsOfTheHedgeCountOnceEach) {
  struct Step {
    ExecutionReport Report;
    bool Applied;
    int32_t Open;
  };
  struct Case {
    const char* Name;
    std::vector<Step> Steps;
  };
  const Case cases[] = {
      {"the same sell twice",
       {{FillReport(Side::Sell, 2, "x"), true, 2}, {FillReport(Side::Sell, 2, "x"), false, 2}}},
      {"a buy beyond the position",
       {{FillReport(Side::Sell, 2, "s"), true, 2}, {FillReport(Side::Buy, 5, "b"), true, 0}}},
      {"other strategies and manual fills",
       {{FillReport(Side::Sell, 1, "1", "Hedge"), false, 0},
        {FillReport(Side::Sell, 1, "2", "hedge2"), false, 0},
        {FillReport(Side::Sell, 1, "3", std::nullopt), false, 0},
        {FillReport(Side::Sell, 1, "4"), true, 1}}},
      {"fills without an id",
       {{FillReport(Side::Sell, 1, ""), true, 1}, {FillReport(Side::Sell, 1, ""), true, 2}}},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty book, because a step's result depends on the ids and count
    // left by the steps before it: selling 2 and then buying 5 ends at 0, not -3.
    HedgeRealBook book;
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      EXPECT_EQ(book.Apply(c.Steps[i].Report), c.Steps[i].Applied) << c.Name << ", step " << i;
      EXPECT_EQ(book.OpenContracts(), c.Steps[i].Open) << c.Name << ", step " << i;
    }
  }
  HedgeRealBook empty_ids;
  empty_ids.Apply(FillReport(Side::Sell, 1, ""));
  EXPECT_EQ(empty_ids.State(), (HedgeRealState{1, Ids{}}));  // an empty id is never remembered

  // With false as the second argument a repeated id counts again, so both fills add up to 2.
  HedgeRealBook paper;
  EXPECT_TRUE(paper.Apply(FillReport(Side::Sell, 1, "p"), false));
  EXPECT_TRUE(paper.Apply(FillReport(Side::Sell, 1, "p"), false));
  EXPECT_EQ(paper.OpenContracts(), 2);
}

TEST(HedgeRealBookTest, OnlyTheNewest300IdsAreRemembered) {
  HedgeRealBook book;
  // 301 ids are one more than fit, so the oldest, id0, drops out while its contract stays in the
  // count.
  for (int i = 0; i < 301; ++i) book.Apply(FillReport(Side::Sell, 1, "id" + std::to_string(i)));
  const HedgeRealState state = book.State();
  ASSERT_EQ(state.AppliedExecutions->size(), 300u);
  EXPECT_EQ(state.AppliedExecutions->front(), "id1");
  EXPECT_EQ(state.AppliedExecutions->back(), "id300");
  EXPECT_TRUE(book.Apply(FillReport(Side::Sell, 1, "id0")));  // forgotten, so it counts again
  EXPECT_FALSE(book.Apply(FillReport(Side::Sell, 1, "id300")));
  EXPECT_EQ(book.OpenContracts(), 302);
  Ids many;
  // Restoring applies the same limit: of 310 ids the first ten go.
  for (int i = 0; i < 310; ++i) many.push_back(std::to_string(i));
  EXPECT_EQ(HedgeRealBook::Restore({0, many}).State().AppliedExecutions->front(), "10");
}

TEST(HedgeRealBookTest, TheStateFileKeepsTheBookAndUnusableFilesGiveTheEmptyState) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("hedge-real.json").toStdString();
  const HedgeRealStateStore store(path);
  EXPECT_EQ(store.Load(), (HedgeRealState{}));
  for (const char* text : {"null", "{", R"({"OpenContracts": "2"})", R"([1])"}) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // Load reads the file.
    std::ofstream(path, std::ios::binary) << text;
    EXPECT_EQ(store.Load(), (HedgeRealState{})) << text;
  }
  std::ofstream(path, std::ios::binary) << R"({"OpenContracts": -2, "Other": 1})";
  // Load hands back the -2 and the missing list unrepaired; correcting them is left to Restore.
  EXPECT_EQ(store.Load(), (HedgeRealState{-2, std::nullopt}));

  store.Save(HedgeRealState{2, Ids{"a", "b"}});
  std::ifstream file(path);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(file)), {}),
            R"({"OpenContracts":2,"AppliedExecutions":["a","b"]})");
  EXPECT_EQ(store.Load(), (HedgeRealState{2, Ids{"a", "b"}}));
  EXPECT_FALSE(std::filesystem::exists(dir.filePath("hedge-real.tmp").toStdString()));
}

TEST(HedgeOrdersTest, EntriesAndExitsAreRefusedInTheirOrderOrPlannedAcrossTheSpread) {
  HedgeSettings three;
  three.Contracts = 3;
  const HedgeSettings one;
  struct Case {
    const char* Name;
    HedgeOrderDecision Decision;
    HedgeOrderDecision Expected;
  };
  // Cases that break several rules show which one comes first: the first entry has a contract
  // open, exceeds the maximum and lacks a bid, yet just the open contract is reported. A planned
  // sell goes two ticks below the bid, 5000 to 4999.50, and a buy two ticks above the ask. An exit
  // covers the open count, 4, and not the 3 contracts in the settings.
  const Case cases[] = {
      {"entry with contracts open",
       HedgeOrders::ForEntry(1, three, 0, std::nullopt, 0.25),
       {std::nullopt, "ya hay 1 MES de cobertura real abiertos: no se duplica"}},
      {"entry above the maximum",
       HedgeOrders::ForEntry(0, three, 2, std::nullopt, 0.25),
       {std::nullopt, "3 contratos superan el máximo por orden de la cuenta (2)"}},
      {"entry without a bid",
       HedgeOrders::ForEntry(0, one, 5, std::nullopt, 0.25),
       {std::nullopt, "sin cotización"}},
      {"entry",
       HedgeOrders::ForEntry(0, one, 5, 5000.0, 0.25),
       {HedgeOrderPlan{Side::Sell, 1, 4999.50}, ""}},
      {"exit without contracts",
       HedgeOrders::ForExit(0, one, 0, std::nullopt, 0.25),
       {std::nullopt, "no hay cobertura real abierta que cerrar"}},
      {"exit above the maximum",
       HedgeOrders::ForExit(6, one, 5, std::nullopt, 0.25),
       {std::nullopt,
        "6 contratos superan el máximo por orden de la cuenta (5): ciérralos a mano"}},
      {"exit without an ask",
       HedgeOrders::ForExit(2, one, 5, std::nullopt, 0.25),
       {std::nullopt, "sin cotización"}},
      {"exit of every open contract",
       HedgeOrders::ForExit(4, three, 5, 5000.25, 0.25),
       {HedgeOrderPlan{Side::Buy, 4, 5000.75}, ""}},
  };
  for (const Case& c : cases) EXPECT_EQ(c.Decision, c.Expected) << c.Name;
}

}  // namespace
}  // namespace vc::core
