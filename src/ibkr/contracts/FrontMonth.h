#pragma once

#include <QDate>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vc::ibkr {

// The choice of a futures contract by expiry: a contract expiring within the roll margin is
// passed over for the next.
class FrontMonth {
 public:
  // One listed futures contract.
  struct Candidate {
    int ConId = 0;
    std::string LocalSymbol;  // empty when missing
    std::string Expiry;       // LastTradeDateOrContractMonth as received, empty when missing

    bool operator==(const Candidate&) const = default;
  };

  static constexpr int RollDays = 8;

  // "yyyyMMdd" gives that day, "yyyyMM" the last day of that month; anything else none.
  // Culture-free.
  static std::optional<QDate> ParseExpiry(std::string_view text);

  // Of the candidates with a readable expiry, ordered by it (ties keep their order): the first
  // expiring strictly after today plus the roll days, else the latest; none without any.
  static std::optional<Candidate> Pick(std::span<const Candidate> candidates, QDate today,
                                       int roll_days);
};

// "Candidate { ConId = 1, LocalSymbol = ESM5, Expiry = 20250620 }"
std::string ToString(const FrontMonth::Candidate& candidate);

}  // namespace vc::ibkr
