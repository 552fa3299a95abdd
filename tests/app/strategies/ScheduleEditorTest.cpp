/*
 * Checks the editor for daily time slots: how it reads and writes its text, marks bad slots, and
 * adds, removes and replaces them. Slots are pairs of minutes since midnight, so 480 is 8:00,
 * while the boxes show padded clock times. User actions are counted through the Changed signal,
 * and SetText() is expected to stay silent, so tests can load a schedule without disturbing the
 * count.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "VelmorinCharts.App/strategies/ScheduleEditor.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;
using Slot = ScheduleEditor::Slot;

const QColor kBad{QRgb{0x3d1f24}};

// The style is tested as well as the colour, because a brush with no style paints nothing whatever
// colour it carries.
bool Marked(const ScheduleEditor::SlotRow& row) {
  return row.Box->Background().style() != Qt::NoBrush && row.Box->Background().color() == kBad;
}

// Fails on an item that is not offered, where index -1 would quietly clear the box. ASSERT leaves
// this function only, so the calling test goes on.
void Choose(QComboBox* box, const QString& item) {
  const int index = box->findText(item);
  ASSERT_GE(index, 0) << item.toStdString();
  box->setCurrentIndex(index);
}

class ScheduleEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    editor_.show();
  }
  void TearDown() override { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

  // changed_ listens to editor_ and so has to be declared after it.
  ScheduleEditor editor_;
  QSignalSpy changed_{&editor_, &ScheduleEditor::Changed};
};

TEST_F(ScheduleEditorTest, StartsWithTheWholeDayAndReadsTextsCanonically) {
  EXPECT_EQ(editor_.Text(), u"8:00-21:00"_s);
  ASSERT_EQ(editor_.Rows().size(), 1u);
  EXPECT_EQ(editor_.Rows()[0].Start->currentText(), u"08:00"_s);
  EXPECT_EQ(editor_.Rows()[0].End->currentText(), u"21:00"_s);

  // Given out of order and with a semicolon, the slots come back sorted by start and joined by
  // commas.
  editor_.SetText(u"15:30-21:00; 8:00-14:10"_s);
  EXPECT_EQ(editor_.Text(), u"8:00-14:10, 15:30-21:00"_s);
  // Off the 15-minute grid, the slot's own time joins its box in order.
  QComboBox* end = editor_.Rows()[0].End;
  EXPECT_EQ(end->currentText(), u"14:10"_s);
  EXPECT_EQ(end->itemText(end->currentIndex() - 1), u"14:00"_s);
  EXPECT_EQ(end->itemText(end->currentIndex() + 1), u"14:15"_s);
  // A day has 24 x 4 = 96 quarter hours, from 00:00 to 23:45. End times begin at 00:15 instead, as
  // no slot can end at midnight's start.
  EXPECT_EQ(editor_.Rows()[0].Start->count(), 96);
  EXPECT_EQ(editor_.Rows()[0].Start->itemText(95), u"23:45"_s);
  EXPECT_EQ(editor_.Rows()[1].End->itemText(0), u"00:15"_s);

  editor_.SetText(u"21:00-8:00"_s);
  // A slot that runs backwards is not accepted, and the editor falls back to the whole day, 8 x 60
  // = 480 to 21 x 60 = 1260.
  EXPECT_EQ(editor_.Slots(), (std::vector<Slot>{{480, 1260}}));
  EXPECT_EQ(changed_.count(), 0);
}

TEST_F(ScheduleEditorTest, OverlappingSlotsAreMarkedAndEmptyTheText) {
  editor_.SetText(u"9:00-12:00"_s);
  editor_.AddSlot();
  const auto& rows = editor_.Rows();
  ASSERT_EQ(rows.size(), 2u);
  Choose(rows[1].Start, u"11:00"_s);
  Choose(rows[1].End, u"13:00"_s);
  // The second slot starts at 660, before the first ends at 720. Slots() still reports both, while
  // Text() is empty as long as there is an error.
  EXPECT_EQ(editor_.Slots(), (std::vector<Slot>{{540, 720}, {660, 780}}));
  EXPECT_TRUE(Marked(rows[0]));
  EXPECT_TRUE(Marked(rows[1]));
  EXPECT_FALSE(editor_.ErrorLine()->isHidden());
  EXPECT_EQ(editor_.ErrorLine()->text(), u"Hay tramos que se solapan."_s);
  EXPECT_EQ(editor_.Text(), QString());

  // Slots that only touch, one ending at 12:00 and the next starting then, do not overlap.
  Choose(rows[1].Start, u"12:00"_s);
  EXPECT_FALSE(Marked(rows[0]));
  EXPECT_FALSE(Marked(rows[1]));
  EXPECT_TRUE(editor_.ErrorLine()->isHidden());
  EXPECT_EQ(editor_.Text(), u"9:00-12:00, 12:00-13:00"_s);

  // 9:00 to 8:00 is wrong by itself, so just that row is marked.
  Choose(rows[0].End, u"08:00"_s);
  EXPECT_TRUE(Marked(rows[0]));
  EXPECT_FALSE(Marked(rows[1]));
  EXPECT_EQ(editor_.ErrorLine()->text(), u"Un tramo termina antes de empezar."_s);
  EXPECT_EQ(changed_.count(), 5);  // the added slot and four choices
}

TEST_F(ScheduleEditorTest, RemovingEverySlotAsksForOne) {
  editor_.SetText(u"8:00-14:00, 15:00-21:00"_s);
  QTest::mouseClick(editor_.Rows()[0].Remove, Qt::LeftButton);
  EXPECT_EQ(editor_.Text(), u"15:00-21:00"_s);
  // The remaining slot has moved up to index 0 after the first removal.
  QTest::mouseClick(editor_.Rows()[0].Remove, Qt::LeftButton);
  EXPECT_TRUE(editor_.Rows().empty());
  EXPECT_EQ(editor_.ErrorLine()->text(), u"Añade al menos un tramo."_s);
  EXPECT_FALSE(editor_.ErrorLine()->isHidden());
  EXPECT_EQ(editor_.Text(), QString());
  EXPECT_EQ(changed_.count(), 2);
}

TEST_F(ScheduleEditorTest, AddSlotFollowsTheLatestEnd) {
  // A new slot starts at the latest end and lasts two hours, cut at midnight: 1410 + 120 passes
  // 1440. When the latest end is already 24:00, it takes the last quarter hour, 1425 to 1440. In
  // the third case the latest end is 14:00, the first slot written, giving 840 to 960.
  const struct {
    QString Given;
    Slot Added;
  } cases[] = {
      {u"20:00-23:30"_s, {1410, 1440}},
      {u"8:00-10:00, 22:00-24:00"_s, {1425, 1440}},
      {u"13:00-14:00, 9:00-10:00"_s, {840, 960}},
  };
  for (const auto& c : cases) {
    editor_.SetText(c.Given);
    editor_.AddSlot();
    EXPECT_EQ(editor_.Slots().back(), c.Added) << c.Given.toStdString();
  }
  // With no slot to follow, the new one runs from 6:00 to 8:00.
  editor_.SetText(u"9:00-10:00"_s);
  QTest::mouseClick(editor_.Rows()[0].Remove, Qt::LeftButton);
  QTest::mouseClick(editor_.AddButton(), Qt::LeftButton);
  EXPECT_EQ(editor_.Slots(), (std::vector<Slot>{{360, 480}}));
  EXPECT_EQ(editor_.Text(), u"6:00-8:00"_s);
  EXPECT_EQ(editor_.Rows()[0].End->currentText(), u"08:00"_s);
}

TEST_F(ScheduleEditorTest, PresetsReplaceEverySlot) {
  editor_.SetText(u"6:00-7:00, 9:00-10:00"_s);
  const QString expected[] = {u"8:00-21:00"_s, u"8:00-14:00"_s, u"14:00-21:00"_s};
  ASSERT_EQ(editor_.PresetButtons().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    QTest::mouseClick(editor_.PresetButtons()[i], Qt::LeftButton);
    EXPECT_EQ(editor_.Text(), expected[i]);
    EXPECT_EQ(editor_.Rows().size(), 1u);
  }
  EXPECT_EQ(editor_.PresetButtons()[1]->text(), u"Mañana 8-14"_s);
  // One signal for each preset click; the SetText() at the start adds none.
  EXPECT_EQ(changed_.count(), 3);
}

TEST(ScheduleEditorPartsTest, ClockPadsAndParseReadsOnlyHoursAndMinutes) {
  EXPECT_EQ(ScheduleEditor::Clock(480), u"08:00"_s);
  EXPECT_EQ(ScheduleEditor::Clock(5), u"00:05"_s);
  EXPECT_EQ(ScheduleEditor::Clock(1440), u"24:00"_s);
  // Parse() turns a clock text back into minutes, 8 x 60 + 30 = 510, and gives no value unless
  // there are exactly two numeric parts.
  EXPECT_EQ(ScheduleEditor::Parse(u"08:30"_s), 510);
  EXPECT_EQ(ScheduleEditor::Parse(u"24:00"_s), 1440);
  EXPECT_EQ(ScheduleEditor::Parse(u"8"_s), std::nullopt);
  EXPECT_EQ(ScheduleEditor::Parse(u"8:00:00"_s), std::nullopt);
  EXPECT_EQ(ScheduleEditor::Parse(u"a:00"_s), std::nullopt);
}

}  // namespace
}  // namespace vc::app
