#pragma once

#include <QComboBox>
#include <QObject>
#include <optional>
#include <vector>

#include "core/app/ChartSource.h"
#include "core/strategies/CopyGroup.h"
#include "core/trading/DestinationChoice.h"

namespace vc::app {

// The "Destino" drop-down of a trading panel: its entries, the kind and copy group selected, and
// whether the panel still follows its chart's data source, which ends for good once the user
// picks an entry. UI thread only.
class DestinationList : public QObject {
  Q_OBJECT

 public:
  DestinationList(QComboBox* box, QObject* parent = nullptr);

  core::ChartSource Kind() const { return kind_; }
  const std::optional<core::CopyGroup>& Group() const { return group_; }
  bool FollowsChartSource() const { return follows_chart_source_; }
  const std::vector<core::DestinationChoice>& Choices() const { return choices_; }

  // Fills the list again and selects the entry of the same label as before, else the first.
  void Rebuild(bool with_rithmic, const std::vector<core::CopyGroup>& groups);
  // The chart's source changed: its kind becomes the destination.
  void Select(core::ChartSource kind);

 signals:
  // The user picked an entry.
  void Chosen();

 private:
  void OnIndexChanged(int index);
  // Selects an entry without taking it for the user's choice.
  void Show(int index);
  void Take(int index);

  QComboBox* box_;
  std::vector<core::DestinationChoice> choices_;
  core::ChartSource kind_ = core::ChartSource::Simulated;
  std::optional<core::CopyGroup> group_;
  bool follows_chart_source_ = true;
  bool selecting_ = false;
};

}  // namespace vc::app
