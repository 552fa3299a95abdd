#pragma once

#include <QMenu>
#include <QPushButton>
#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "core/drawings/DrawingKind.h"

namespace vc::app {

class FootprintChartControl;

// The narrow strip of icon buttons beside a chart: the eight drawing tools, the volume-profile
// range tool, the measuring tool and undo. It only reports clicks and shows what its host tells
// it: a click never changes a highlight by itself; the host calls the Highlight operations when
// the chart's tool or mode has actually changed. Shorter than its buttons (a small side pane),
// it shows those that fit and a "more" button whose menu holds the rest. UI thread.
class DrawingToolbar : public KitPanel {
  Q_OBJECT

 public:
  static constexpr int ButtonWidth = 36;
  static constexpr int ButtonHeight = 32;
  static constexpr QRgb ActiveBackground = 0xFF2D4A7A;
  static constexpr QRgb IdleBackground = 0xFF1C2128;

  // A tool with the path data of its icon in a 20 x 20 box, in toolbar order.
  struct Tool {
    core::DrawingKind Kind;
    const char* Icon;
  };
  static const std::array<Tool, 8>& Tools();
  static constexpr const char* VolumeProfileTip =
      "Perfil de volumen: clic en la vela de inicio y clic en la de final";
  static constexpr const char* MeasureTip =
      "Medir: arrastra sobre el gráfico para medir ticks (como el botón central del ratón)";
  static constexpr const char* UndoTip = "Deshacer el último dibujo";
  static constexpr const char* MoreTip = "Más herramientas";

  explicit DrawingToolbar(QWidget* parent = nullptr);

  // Makes this toolbar drive the chart and follow its tool and modes.
  void AttachTo(FootprintChartControl& chart);

  // The matching tool button turns active and every other one idle; none makes all idle.
  void Highlight(std::optional<core::DrawingKind> kind);
  void HighlightVolumeProfile(bool on);
  void HighlightMeasure(bool on);

  const std::optional<core::DrawingKind>& Highlighted() const { return highlighted_; }
  bool VolumeProfileHighlighted() const { return volume_profile_on_; }
  bool MeasureHighlighted() const { return measure_on_; }

  // Null for a kind that has no button.
  QPushButton* ToolButton(core::DrawingKind kind) const;
  QPushButton* VolumeProfileButton() const { return volume_profile_; }
  QPushButton* MeasureButton() const { return measure_; }
  QPushButton* UndoButton() const { return undo_; }
  // Shown only when some buttons do not fit; its menu lists them in toolbar order.
  QPushButton* MoreButton() const { return more_; }
  QMenu* MoreMenu() const { return more_menu_; }

 signals:
  // A tool button was clicked: that tool, or none when it is the highlighted one (a second
  // click on the active tool asks to leave drawing mode).
  void ToolSelected(std::optional<vc::core::DrawingKind> kind);
  // The opposite of the button's current highlight.
  void VolumeProfileSelected(bool on);
  void MeasureSelected(bool on);
  void UndoRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  static void SetActive(QPushButton* button, bool active);
  // Shows the buttons that fit the height in toolbar order and gives the rest to the menu.
  void FitButtons();
  void OpenMoreMenu();

  std::vector<std::pair<core::DrawingKind, QPushButton*>> tools_;
  QPushButton* volume_profile_ = nullptr;
  QPushButton* measure_ = nullptr;
  QPushButton* undo_ = nullptr;
  QPushButton* more_ = nullptr;
  QMenu* more_menu_ = nullptr;
  // Everything the strip stacks, top to bottom, the separator included.
  std::vector<QWidget*> entries_;
  std::optional<core::DrawingKind> highlighted_;
  bool volume_profile_on_ = false;
  bool measure_on_ = false;
};

}  // namespace vc::app
