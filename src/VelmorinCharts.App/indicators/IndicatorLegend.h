#pragma once

#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRect>
#include <QString>
#include <QVBoxLayout>
#include <functional>
#include <vector>

#include "core/indicators/ActiveIndicators.h"

namespace vc::app {

// The small translucent panel in the top-left corner of a chart pane: the pane's indicator
// instances with show/hide, settings and remove buttons, a "+" menu of the catalog, and the Auto
// zoom and cross-trading chips. It holds no indicator logic: it shows the list it is given and
// raises signals, which the chart window answers by changing the list and handing it back before
// a Rebuild. Starts collapsed with an empty list. It is as large as its content, but never
// reaches over its chart's price axis (there its top line goes on over a second line and the
// captions shorten) nor over the chart's trading labels. UI thread.
class IndicatorLegend : public QFrame {
  Q_OBJECT

 public:
  // One entry of the "+" menu.
  struct CatalogItem {
    QString Key;
    QString Title;
    bool Enabled = true;
    bool operator==(const CatalogItem&) const = default;
  };
  using CatalogItems = std::function<std::vector<CatalogItem>()>;

  static constexpr int Left = 8;  // distance from the pane's top-left corner
  static constexpr int Top = 24;

  explicit IndicatorLegend(QWidget* parent = nullptr);

  void SetIndicators(core::ActiveIndicators indicators) { indicators_ = std::move(indicators); }
  const core::ActiveIndicators& Indicators() const { return indicators_; }
  void SetCatalogItems(CatalogItems items) { catalog_items_ = std::move(items); }
  bool Collapsed() const { return collapsed_; }

  // Shows the header state and, when expanded, one row per instance in list order.
  void Rebuild();
  // Flips between collapsed and expanded, as a press on the header does.
  void ToggleCollapsed();
  void ShowAutoZoom(bool active);
  // The chip shows while the text is not empty.
  void ShowCrossTrading(const QString& text, bool active);
  // The chart's trading labels, which rank above the legend: it moves down past those it would
  // cover, and back up as they leave.
  void KeepClearOf(const QList<QRect>& boxes);

  QLabel* HeaderToggle() const { return toggle_; }
  QPushButton* AddButton() const { return add_button_; }
  QPushButton* AutoChip() const { return auto_chip_; }
  QPushButton* CrossTradingChip() const { return cross_chip_; }
  // The menu of the "+" button as last opened; null before.
  QMenu* AddMenu() const { return add_menu_; }
  // One widget per row, in list order; children named "visibility", "caption", "settings" and
  // "remove".
  std::vector<QWidget*> Rows() const;
  // The strip below the rows, empty here; other parts of the window may add rows to it.
  QWidget* SecondRows() const { return second_rows_; }

 signals:
  void VisibilityChanged(const QString& id, bool visible);
  void SettingsRequested(const QString& id);
  void RemoveRequested(const QString& id);
  void AddRequested(const QString& key);
  void CrossTradingToggleRequested();
  void AutoZoomToggleRequested();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The legend keeps every press, so nothing reaches the chart beneath it.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  QWidget* BuildRow(const core::ActiveIndicator& item);
  // Takes the size of the content, within the room left of the chart's price axis, and the place
  // nearest its corner that leaves the trading labels uncovered.
  void FitToChart();
  void OpenAddMenu();

  core::ActiveIndicators indicators_;
  CatalogItems catalog_items_;
  bool collapsed_ = true;

  QWidget* header_ = nullptr;
  QLabel* toggle_ = nullptr;
  QPushButton* add_button_ = nullptr;
  QPushButton* cross_chip_ = nullptr;
  QPushButton* auto_chip_ = nullptr;
  QWidget* rows_ = nullptr;
  QVBoxLayout* rows_layout_ = nullptr;
  QWidget* second_rows_ = nullptr;
  QMenu* add_menu_ = nullptr;
  QList<QRect> keep_clear_;
};

}  // namespace vc::app
