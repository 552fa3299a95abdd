#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/options/GammaComparisonSample.h"
#include "core/options/GammaLevelComparison.h"
#include "core/options/RuvuroExpiry.h"
#include "core/options/UnderlyingIndex.h"

namespace vc::core {

// The comparisons of own and RuvuroTrade levels, appended to a CSV file once per RuvuroTrade
// snapshot, read back and summarised per level. The file only grows: UTF-8 without byte-order
// mark, CR LF line ends, no quoting, invariant numbers, one header line:
//
//   snapshot_utc,symbol,expiry,level,own,ruvuro,tolerance
//   2026-11-02T14:30:00,SPX,2026-11-20,Pivote (HVL),6795.5,6790,5
//
// The first three columns key one snapshot; the file holds one group of rows per key. Record
// is safe on any thread (the gamma services of every pane call it on one log); ReadAll takes no
// lock.
class GammaComparisonLog {
 public:
  static constexpr std::string_view FileName = "gamma-comparison.csv";
  static constexpr std::string_view Header =
      "snapshot_utc,symbol,expiry,level,own,ruvuro,tolerance";

  explicit GammaComparisonLog(std::string path);
  GammaComparisonLog(const GammaComparisonLog&) = delete;
  GammaComparisonLog& operator=(const GammaComparisonLog&) = delete;

  // "gamma-comparison.csv" in the data folder.
  static std::string DefaultPath();
  // The process-wide log on DefaultPath, created on first use by whichever thread comes first.
  // Its users share it: a gamma load still running on the pool when the process ends records
  // into a live log, not into a static already destroyed.
  static std::shared_ptr<GammaComparisonLog> Default();

  const std::string& Path() const { return path_; }

  // Appends the comparisons that have both values under the snapshot's key (its RuvuroTrade
  // time, or `now` when it has none, to the second in UTC), unless that key is in the file
  // already. File errors end the call silently; a key taken is never written later.
  void Record(const UnderlyingIndex& underlying, const RuvuroExpiry& expiry,
              const std::vector<GammaLevelComparison>& comparisons, double now);

  // The samples in file order; empty for a missing file. The first line is skipped whatever it
  // holds, malformed lines one by one. Throws FileError when the file cannot be read.
  std::vector<GammaComparisonSample> ReadAll() const;
  // The keys of the file's samples.
  std::set<std::string> LoadKeys() const;

  // Per label (in order of first appearance, then by LabelOrder with unknown labels first): the
  // statistics of the samples that have both values.
  static std::vector<GammaComparisonSummary> Summarize(
      const std::vector<GammaComparisonSample>& samples);
  // The reader of the own and ruvuro columns: invariant, blanks around, sign, decimal point and
  // exponent allowed; none for anything else.
  static std::optional<double> Number(std::optional<std::string_view> text);

  // "yyyy-MM-ddTHH:mm:ss,SYMBOL,yyyy-MM-dd".
  static std::string KeyOf(double snapshot_at, std::string_view symbol, CalendarDate expiry);

 private:
  void Append(std::string_view rows);

  const std::string path_;
  std::mutex mutex_;
  std::optional<std::set<std::string>> recorded_;  // none until first needed
};

}  // namespace vc::core
