#pragma once

#include <QPointF>
#include <cstdint>
#include <optional>

namespace vc::app {

// Counts the clicks of a series: a press within the double-click interval of the previous press
// and a few pixels from it continues the series, any other press starts a new one at 1. Qt only
// tells single from double clicks; the chart also tells triple and later clicks apart. Times are
// the events' millisecond timestamps. UI thread.
class ClickCounter {
 public:
  // How far, in pixels along each axis, a press may lie from the previous one.
  static constexpr double Slop = 4;

  // The count of this press in its series, from 1.
  int32_t Press(QPointF point, uint64_t timestamp_ms, int32_t interval_ms);
  // The next press starts a new series.
  void Reset() { last_.reset(); }

  // A double click, or any later even click of a series.
  static bool IsEvenMultiple(int32_t count) { return count >= 2 && count % 2 == 0; }

 private:
  struct Last {
    QPointF Point;
    uint64_t Timestamp = 0;
    int32_t Count = 0;
  };
  std::optional<Last> last_;
};

}  // namespace vc::app
