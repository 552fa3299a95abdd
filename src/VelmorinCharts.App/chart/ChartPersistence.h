#pragma once

#include <QMetaObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/drawings/DrawingsOverlay.h"
#include "core/indicators/RangeProfile.h"

namespace vc::app {

class FootprintChartControl;

// Binds one chart to its drawings file and its profile-ranges file: the chart shows the current
// symbol's entries of both, and each change the user makes is written back at once. A save reads
// the whole file again and replaces only the current symbol's entry, so the entries other
// windows and panes wrote meanwhile stay. A file that exists but cannot be read is never written
// over; a malformed one is set aside first. The first save of a run keeps the file as it was in
// its ".bak-original" copy. A failed save is reported ("No se pudieron guardar ...") and the
// chart keeps its list; the next change tries again. UI thread.
class ChartPersistence {
 public:
  using Report = std::function<void(const QString& text)>;

  static constexpr const char* DrawingsLabel = "los dibujos";
  static constexpr const char* RangesLabel = "los perfiles de volumen";

  // Without a drawings path (or ranges path) that kind is neither loaded, saved nor listened
  // to. Loads `symbol` at once. The chart must outlive this object.
  ChartPersistence(FootprintChartControl& chart, std::string symbol,
                   std::optional<std::string> drawings_path, std::optional<std::string> ranges_path,
                   Report report);
  ~ChartPersistence();
  ChartPersistence(const ChartPersistence&) = delete;
  ChartPersistence& operator=(const ChartPersistence&) = delete;

  // Makes `symbol` the current one and hands the chart its drawings and ranges (empty when a
  // file has none for it), without change events.
  void Load(const std::string& symbol);
  const std::string& Symbol() const { return symbol_; }

  void SaveDrawings(const core::DrawingList& drawings);
  void SaveProfileRanges(const std::vector<core::ProfileRange>& ranges);

 private:
  // Keeps the original copy, then runs the rewrite; a file error is reported with the label.
  void Save(const std::string& path, const char* label, const std::function<void()>& rewrite);

  FootprintChartControl& chart_;
  const std::optional<std::string> drawings_path_;
  const std::optional<std::string> ranges_path_;
  const Report report_;
  std::string symbol_;
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace vc::app
