#pragma once

#include <QColor>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/quotes/QuoteRow.h"
#include "VelmorinCharts.App/quotes/RowDrag.h"

namespace vc::app {

// The watch list: one row per watched instrument in list order with the symbol coloured by
// market state, the day line, the price and the change. A click on the day line opens the day
// chart, a click elsewhere on the row asks for the symbol in the chart, and a drag moves the row
// within the list. The rows are rebuilt from the service at every publication. UI thread only.
class QuotesTab : public QWidget {
  Q_OBJECT

 public:
  static inline const QColor ChangeUp{QRgb{0x3fb950}};
  static inline const QColor ChangeDown{QRgb{0xf85149}};
  static inline const QColor ChangeNeutral{QRgb{0x7d8590}};
  static inline const QColor StripeBackground{QRgb{0x1c2331}};
  static inline const QColor DropTarget{QRgb{0x58a6ff}};
  static inline const QColor OpenMarket{QRgb{0x4c9aff}};
  static inline const QColor ClosedMarket{QRgb{0x6b7380}};
  static inline const QColor StatusText{QRgb{0x808080}};
  static constexpr const char* RowHint =
      "Pulsa la línea del día para verla en grande · el resto de la fila lo abre en el gráfico · "
      "arrastra para reordenar";

  // The service must outlive the tab's use of it; the tab stops listening when either goes.
  explicit QuotesTab(QuotesService& service, QWidget* parent = nullptr);

  // Rebuilds the rows and the status line from the service's latest publication.
  void Refresh();

  const std::vector<QuoteRow*>& Rows() const { return rows_; }
  QLabel* StatusLine() const { return status_; }

 signals:
  // A row was clicked outside its day line.
  void SymbolRequested(const QString& symbol);

 private:
  void PostRefresh();
  QuoteRow* BuildRow(int index, const core::Instrument& instrument,
                     const QuotesService::QuoteMap& quotes, const QuotesService::PriceMap& prices,
                     const QuotesService::OpenMap& open, const QuotesService::ZoneMap& zones);
  void OnPointer(QuoteRow& row, QuoteRow::Phase phase, const QPointF& position);
  void Release(QuoteRow& row, const QPointF& position_in_row, double y);
  void ShowDropTarget(int dragged, double y);
  std::vector<RowSpan> RowSpans() const;

  QPointer<QuotesService> service_;
  QWidget* rows_panel_;
  QVBoxLayout* rows_layout_;
  QLabel* status_;
  std::vector<QuoteRow*> rows_;
  std::vector<core::InstrumentPtr> instruments_;  // of the rows, by index
  bool refresh_posted_ = false;
  // A publication that came while a row was pressed; it waits for the release, so the row that
  // holds the pointer is not taken away mid-gesture.
  bool refresh_deferred_ = false;
  int drag_row_ = -1;
  double pressed_y_ = 0;
  bool dragging_ = false;
};

}  // namespace vc::app
