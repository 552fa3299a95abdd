/*
 * Holds recent alerts in a vector guarded by one mutex; readers get copies, and each change is
 * announced after the guarded block ends.
 */
#include "core/app/AlertLog.h"

#include <utility>

namespace vc::core {

bool AlertEntry::operator==(const AlertEntry& other) const {
  // Comparing date and time separately makes 10:00 local equal 10:00 UTC.
  return Time.date() == other.Time.date() && Time.time() == other.Time.time() &&
         Symbol == other.Symbol && Message == other.Message;
}

AlertLog::AlertLog(QObject* parent) : QObject(parent) {}

void AlertLog::Record(const std::string& symbol, const std::string& message,
                      std::optional<QDateTime> time) {
  {
    std::lock_guard lock(mutex_);
    AlertEntry entry{time ? std::move(*time) : QDateTime::currentDateTime(), symbol, message};
    entries_.insert(entries_.begin(), std::move(entry));
    // Trimming follows the insertion at the front, so a 201st entry pushes out the oldest, not
    // itself.
    if (entries_.size() > MaxEntries) entries_.resize(MaxEntries);
  }
  emit Changed();
}

std::vector<AlertEntry> AlertLog::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

void AlertLog::Clear() {
  {
    std::lock_guard lock(mutex_);
    entries_.clear();
  }
  emit Changed();
}

}  // namespace vc::core
