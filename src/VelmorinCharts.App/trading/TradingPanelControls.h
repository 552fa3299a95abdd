#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <array>

#include "VelmorinCharts.App/trading/ModeBadge.h"
#include "VelmorinCharts.App/trading/PanelOrderList.h"

namespace vc::app {

// The controls of a trading panel, top to bottom, built once into the panel's frame.
struct TradingPanelControls {
  // The trade buttons in grid order: "Buy BID", "Sell ASK", "Buy ASK", "Sell BID", "Buy MKT",
  // "Sell MKT".
  using TradeButtonSet = std::array<QPushButton*, 6>;

  QLabel* Title = nullptr;
  ModeBadge* Badge = nullptr;
  QComboBox* Destinations = nullptr;
  QPushButton* ArmingToggle = nullptr;
  QSpinBox* Quantity = nullptr;
  QSpinBox* BreakEvenOffset = nullptr;   // "Stop a BE +"
  QSpinBox* BreakEvenTrigger = nullptr;  // "BE a (ticks)"
  QCheckBox* BracketSwitch = nullptr;    // "Con SL y TP"
  QWidget* BracketRows = nullptr;
  QSpinBox* StopTicks = nullptr;
  QSpinBox* TargetTicks = nullptr;
  TradeButtonSet TradeButtons{};
  QPushButton* BreakEvenButton = nullptr;
  QPushButton* CloseButton = nullptr;
  QLabel* PositionLine = nullptr;
  QLabel* OpenResultLine = nullptr;
  PanelOrderList* Orders = nullptr;
  QLabel* MessageLine = nullptr;

  // Lays the controls out in the frame, with their texts, ranges and colours.
  static TradingPanelControls Build(QFrame* panel);

  // The power icon of the arming toggle, kept when its text changes.
  static constexpr auto PowerIcon = u"M8,2 V8 M4.5,4.5 A5,5 0 1 0 11.5,4.5";
};

}  // namespace vc::app
