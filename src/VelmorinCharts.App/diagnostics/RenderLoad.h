#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vc::app {

// Process-wide counters of what the charts ask and draw: repaint requests by chart and by call
// site, frames and their duration, frame preparations and pointer moves on the UI thread, and
// frames served from a chart's cached image. Once frames are being drawn, every 10 s a pool
// thread logs two lines with the rates of the period and resets the counters. Every entry point
// is thread-safe, cheap (one lock at most) and never throws.
class RenderLoad {
 public:
  using Duration = std::chrono::nanoseconds;
  static constexpr std::chrono::seconds ReportPeriod{10};

  // What one period counted, taken and reset in one step.
  struct Period {
    int64_t Frames = 0;
    Duration RenderTotal{0};
    Duration RenderMax{0};
    std::map<int32_t, int64_t> FramesByChart;
    std::map<int32_t, int64_t> RequestsByChart;
    // Origin tags in the order they were first counted, with their counts.
    std::vector<std::pair<int32_t, int64_t>> RequestsByOrigin;
    int64_t ReusedFrames = 0;
    int64_t PointerMoves = 0;
    Duration PointerTotal{0};
    int64_t Prepares = 0;
    Duration PrepareTotal{0};
    Duration PrepareMax{0};
    int64_t UiProbes = 0;
    Duration UiDelayTotal{0};
    Duration UiDelayMax{0};
  };

  // One repaint request of a chart from the call site `origin`.
  static void CountRepaintRequest(int32_t origin, int32_t chart);
  // One frame drawn for a chart; the first call starts the periodic report.
  static void Record(Duration elapsed, int32_t chart);
  static void NotePrepare(Duration elapsed);
  static void NotePointerMove(Duration elapsed);
  // Logs once, on the first call, how frames are drawn.
  static void NoteSurface(bool gpu);
  // One frame served from a chart's cached image; atomic, outside the lock.
  static void CountReusedFrame();
  // Starts, once, a 50 ms UI timer that measures how long a job posted to the UI thread waits.
  // UI thread; needs a running application.
  static void StartUiProbe();

  // The counters since the last call (or the last report), reset to zero.
  static Period Take();
  // The two report lines of a period of `seconds`; none when no frame was drawn in it.
  static std::vector<std::string> ReportLines(const Period& period, double seconds);
  static double Milliseconds(Duration elapsed) {
    return std::chrono::duration<double, std::milli>(elapsed).count();
  }

  // Chart keys for the counters: a new small number per chart, never reused within a run.
  static int32_t NewChartKey();
};

}  // namespace vc::app
