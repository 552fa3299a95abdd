#pragma once

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <string>

#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/quotes/DayLineChart.h"
#include "core/marketdata/Instrument.h"

namespace vc::app {

// The day's price path of one watched instrument at full size, with its symbol, description,
// price and change above, refreshed at every publication of the quotes service. At most one is
// open per symbol. UI thread only.
class DayChartWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr auto Icon = u"M2,13.5 H14 M3,10.5 L6.5,6.5 L9,9 L13,3.5";
  static inline const QColor Background{QRgb{0x111823}};

  // Opens the window of the instrument's symbol, owned by the owner when one is given, or brings
  // the open one to the front; returns it.
  static DayChartWindow* ShowFor(QuotesService& service, const core::InstrumentPtr& instrument,
                                 QWidget* owner);
  // The open window of a symbol, or none.
  static DayChartWindow* OpenFor(const std::string& symbol);

  ~DayChartWindow() override;

  // Copies the service's latest publication into the header and the chart.
  void Refresh();

  const core::Instrument& Instrument() const { return *instrument_; }
  QLabel* PriceLabel() const { return price_; }
  QLabel* ChangeLabel() const { return change_; }
  DayLineChart* Chart() const { return chart_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  DayChartWindow(QuotesService& service, core::InstrumentPtr instrument, QWidget* owner);
  void Leave();

  QPointer<QuotesService> service_;
  core::InstrumentPtr instrument_;
  QLabel* price_;
  QLabel* change_;
  DayLineChart* chart_;
  bool refresh_posted_ = false;
};

}  // namespace vc::app
