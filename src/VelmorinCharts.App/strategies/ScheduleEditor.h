#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "core/strategies/SessionSchedule.h"

namespace vc::app {

// Edits trading hours in Madrid time as a list of slots, one row each (start and end picked in
// steps of 15 minutes), with a line that names what is wrong, a button that adds a slot and
// buttons for the usual schedules. The slots keep the order the user gave them; Text reads them
// as a schedule text. UI thread.
class ScheduleEditor : public QWidget {
  Q_OBJECT

 public:
  using Slot = core::SessionWindow;

  // One slot's row.
  struct SlotRow {
    KitPanel* Box = nullptr;
    QComboBox* Start = nullptr;
    QComboBox* End = nullptr;
    QPushButton* Remove = nullptr;
  };

  static constexpr int StepMinutes = 15;
  static constexpr int32_t DayMinutes = 1440;

  explicit ScheduleEditor(QWidget* parent = nullptr);

  // The canonical schedule text of the slots; empty while they do not make a valid schedule.
  QString Text() const;
  // Shows the schedule of the text, or the default one when the text is not valid. Raises no
  // Changed.
  void SetText(const QString& text);

  // Adds a two-hour slot after the latest end (6:00 without slots).
  void AddSlot();

  const std::vector<Slot>& Slots() const { return slots_; }
  const std::vector<SlotRow>& Rows() const { return rows_; }
  QLabel* ErrorLine() const { return error_; }
  QPushButton* AddButton() const { return add_; }
  const std::vector<QPushButton*>& PresetButtons() const { return presets_; }

  // "HH:MM": 480 gives "08:00", 1440 gives "24:00".
  static QString Clock(int32_t minutes);
  // The minute of the day of an "H:MM" text; none for anything else.
  static std::optional<int32_t> Parse(const QString& item);

 signals:
  // The user changed the slots.
  void Changed();

 private:
  QPushButton* Preset(const QString& label, int32_t start, int32_t end);
  void Rebuild();
  SlotRow RowFor(std::size_t slot);
  QComboBox* TimeBox(int32_t minutes, int32_t from, int32_t to);
  void Validate();
  void OnTimeChosen(std::size_t slot, bool start, const QString& item);
  void Remove(std::size_t slot);

  std::vector<Slot> slots_;
  std::vector<SlotRow> rows_;
  QVBoxLayout* rows_layout_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* add_ = nullptr;
  std::vector<QPushButton*> presets_;
};

}  // namespace vc::app
