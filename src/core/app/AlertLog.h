#pragma once

#include <QDateTime>
#include <QObject>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vc::core {

// One alert the user was shown.
struct AlertEntry {
  QDateTime Time;  // local time of recording
  std::string Symbol;
  std::string Message;

  // Times compare by their wall-clock value; local or UTC kind does not take part.
  bool operator==(const AlertEntry& other) const;
};

// The in-memory history of alerts shared by every chart window: newest first, at most
// MaxEntries. Record, Entries and Clear are safe from any thread; Changed is emitted on the
// calling thread after the lock is released, so a handler may read Entries at once.
class AlertLog : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t MaxEntries = 200;

  explicit AlertLog(QObject* parent = nullptr);

  // Adds an entry at the front (the current local time when none is given); the oldest entries
  // beyond MaxEntries go.
  void Record(const std::string& symbol, const std::string& message,
              std::optional<QDateTime> time = std::nullopt);
  // A copy of the current entries, newest first.
  std::vector<AlertEntry> Entries() const;
  void Clear();

 signals:
  void Changed();

 private:
  mutable std::mutex mutex_;
  std::vector<AlertEntry> entries_;  // newest first
};

}  // namespace vc::core
