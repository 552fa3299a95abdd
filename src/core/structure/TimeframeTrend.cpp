#include <algorithm>

#include "core/structure/HudTracker.h"

namespace vc::core {

HudTracker::TimeframeTrend::TimeframeTrend(const vc::core::Timeframe& higher,
                                           const vc::core::Timeframe& chart)
    : higher_(&higher), chart_(&chart) {}

void HudTracker::TimeframeTrend::Add(double open_time, double high, double low, double close) {
  // Inside the remembered span the bar's open time is the span's open, as OpenTime would say.
  if (!(open_time >= span_.Open && open_time < span_.End)) span_ = higher_->OpenTimeSpan(open_time);
  const double bucket = span_.Open;
  if (!forming_ || forming_->OpenTime != bucket) {
    Close();
    forming_ = FormingBar{bucket, high, low, close};
  } else {
    forming_->High = std::max(forming_->High, high);
    forming_->Low = std::min(forming_->Low, low);
    forming_->Close = close;
  }
  // The next chart candle would open a later bar: this one is complete now.
  const double next_open = open_time + chart_->Seconds;
  if (!(next_open >= span_.Open && next_open < span_.End)) Close();
}

void HudTracker::TimeframeTrend::Close() {
  if (!forming_) return;
  const FormingBar bar = *forming_;
  forming_.reset();
  const double atr = atr_.Add(bar.High, bar.Low, bar.Close);
  engine_.ProcessSwings(processed_, bar.High, bar.Low, atr, StructureReactionAtr);
  engine_.EvaluateStructure(processed_, bar.Close);
  processed_ += 1;
}

}  // namespace vc::core
