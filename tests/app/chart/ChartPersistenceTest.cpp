/*
 * Checks how a chart's drawings and profile ranges travel between the control and two JSON files
 * keyed by symbol. Opening a ChartPersistence loads the symbol's entries into the chart, and from
 * then on each Change call on the chart saves to the matching file, while failures reach the user
 * through a report callback. A save has to keep the other symbols' entries, copy the original file
 * once, and never replace content it could not read. Injected file faults stand in for disk errors
 * and last as long as their scope.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "VelmorinCharts.App/chart/ChartPersistence.h"
#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "core/drawings/DrawingStore.h"
#include "core/util/AtomicFile.h"
#include "core/util/BackupOnce.h"
#include "core/util/DataFolder.h"
#include "core/util/FileFaults.h"
#include "support/CapturedLog.h"
#include "support/TempDataFolder.h"
#include "support/UnreadableCopies.h"

namespace vc::app {
namespace {

// The tests compare the copy of the original with this text byte for byte, so its line break and
// spacing matter as well as its values.
constexpr const char* kNqDrawings = R"({"NQ": [{"kind": "HORIZONTAL_LINE",
  "points": [[1700000000, 18000]], "text": "no tocar", "extra": 1}]})";
constexpr const char* kNqRanges = R"({"NQ": [[100, 200, true]]})";

core::DrawingPtr LineAt(double price) {
  auto drawing = std::make_shared<core::Drawing>();
  drawing->Points = core::MakePointList({{1700000000, price}});
  return drawing;
}

core::DrawingList ListOf(std::vector<core::DrawingPtr> drawings) {
  return std::make_shared<const std::vector<core::DrawingPtr>>(std::move(drawings));
}

// The drawings of a symbol as the file would hold them, to compare by value.
core::Json Serialized(const std::vector<core::DrawingPtr>* drawings) {
  core::Json list = core::Json::array();
  // Find returns null for an unknown symbol, which gives an empty array here. A missing entry and
  // an empty one therefore compare as equal.
  if (drawings != nullptr) {
    for (const core::DrawingPtr& drawing : *drawings) {
      list.push_back(core::DrawingStore::Serialize(*drawing));
    }
  }
  return list;
}

core::Json Serialized(const std::vector<core::DrawingPtr>& drawings) {
  return Serialized(&drawings);
}

class ChartPersistenceTest : public ::testing::Test {
 protected:
  static void Write(const std::string& path, const std::string& text) {
    core::CreateParentFolders(path);
    core::WriteFileAtomically(path, text);
  }
  static std::string Text(const std::string& path) {
    // A missing file gives a marker text, so a comparison with expected content fails visibly
    // instead of throwing.
    return core::ReadFileIfExists(path).value_or("<none>");
  }

  std::unique_ptr<ChartPersistence> Open(const std::string& symbol,
                                         std::optional<std::string> ranges) {
    // The callback appends to the fixture's reports_, so an empty reports_ means that the user was
    // told nothing. Tests keep the returned object in a local variable, which is destroyed before
    // the fixture and its chart.
    return std::make_unique<ChartPersistence>(
        chart_, symbol, drawings_, std::move(ranges),
        [this](const QString& text) { reports_.push_back(text.toStdString()); });
  }
  std::unique_ptr<ChartPersistence> Open(const std::string& symbol) {
    return Open(symbol, ranges_);
  }

  // The text of the failure a write of `path` meets now.
  static std::string WriteFailure(const std::string& path) {
    // Call this only while a write fault is active for the path: without one, the write would
    // succeed and leave the file empty. It uses the sibling temporary name so that the message can
    // be compared word for word with the reported one.
    try {
      core::WriteFileAtomically(path, "", core::TempSiblingReplacingExtension(path));
    } catch (const core::FileError& error) {
      return error.what();
    }
    return "<no failure>";
  }

  // Members are built in declaration order, so the temporary folder has to come before the two
  // paths that DataFile forms. It is also destroyed last.
  test::TempDataFolder folder_;
  const std::string drawings_ = core::DataFile(core::DrawingStore::FileName);
  const std::string ranges_ = core::DataFile(core::RangeProfile::RangesFileName);
  FootprintChartControl chart_;
  std::vector<std::string> reports_;
};

TEST_F(ChartPersistenceTest, ANewSymbolGetsItsEntryWhileTheOthersStayAsTheyWere) {
  Write(drawings_, kNqDrawings);
  Write(ranges_, kNqRanges);
  const core::Json nq = Serialized(core::DrawingStore::Load(drawings_).Find("NQ"));
  const auto persistence = Open("ES");
  EXPECT_TRUE(chart_.Drawings()->empty());
  EXPECT_TRUE(chart_.ProfileRanges().empty());

  const core::DrawingPtr line = LineAt(5000);
  chart_.ChangeDrawings(ListOf({line}));
  chart_.ChangeProfileRanges({{300, 400, false}});

  const core::DrawingsBySymbol drawings = core::DrawingStore::Load(drawings_);
  ASSERT_EQ(drawings.Entries.size(), 2u);
  // The new symbol is added behind the existing one, so NQ keeps its place in the file.
  EXPECT_EQ(drawings.Entries[0].first, "NQ");
  EXPECT_EQ(Serialized(drawings.Entries[0].second), nq);
  EXPECT_EQ(Serialized(drawings.Find("ES")), Serialized({line}));
  core::ProfileRangesBySymbol ranges;
  ranges.Set("NQ", {{100, 200, true}});
  ranges.Set("ES", {{300, 400, false}});
  EXPECT_EQ(core::RangeProfile::Load(ranges_), ranges);

  // The original copies are made once and keep the files as they were before the first save.
  chart_.ChangeDrawings(ListOf({line, LineAt(5010)}));
  // An empty list removes the symbol's entry instead of storing an empty array, which is why Find
  // gives null below.
  chart_.ChangeProfileRanges({});
  // Two saves have happened by now. A copy made again by the second would already contain the ES
  // entry and differ from this text.
  EXPECT_EQ(Text(core::BackupOriginalPath(drawings_)), kNqDrawings);
  EXPECT_EQ(Text(core::BackupOriginalPath(ranges_)), kNqRanges);
  EXPECT_EQ(core::RangeProfile::Load(ranges_).Find("ES"), nullptr);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ChartPersistenceTest, AMissingFileIsCreatedByTheFirstSaveWithoutACopy) {
  const auto persistence = Open("ES");
  chart_.ChangeDrawings(ListOf({LineAt(5000)}));
  chart_.ChangeProfileRanges({{300, 400, false}});
  EXPECT_NE(core::DrawingStore::Load(drawings_).Find("ES"), nullptr);
  EXPECT_NE(core::RangeProfile::Load(ranges_).Find("ES"), nullptr);
  // There was no original to preserve, so the first save must not invent one.
  EXPECT_FALSE(core::FileExists(core::BackupOriginalPath(drawings_)));
  EXPECT_FALSE(core::FileExists(core::BackupOriginalPath(ranges_)));
}

TEST_F(ChartPersistenceTest, WithoutARangesPathRangesAreNeitherReadNorWritten) {
  Write(ranges_, R"({"ES": [[100, 200]]})");
  const std::vector<core::ProfileRange> shown{{1, 2, false}};
  chart_.SetProfileRanges(shown);
  {
    // With this fault in place an attempt to read the ranges file would fail. The scope closes
    // before Text reads the same file below.
    core::InjectedFileFault fault(core::FileOperation::Read, ranges_, EIO);
    const auto persistence = Open("ES", std::nullopt);
    EXPECT_EQ(chart_.ProfileRanges(), shown);
    chart_.ChangeProfileRanges({{5, 6, false}});
    // Changing the symbol must leave the ranges file alone too, not only opening and saving.
    persistence->Load("NQ");
  }
  EXPECT_EQ(Text(ranges_), R"({"ES": [[100, 200]]})");
  EXPECT_FALSE(core::FileExists(core::BackupOriginalPath(ranges_)));
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ChartPersistenceTest, AfterLoadTheChartShowsAndSavesTheNewSymbol) {
  Write(drawings_, R"({"ES": [{"kind": "HORIZONTAL_LINE", "points": [[1, 5000]]}],
                       "NQ": [{"kind": "HORIZONTAL_LINE", "points": [[1, 18000]]}]})");
  Write(ranges_, R"({"NQ": [[100, 200]]})");
  const auto persistence = Open("ES");
  ASSERT_EQ(chart_.Drawings()->size(), 1u);

  persistence->Load("NQ");
  EXPECT_EQ(persistence->Symbol(), "NQ");
  ASSERT_EQ(chart_.Drawings()->size(), 1u);
  EXPECT_EQ(chart_.Drawings()->front()->AlarmPrice(0), 18000);
  // The file gives only two numbers for this range, and the missing third value is read as false.
  EXPECT_EQ(chart_.ProfileRanges(), (std::vector<core::ProfileRange>{{100, 200, false}}));

  // The chart's list is shared and const, so the test extends a copy and hands that back as a new
  // list.
  std::vector<core::DrawingPtr> drawings = *chart_.Drawings();
  drawings.push_back(LineAt(18100));
  chart_.ChangeDrawings(ListOf(drawings));
  chart_.ChangeProfileRanges({{100, 200, false}, {300, 400, true}});

  const core::DrawingsBySymbol saved = core::DrawingStore::Load(drawings_);
  ASSERT_NE(saved.Find("ES"), nullptr);
  // The save went to NQ, the symbol loaded last, and the ES entry kept its single drawing.
  EXPECT_EQ(saved.Find("ES")->size(), 1u);
  EXPECT_EQ(Serialized(saved.Find("NQ")), Serialized(drawings));
  EXPECT_EQ(*core::RangeProfile::Load(ranges_).Find("NQ"),
            (std::vector<core::ProfileRange>{{100, 200, false}, {300, 400, true}}));
}

TEST_F(ChartPersistenceTest, AWriteProtectedFileReportsEveryFailedSave) {
  Write(drawings_, kNqDrawings);
  Write(ranges_, kNqRanges);
  const auto persistence = Open("ES");
  // Only writes fail, so the existing content can still be read and the failure comes from the
  // save itself.
  core::InjectedFileFault drawings_fault(core::FileOperation::Write, drawings_, EACCES);
  core::InjectedFileFault ranges_fault(core::FileOperation::Write, ranges_, EACCES);

  chart_.ChangeDrawings(ListOf({LineAt(5000)}));
  chart_.ChangeDrawings(ListOf({LineAt(5000), LineAt(5010)}));
  chart_.ChangeProfileRanges({{300, 400, false}});

  // The expected texts are built while both faults are still active, as WriteFailure requires.
  const std::string drawings_failure =
      "No se pudieron guardar los dibujos: " + WriteFailure(drawings_);
  const std::string ranges_failure =
      "No se pudieron guardar los perfiles de volumen: " + WriteFailure(ranges_);
  // The same drawings failure is listed twice: repeated failures are not merged, so the user
  // learns that the second save was lost too.
  EXPECT_EQ(reports_,
            (std::vector<std::string>{drawings_failure, drawings_failure, ranges_failure}));
  EXPECT_EQ(Text(drawings_), kNqDrawings);
  EXPECT_EQ(Text(ranges_), kNqRanges);
  EXPECT_EQ(chart_.Drawings()->size(), 2u);  // the chart keeps what the user drew
}

TEST_F(ChartPersistenceTest, AFileThatCannotBeReadIsNeverWrittenOver) {
  // The second pass starts with a copy of the original already present, so the refusal to write
  // cannot depend on the copying step alone.
  for (const bool copied_before : {false, true}) {
    SCOPED_TRACE(copied_before);
    // Both passes share one fixture, so reports left from the first would spoil the count in the
    // second.
    reports_.clear();
    Write(drawings_, kNqDrawings);
    if (copied_before) Write(core::BackupOriginalPath(drawings_), "{}");
    const auto persistence = Open("ES");
    {
      core::InjectedFileFault fault(core::FileOperation::Read, drawings_, EIO);
      chart_.ChangeDrawings(ListOf({LineAt(5000)}));
    }
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_TRUE(reports_[0].starts_with("No se pudieron guardar los dibujos: ")) << reports_[0];
    EXPECT_EQ(Text(drawings_), kNqDrawings);
    // A read error says nothing about the content, so the file is not set aside as malformed.
    EXPECT_TRUE(test::UnreadableCopiesOf(drawings_).empty());
  }
}

TEST_F(ChartPersistenceTest, AMalformedFileIsKeptAsideBeforeTheSaveReplacesIt) {
  // The drawings text is cut off and does not parse, while the ranges text is valid JSON but an
  // array where an object keyed by symbol is expected. Both count as malformed.
  Write(drawings_, R"({"NQ": [)");
  Write(ranges_, "[[1, 2]]");
  const auto persistence = Open("ES");
  const core::DrawingPtr line = LineAt(5000);
  chart_.ChangeDrawings(ListOf({line}));
  chart_.ChangeProfileRanges({{300, 400, false}});

  EXPECT_EQ(test::UnreadableCopiesOf(drawings_), std::vector<std::string>{R"({"NQ": [)"});
  EXPECT_EQ(test::UnreadableCopiesOf(ranges_), std::vector<std::string>{"[[1, 2]]"});
  const core::DrawingsBySymbol drawings = core::DrawingStore::Load(drawings_);
  // Nothing could be taken over from the malformed text, so the new file holds just the entry for
  // ES.
  ASSERT_EQ(drawings.Entries.size(), 1u);
  EXPECT_EQ(Serialized(drawings.Find("ES")), Serialized({line}));
  EXPECT_EQ(core::RangeProfile::Load(ranges_).Entries.size(), 1u);
  EXPECT_TRUE(reports_.empty());
}

TEST_F(ChartPersistenceTest, AnUnexpectedFailureIsLoggedAndGoesNoFurther) {
  test::CapturedLog log;
  const auto persistence = Open("ES");
  core::InjectedFileFault fault(core::FileOperation::Write, drawings_,
                                std::make_exception_ptr(std::runtime_error("fallo raro")));
  // A runtime_error is not a FileError: it must not escape into the chart's change call, and it
  // goes to the log instead of the report callback.
  EXPECT_NO_THROW(chart_.ChangeDrawings(ListOf({LineAt(5000)})));
  EXPECT_TRUE(reports_.empty());
  EXPECT_EQ(log.Count("fallo raro"), 1);
}

}  // namespace
}  // namespace vc::app
