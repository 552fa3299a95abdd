#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "VelmorinCharts.App/panels/left/AlignedGrid.h"
#include "VelmorinCharts.App/panels/left/LeftPanelColumnWidths.h"

namespace vc::app {

// One data row of a table: its grid above a 1-pixel separator line, striped or not.
class LeftPanelRowFrame : public QWidget {
  Q_OBJECT

 public:
  explicit LeftPanelRowFrame(AlignedGrid* grid);

  AlignedGrid* Grid() const { return grid_; }
  bool Striped() const { return striped_; }
  void SetStriped(bool striped);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  AlignedGrid* grid_;
  bool striped_ = false;
};

// The building blocks of the left panel's tables: a header bar and rows sharing column widths,
// cells, buttons, hints and the section title. A table is a widget with a vertical layout of
// these, rebuilt on every refill.
class LeftPanelTables {
 public:
  // Icon path data of the panel's buttons.
  static inline const QString BinIcon =
      QStringLiteral("M3,4.5 H13 M6,4.5 V3 H10 V4.5 M4.5,4.5 L5.2,13.5 H10.8 L11.5,4.5");
  static inline const QString CrossIcon = QStringLiteral("M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5");

  static AlignedGrid* AlignedGridOf(const QString& columns, LeftPanelColumnWidths& widths);
  // Column titles on the header bar, with a resize grip on every titled column not star-sized.
  static QWidget* Header(const QString& columns, const QStringList& titles,
                         LeftPanelColumnWidths& widths, const std::vector<int>& right_aligned = {});
  // Null cells leave their column empty.
  static LeftPanelRowFrame* Row(const QString& columns, LeftPanelColumnWidths& widths,
                                const std::vector<QWidget*>& cells);
  static QLabel* Cell(const QString& text, std::optional<QColor> brush = std::nullopt,
                      bool right_aligned = false);
  static QPushButton* ActionButton(const QString& label, const QString& icon_path, bool enabled,
                                   bool danger, const QString& tooltip);
  static QLabel* Hint(const QString& text);
  // A price as "0.##" in the user's number format.
  static QString PriceText(double price);
  static QColor SignBrush(std::optional<double> amount);
  static QWidget* SectionTitle(const QString& text);
  // Aligns the automatic columns, then stripes every second data row.
  static void StripeRows(QWidget* panel, LeftPanelColumnWidths& widths);
  // Removes every child of the table's layout; the widgets go once control returns to the event
  // loop, so a button may rebuild the table it sits in.
  static void Clear(QWidget* panel);
};

}  // namespace vc::app
