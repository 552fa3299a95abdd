/*
 * Picks the futures contract to trade from a list by expiry date. Pick reads the dates through
 * ParseExpiry, drops candidates without one, sorts the rest and takes the first beyond the roll
 * margin. Nothing is kept between calls, and today comes from the caller.
 */
#include "ibkr/contracts/FrontMonth.h"

#include <algorithm>
#include <vector>

#include "core/util/RecordText.h"

namespace vc::ibkr {

namespace {

// The number of an all-digits text, or -1.
int Digits(std::string_view text) {
  // Callers pass two or four characters, so the value cannot overflow.
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Points into the caller's span and must not outlive it; Pick copies the candidate before
// returning.
struct Dated {
  QDate Expiry;
  const FrontMonth::Candidate* Candidate = nullptr;
};

std::vector<Dated> ByExpiry(std::span<const FrontMonth::Candidate> candidates) {
  std::vector<Dated> dated;
  for (const FrontMonth::Candidate& candidate : candidates) {
    if (std::optional<QDate> expiry = FrontMonth::ParseExpiry(candidate.Expiry)) {
      dated.push_back({*expiry, &candidate});
    }
  }
  std::stable_sort(dated.begin(), dated.end(),
                   [](const Dated& a, const Dated& b) { return a.Expiry < b.Expiry; });
  return dated;
}

}  // namespace

std::optional<QDate> FrontMonth::ParseExpiry(std::string_view text) {
  if (text.size() != 8 && text.size() != 6) return std::nullopt;
  const int year = Digits(text.substr(0, 4));
  const int month = Digits(text.substr(4, 2));
  if (year < 1 || month < 1 || month > 12) return std::nullopt;
  // "202502" becomes 1 February, then 1 March, then 28 February 2025.
  if (text.size() == 6) return QDate(year, month, 1).addMonths(1).addDays(-1);
  // Non-digits give day -1, which the validity check rejects just as it does "20250230".
  const int day = Digits(text.substr(6, 2));
  const QDate date(year, month, day);
  if (!date.isValid()) return std::nullopt;
  return date;
}

std::optional<FrontMonth::Candidate> FrontMonth::Pick(std::span<const Candidate> candidates,
                                                      QDate today, int roll_days) {
  const std::vector<Dated> dated = ByExpiry(candidates);
  if (dated.empty()) return std::nullopt;
  // With 8 roll days, 12 June 2025 gives 20 June: a contract expiring that day is passed over,
  // whereas on 11 June it would still be taken.
  const QDate threshold = today.addDays(roll_days);
  for (const Dated& entry : dated) {
    if (entry.Expiry > threshold) return *entry.Candidate;
  }
  return *dated.back().Candidate;
}

std::string ToString(const FrontMonth::Candidate& candidate) {
  return core::RecordText("Candidate")
      .Field("ConId", candidate.ConId)
      .Field("LocalSymbol", candidate.LocalSymbol)
      .Field("Expiry", candidate.Expiry)
      .Str();
}

}  // namespace vc::ibkr
