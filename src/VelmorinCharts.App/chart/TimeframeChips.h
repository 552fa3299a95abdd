#pragma once

#include <QPushButton>
#include <QWidget>
#include <vector>

#include "core/marketdata/Timeframe.h"

class QHBoxLayout;

namespace vc::app {

// The row of quick-timeframe buttons in a chart header: one chip per timeframe of the row, the
// current one highlighted, each switching the chart with a click; a context menu on the other
// chips removes one from the row and a "+" menu adds one. It keeps no list and only reports: the
// owner keeps the lists and calls Show again. UI thread.
class TimeframeChips : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* SelectedBackground = "#2ea67a";
  static constexpr const char* ChipBackground = "#2b313a";
  static constexpr const char* SelectedText = "#0d1117";
  static constexpr const char* ChipText = "#c9d1d9";

  explicit TimeframeChips(QWidget* parent = nullptr);

  // Rebuilds the row: a chip per timeframe of `chips` in order, those whose code is the current
  // one's selected, then the "+" button, enabled while `addable` holds a timeframe.
  void Show(const std::vector<const core::Timeframe*>& chips, const core::Timeframe& current,
            const std::vector<const core::Timeframe*>& addable);

  // The chips in row order and the "+" button, as last shown.
  const std::vector<QPushButton*>& Chips() const { return chips_; }
  QPushButton* AddButton() const { return add_button_; }

 signals:
  void Chosen(const vc::core::Timeframe* timeframe);
  void AddRequested(const vc::core::Timeframe* timeframe);
  void RemoveRequested(const vc::core::Timeframe* timeframe);

 private:
  QPushButton* BuildChip(const core::Timeframe* timeframe, bool selected, bool removable);
  QPushButton* BuildAddButton(const std::vector<const core::Timeframe*>& addable);

  QHBoxLayout* layout_;
  std::vector<QPushButton*> chips_;
  QPushButton* add_button_ = nullptr;
};

}  // namespace vc::app
