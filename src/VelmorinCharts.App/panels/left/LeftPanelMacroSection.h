#pragma once

#include <QCheckBox>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "VelmorinCharts.App/panels/left/LeftPanelColumnWidths.h"

namespace vc::app {

class MacroCalendarService;

// The middle section of the left panel: "Eventos Macro", its three filters and the table of the
// week's coming events. The user's filter toggles are raised as events; the window sets the
// filters from its preferences without them.
class LeftPanelMacroSection : public QWidget {
  Q_OBJECT

 public:
  // now gives the present time in Unix seconds.
  LeftPanelMacroSection(MacroCalendarService& service, std::function<double()> now,
                        QWidget* parent = nullptr);

  // Refills the table from the service's events and the filters.
  void FillCalendar();
  // Set a filter without raising its event; a new value refills the table.
  void SetHighImpactOnly(bool value);
  void SetUnitedStatesOnly(bool value);
  void SetShowPast(bool value);
  // Stops following the service.
  void Detach();

  QCheckBox* HighImpactBox() const { return high_impact_; }
  QCheckBox* UnitedStatesBox() const { return united_states_; }
  QCheckBox* ShowPastBox() const { return show_past_; }
  QWidget* Table() const { return table_; }
  LeftPanelColumnWidths& Widths() { return widths_; }

 signals:
  void HighImpactOnlyChanged(bool value);
  void UnitedStatesOnlyChanged(bool value);
  void ShowPastChanged(bool value);
  // Every refill, dragged table or not.
  void Filled();

 private:
  QCheckBox* FilterBox(const QString& text, void (LeftPanelMacroSection::*changed)(bool));
  void SetQuietly(QCheckBox* box, bool value);

  QPointer<MacroCalendarService> service_;
  std::function<double()> now_;
  QCheckBox* high_impact_ = nullptr;
  QCheckBox* united_states_ = nullptr;
  QCheckBox* show_past_ = nullptr;
  QWidget* table_ = nullptr;
  LeftPanelColumnWidths widths_;
  bool suppress_ = false;
};

}  // namespace vc::app
