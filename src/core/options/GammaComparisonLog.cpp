/*
 * Keeps a CSV of level comparisons and turns it into statistics. Record builds a key from instant,
 * symbol and expiry, checks it against the keys in memory, and hands the new rows to Append as one
 * block. The key set is filled on first use by LoadKeys, which runs the file through ReadAll and
 * rebuilds each key with KeyOf, so writing and reading must agree on the column format. Summarize
 * works on samples alone and touches neither the file nor the mutex.
 */
#include "core/options/GammaComparisonLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QString>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <map>

#include "core/options/GammaComparisons.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"
#include "core/util/NumberFormat.h"
#include "core/util/NumberParse.h"

namespace vc::core {

namespace {

using namespace std::chrono;

constexpr std::string_view kLineEnd = "\r\n";

// Expects 0 to 99, which hours, minutes and seconds satisfy: 7 gives "07", 30 gives "30". A larger
// value would yield a character that is not a digit.
std::string TwoDigits(long value) {
  return std::string{static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

// Writes at most two decimals, so 6795.5 stays "6795.5" and 6790 has no decimal point.
std::string NumberText(double value) { return NumberFormat::Custom(value, "0.##"); }

// The instant of the first column: an ISO date and time, UTC when it names no offset.
std::optional<double> InstantOf(std::string_view text) {
  const QDateTime read = QDateTime::fromString(
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed(),
      Qt::ISODateWithMs);
  if (!read.isValid()) return std::nullopt;
  // Qt reads a text without offset as local time. Its date and clock are kept and relabelled as
  // UTC; converting instead would shift the instant by the machine's offset, and the keys rebuilt
  // by LoadKeys would no longer match those of Record.
  const QDateTime utc =
      read.timeSpec() == Qt::LocalTime ? QDateTime(read.date(), read.time(), Qt::UTC) : read;
  return static_cast<double>(utc.toMSecsSinceEpoch()) / 1000.0;
}

std::vector<std::string_view> Split(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const size_t comma = line.find(',', start);
    // On the last field comma is npos, and substr cuts the oversized length at the end of the
    // line. Empty fields are kept: "a,,b" gives three, and an empty line gives one.
    fields.push_back(line.substr(start, comma - start));
    if (comma == std::string_view::npos) return fields;
    start = comma + 1;
  }
}

// Appends the bytes whole, creating the file. Throws FileError.
void AppendBytes(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) throw FileError(errno, "no se pudo abrir " + path);
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // errno is saved before close can overwrite it. A write of 0 bytes sets no errno, so EIO
      // stands in for it.
      const int error = written < 0 ? errno : EIO;
      ::close(fd);
      throw FileError(error, "no se pudo escribir en " + path);
    }
    // write may take only part of the bytes; the loop goes on with the rest, which O_APPEND places
    // at the end of the file.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  if (::close(fd) != 0) throw FileError(errno, "no se pudo cerrar " + path);
}

}  // namespace

GammaComparisonLog::GammaComparisonLog(std::string path) : path_(std::move(path)) {}

std::string GammaComparisonLog::DefaultPath() { return DataFile(std::string(FileName)); }

std::shared_ptr<GammaComparisonLog> GammaComparisonLog::Default() {
  static const std::shared_ptr<GammaComparisonLog> log =
      std::make_shared<GammaComparisonLog>(DefaultPath());
  return log;
}

std::string GammaComparisonLog::KeyOf(double snapshot_at, std::string_view symbol,
                                      CalendarDate expiry) {
  // Fractions of a second are dropped downwards: 1793629800.7 with SPX and 2026-11-20 gives
  // "2026-11-02T14:30:00,SPX,2026-11-20". The key doubles as the first three columns of a row, so
  // changing its format changes the file too.
  const sys_seconds time{seconds(static_cast<int64_t>(std::floor(snapshot_at)))};
  const sys_days day = floor<days>(time);
  const hh_mm_ss clock{time - day};
  return IsoDay(CalendarDate(day)) + "T" + TwoDigits(clock.hours().count()) + ":" +
         TwoDigits(clock.minutes().count()) + ":" + TwoDigits(clock.seconds().count()) + "," +
         std::string(symbol) + "," + IsoDay(expiry);
}

void GammaComparisonLog::Record(const UnderlyingIndex& underlying, const RuvuroExpiry& expiry,
                                const std::vector<GammaLevelComparison>& comparisons, double now) {
  const std::string key =
      KeyOf(expiry.SnapshotAt.value_or(now), underlying.IndexName, expiry.Expiry);
  // Held through loading, key check and append, so two threads bringing the same snapshot cannot
  // both write it.
  std::lock_guard lock(mutex_);
  try {
    // If LoadKeys throws, recorded_ stays empty and the next call reads the file again.
    if (!recorded_) recorded_ = LoadKeys();
    if (!recorded_->insert(key).second) return;

    std::string rows;
    for (const GammaLevelComparison& comparison : comparisons) {
      // The dereferences of Own and Ruvuro below rely on Difference() being empty when either is
      // missing.
      if (!comparison.Difference()) continue;
      rows.append(key)
          .append(",")
          .append(comparison.Label)
          .append(",")
          .append(NumberText(*comparison.Own))
          .append(",")
          .append(NumberText(*comparison.Ruvuro))
          .append(",")
          .append(NumberText(underlying.BucketPoints))
          .append(kLineEnd);
    }
    if (rows.empty()) return;
    Append(rows);
  } catch (const std::system_error&) {
    // The comparison is a side record of the snapshot: a file that cannot be read or written
    // costs its rows, never the caller's snapshot.
  }
}

void GammaComparisonLog::Append(std::string_view rows) {
  CreateParentFolders(path_);
  std::string bytes;
  // Has to be tested before AppendBytes, which creates the file; only a new file gets the header.
  if (!FileExists(path_)) bytes.append(Header).append(kLineEnd);
  bytes.append(rows);
  AppendBytes(path_, bytes);
}

std::vector<GammaComparisonSample> GammaComparisonLog::ReadAll() const {
  const std::optional<std::string> content = ReadFileIfExists(path_);
  std::vector<GammaComparisonSample> samples;
  if (!content) return samples;
  // The views cut from here on point into content, so whatever is kept in a sample is copied into
  // a string.
  std::string_view text = *content;
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);

  bool first = true;
  while (!text.empty()) {
    const size_t end = text.find_first_of("\r\n");
    const std::string_view line = text.substr(0, end);
    if (end == std::string_view::npos) {
      text = {};
    } else {
      // CR LF counts as one line end, and a lone CR or LF also ends a line.
      const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
      text.remove_prefix(end + (crlf ? 2 : 1));
    }
    if (std::exchange(first, false)) continue;

    const std::vector<std::string_view> fields = Split(line);
    if (fields.size() != 7) continue;
    const std::optional<double> at = InstantOf(fields[0]);
    const std::optional<CalendarDate> expiry = ParseIsoDay(fields[2]);
    const std::optional<double> tolerance = Number(fields[6]);
    // Instant, expiry and tolerance are required, whereas an unreadable own or ruvuro value leaves
    // the row in place with that side empty.
    if (!at || !expiry || !tolerance) continue;
    samples.push_back({*at, std::string(fields[1]), *expiry, std::string(fields[3]),
                       Number(fields[4]), Number(fields[5]), *tolerance});
  }
  return samples;
}

std::set<std::string> GammaComparisonLog::LoadKeys() const {
  std::set<std::string> keys;
  for (const GammaComparisonSample& sample : ReadAll()) {
    keys.insert(KeyOf(sample.SnapshotAt, sample.Symbol, sample.Expiry));
  }
  return keys;
}

std::vector<GammaComparisonSummary> GammaComparisonLog::Summarize(
    const std::vector<GammaComparisonSample>& samples) {
  std::vector<std::string> labels;
  std::map<std::string, std::vector<const GammaComparisonSample*>> groups;
  for (const GammaComparisonSample& sample : samples) {
    if (!sample.Difference()) continue;
    auto& group = groups[sample.Label];
    // A group is empty only before its first sample, so each label enters the list once, in order
    // of appearance. The map alone would give alphabetical order.
    if (group.empty()) labels.push_back(sample.Label);
    group.push_back(&sample);
  }

  std::vector<GammaComparisonSummary> summaries;
  for (const std::string& label : labels) {
    const auto& group = groups[label];
    std::vector<double> differences;
    GammaComparisonSummary summary{.Label = label};
    for (const GammaComparisonSample* sample : group) {
      const double difference = std::fabs(*sample->Difference());
      differences.push_back(difference);
      if (difference < 0.01) ++summary.Identical;
      // With a tolerance of 5, a difference of 5 counts as within and 5.02 does not. The bound
      // comes from each sample, so rows of different underlyings can share a label.
      if (difference <= sample->Tolerance + 0.01) ++summary.WithinTolerance;
    }
    std::ranges::sort(differences);
    // At least 1, since a label is listed only together with a sample; the division, the median
    // index and back() depend on it.
    const size_t count = differences.size();
    double sum = 0;
    for (const double difference : differences) sum += difference;
    summary.Samples = static_cast<int32_t>(count);
    summary.MeanAbsoluteDifference = sum / static_cast<double>(count);
    // Needs the sorted order: 1, 2, 4, 9 has the middle pair 2 and 4, so the median is 3, beside a
    // mean of 4 and a maximum of 9.
    summary.MedianAbsoluteDifference =
        count % 2 == 1 ? differences[count / 2]
                       : (differences[count / 2 - 1] + differences[count / 2]) / 2;
    summary.MaxAbsoluteDifference = differences.back();
    summaries.push_back(std::move(summary));
  }

  const auto position = [](const GammaComparisonSummary& summary) {
    const auto found = std::ranges::find(GammaComparisons::LabelOrder, summary.Label);
    return found == GammaComparisons::LabelOrder.end()
               ? -1
               : static_cast<int>(found - GammaComparisons::LabelOrder.begin());
  };
  // Unknown labels share position -1, and the stable sort keeps them in order of appearance.
  std::ranges::stable_sort(summaries, {}, position);
  return summaries;
}

std::optional<double> GammaComparisonLog::Number(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return ParseInvariantDouble(*text);
}

}  // namespace vc::core
