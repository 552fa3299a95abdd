/*
 * Keeps a list of time slots in slots_ and mirrors it in rows_, where index i is the same slot in
 * both. Changes to the number of slots go through Rebuild, which makes every row anew and then
 * validates; picking a time only writes the value into slots_ and validates. User edits finish by
 * emitting Changed, after the model, rows and error line agree, while SetText stays silent. Faulty
 * slots are kept and shown as such rather than refused.
 */
#include "VelmorinCharts.App/strategies/ScheduleEditor.h"

#include <QHBoxLayout>
#include <QStringList>
#include <algorithm>
#include <string>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"

namespace vc::app {

using namespace Qt::StringLiterals;

namespace {

constexpr auto kPlusIcon = u"M8,3 V13 M3,8 H13";
constexpr auto kCrossIcon = u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
const QColor kErrorText{QRgb{0xf85149}};
const QColor kBadRow{QRgb{0x3d1f24}};
constexpr int32_t kFirstStart = 360;    // 6:00, the first slot of an empty schedule
// One step before midnight, so a slot that starts here can still end at 24:00.
constexpr int32_t kLatestStart = 1425;  // 23:45
constexpr int32_t kSlotLength = 120;

// Slots that only touch do not overlap: for 8:00-14:00 and 14:00-21:00 the test 840 < 840 fails.
bool Overlap(const ScheduleEditor::Slot& a, const ScheduleEditor::Slot& b) {
  return b.Start < a.End && a.Start < b.End;
}

// Formats the slots and parses the result back, so the parser alone decides what is valid; a
// refusal gives an empty string.
QString Canonical(const std::vector<ScheduleEditor::Slot>& windows) {
  const auto parsed = core::SessionSchedule::TryParse(core::SessionSchedule::Format(windows));
  if (!parsed) return {};
  return QString::fromStdString(core::SessionSchedule::Format(*parsed));
}

}  // namespace

ScheduleEditor::ScheduleEditor(QWidget* parent) : QWidget(parent) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);

  rows_layout_ = new QVBoxLayout;
  rows_layout_->setContentsMargins(0, 0, 0, 0);
  rows_layout_->setSpacing(4);
  stack->addLayout(rows_layout_);

  error_ = KitLabel(QString(), 11, kErrorText, QFont::Normal, true);
  error_->hide();
  stack->addWidget(error_);

  add_ = new QPushButton;
  ButtonIcons::Content(add_, u"Añadir tramo"_s, QString::fromUtf16(kPlusIcon));
  add_->setStyleSheet(u"QPushButton { padding: 4px 10px; }"_s);
  add_->setCursor(Qt::PointingHandCursor);
  connect(add_, &QPushButton::clicked, this, &ScheduleEditor::AddSlot);
  stack->addWidget(add_, 0, Qt::AlignLeft);

  auto* strip = new QWidget;
  auto* flow = new FlowLayout(strip);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->setSpacing(6);
  for (QPushButton* preset :
       {Preset(u"Todo el día 8-21"_s, 480, 1260), Preset(u"Mañana 8-14"_s, 480, 840),
        Preset(u"Tarde 14-21"_s, 840, 1260)}) {
    flow->addWidget(preset);
    presets_.push_back(preset);
  }
  stack->addWidget(strip);

  // Has to come last: it runs Rebuild, which uses rows_layout_ and error_.
  SetText(QString::fromLatin1(core::SessionSchedule::Default));
}

QString ScheduleEditor::Text() const { return Canonical(slots_); }

void ScheduleEditor::SetText(const QString& text) {
  auto parsed = core::SessionSchedule::TryParse(text.toStdString());
  if (!parsed) parsed = core::SessionSchedule::TryParse(core::SessionSchedule::Default);
  slots_ = parsed.value_or(std::vector<Slot>{});
  Rebuild();
}

// The latest end is searched for because slots_ keeps the user's order: with 14:00-21:00 followed
// by 8:00-12:00 the new slot is 21:00-23:00. If a slot already ends at 24:00, the start is capped
// at 1425 and the end at 1440, so the new 23:45-24:00 slot overlaps it and Validate marks both.
void ScheduleEditor::AddSlot() {
  int32_t start = kFirstStart;
  if (!slots_.empty()) {
    const auto latest = std::max_element(
        slots_.begin(), slots_.end(), [](const Slot& a, const Slot& b) { return a.End < b.End; });
    start = std::min(latest->End, kLatestStart);
  }
  slots_.push_back({start, std::min(start + kSlotLength, DayMinutes)});
  Rebuild();
  emit Changed();
}

QString ScheduleEditor::Clock(int32_t minutes) {
  return u"%1:%2"_s.arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

std::optional<int32_t> ScheduleEditor::Parse(const QString& item) {
  const QStringList parts = item.split(u':');
  if (parts.size() != 2) return std::nullopt;
  bool hours_ok = false;
  bool minutes_ok = false;
  const int hours = parts[0].toInt(&hours_ok);
  const int minutes = parts[1].toInt(&minutes_ok);
  if (!hours_ok || !minutes_ok) return std::nullopt;
  return hours * 60 + minutes;
}

// A click replaces the whole list with this one slot, dropping whatever the user had entered.
QPushButton* ScheduleEditor::Preset(const QString& label, int32_t start, int32_t end) {
  auto* button = new QPushButton(label);
  button->setFont(KitFont(11));
  button->setStyleSheet(u"QPushButton { padding: 3px 8px; }"_s);
  button->setCursor(Qt::PointingHandCursor);
  connect(button, &QPushButton::clicked, this, [this, start, end] {
    slots_ = {Slot{start, end}};
    Rebuild();
    emit Changed();
  });
  return button;
}

void ScheduleEditor::Rebuild() {
  for (const SlotRow& row : rows_) {
    // A row's own remove button may be what asked for the rebuild.
    row.Box->hide();
    // Deletion waits for the event loop, so without the hide above the old row would stay visible
    // beside its replacement until then.
    row.Box->deleteLater();
  }
  rows_.clear();
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    rows_.push_back(RowFor(i));
    rows_layout_->addWidget(rows_.back().Box);
  }
  // Runs after the loop because Validate indexes rows_ by slot number.
  Validate();
}

ScheduleEditor::SlotRow ScheduleEditor::RowFor(std::size_t slot) {
  SlotRow row;
  row.Box = new KitPanel;
  row.Box->SetCornerRadius(4);
  row.Box->SetPadding(QMargins(4, 2, 4, 2));
  // The ranges are one step apart, 0:00-23:45 for starts and 0:15-24:00 for ends, so each start on
  // offer has a later end.
  row.Start = TimeBox(slots_[slot].Start, 0, kLatestStart);
  row.End = TimeBox(slots_[slot].End, StepMinutes, DayMinutes);
  row.Remove = new QPushButton;
  ButtonIcons::Content(row.Remove, QString(), QString::fromUtf16(kCrossIcon));
  row.Remove->setFixedSize(26, 26);
  row.Remove->setStyleSheet(u"QPushButton { padding: 0px; }"_s);
  row.Remove->setToolTip(u"Quitar este tramo"_s);
  row.Remove->setCursor(Qt::PointingHandCursor);

  auto* line = new QHBoxLayout(row.Box);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  line->addWidget(KitLabel(u"De"_s, 12, DialogKit::SecondaryText));
  line->addWidget(row.Start);
  line->addWidget(KitLabel(u"a"_s, 12, DialogKit::SecondaryText));
  line->addWidget(row.End);
  line->addWidget(row.Remove);
  line->addStretch(1);

  // Connected only after TimeBox has filled the boxes; otherwise adding their items would already
  // call OnTimeChosen and overwrite the slot. The lambdas capture the slot's index, which holds
  // only until slots are added or removed, hence the full rebuild.
  connect(row.Start, &QComboBox::currentTextChanged, this,
          [this, slot](const QString& item) { OnTimeChosen(slot, true, item); });
  connect(row.End, &QComboBox::currentTextChanged, this,
          [this, slot](const QString& item) { OnTimeChosen(slot, false, item); });
  connect(row.Remove, &QPushButton::clicked, this, [this, slot] { Remove(slot); });
  return row;
}

QComboBox* ScheduleEditor::TimeBox(int32_t minutes, int32_t from, int32_t to) {
  std::vector<int32_t> choices;
  for (int32_t m = from; m <= to; m += StepMinutes) choices.push_back(m);
  // A time off the 15-minute grid or outside the range gets an entry of its own in sorted
  // position, so the box can show it unchanged: 490 becomes 08:10 between 08:00 and 08:15.
  if (std::find(choices.begin(), choices.end(), minutes) == choices.end()) {
    choices.insert(std::upper_bound(choices.begin(), choices.end(), minutes), minutes);
  }
  auto* box = new QComboBox;
  box->setFixedSize(88, 28);
  box->setFont(KitFont(12));
  for (int32_t m : choices) box->addItem(Clock(m));
  box->setCurrentIndex(
      static_cast<int>(std::find(choices.begin(), choices.end(), minutes) - choices.begin()));
  return box;
}

// Tints every faulty row but shows a single message: the first fault in row order, with a reversed
// slot named before an overlap in the same row. A slot of zero length counts as reversed.
void ScheduleEditor::Validate() {
  std::optional<QString> message;
  if (slots_.empty()) message = u"Añade al menos un tramo."_s;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    const Slot& slot = slots_[i];
    const bool inverted = slot.Start >= slot.End;
    bool overlaps = false;
    for (std::size_t j = 0; j < slots_.size() && !overlaps; ++j) {
      overlaps = j != i && Overlap(slot, slots_[j]);
    }
    // Set on good rows too, since an edit in one row can clear the overlap of another.
    rows_[i].Box->SetBackground(inverted || overlaps ? QBrush(kBadRow) : QBrush());
    if (!message && inverted) message = u"Un tramo termina antes de empezar."_s;
    if (!message && overlaps) message = u"Hay tramos que se solapan."_s;
  }
  error_->setText(message.value_or(QString()));
  error_->setVisible(message.has_value());
}

// Turns the item's text back into minutes, so "24:00" gives 1440. The rows stay as they are, which
// leaves the combo box that is sending the signal in place.
void ScheduleEditor::OnTimeChosen(std::size_t slot, bool start, const QString& item) {
  const std::optional<int32_t> minutes = Parse(item);
  if (!minutes || slot >= slots_.size()) return;
  (start ? slots_[slot].Start : slots_[slot].End) = *minutes;
  Validate();
  emit Changed();
}

void ScheduleEditor::Remove(std::size_t slot) {
  if (slot >= slots_.size()) return;
  // Later slots move down one index, so their rows' captured numbers are stale until Rebuild makes
  // new ones.
  slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(slot));
  Rebuild();
  emit Changed();
}

}  // namespace vc::app
