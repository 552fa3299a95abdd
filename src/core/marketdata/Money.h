#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <string_view>

namespace vc::core {

// Money texts that hide amounts while the amount-privacy switch is on.
class Money {
 public:
  static constexpr std::string_view HiddenText = "\u2022\u2022\u2022\u2022";
  static constexpr std::string_view DollarCode = "USD";
  static constexpr std::string_view EuroCode = "EUR";

  static bool Hidden() { return hidden_.load(std::memory_order_relaxed); }
  // Written only by the amount-privacy switch.
  static void SetHidden(bool hidden) { hidden_.store(hidden, std::memory_order_relaxed); }

  static std::string Mask(std::string_view text);
  // The amount with thousands separators and the currency attached; never masked.
  static std::string WithCurrency(double amount, const std::optional<std::string>& currency,
                                  int decimals);
  static std::string Plain(double amount, const std::optional<std::string>& currency, int decimals);
  static std::string Signed(double amount, const std::optional<std::string>& currency,
                            int decimals);

 private:
  static inline std::atomic<bool> hidden_{false};
};

}  // namespace vc::core
