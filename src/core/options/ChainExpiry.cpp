/*
 * Builds the list of expirations an option chain offers. Families are narrowed to one exchange,
 * each is expanded into its upcoming dates, and the combined list is sorted so that the
 * underlying's own class leads on a shared date.
 */
#include "core/options/ChainExpiry.h"

#include <algorithm>
#include <chrono>

#include "core/util/RecordText.h"
#include "core/util/Utf8.h"

namespace vc::core {
namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return ToUpperInvariant(a) == ToUpperInvariant(b);
}

}  // namespace

std::string ChainExpiry::Label() const {
  return ShowFamily ? Choice.Label() + " \u00B7 " + Family.TradingClass : Choice.Label();
}

std::string ToString(const ChainExpiry& expiry) {
  return RecordText("ChainExpiry")
      .Raw("Choice", ToString(expiry.Choice))
      .Raw("Family", ToString(expiry.Family))
      .Field("ShowFamily", expiry.ShowFamily)
      .Str();
}

std::vector<ChainExpiry> ChainExpiries::Of(const Instrument& underlying,
                                           std::span<const OptionFamily> families,
                                           CalendarDate today) {
  const std::string preferred = underlying.IsStock() ? "SMART" : underlying.Exchange;
  std::vector<const OptionFamily*> candidates;
  for (const OptionFamily& family : families) {
    if (SameIgnoringCase(family.Exchange, preferred)) candidates.push_back(&family);
  }
  // No family trades on the preferred exchange, so all of them are offered rather than an empty
  // list.
  if (candidates.empty()) {
    for (const OptionFamily& family : families) candidates.push_back(&family);
  }
  std::vector<ChainExpiry> expiries;
  for (const OptionFamily* family : candidates) {
    for (ExpiryChoice& choice : OptionExpiries::Upcoming(family->Expirations, today)) {
      // The flag counts candidate families, not those that yielded a date, so a second family
      // without upcoming expirations still makes the labels show the class.
      expiries.push_back({std::move(choice), *family, candidates.size() > 1});
    }
  }
  const auto own_class_first = [&underlying](const ChainExpiry& expiry) {
    return SameIgnoringCase(expiry.Family.TradingClass, underlying.Symbol) ? 0 : 1;
  };
  // For symbol XYZ with classes ABC and XYZ on one date, XYZ ranks 0 and comes before ABC. Entries
  // equal in all three keys keep their family order.
  std::ranges::stable_sort(expiries, [&](const ChainExpiry& a, const ChainExpiry& b) {
    const auto day_a = std::chrono::sys_days(a.Choice.Date);
    const auto day_b = std::chrono::sys_days(b.Choice.Date);
    if (day_a != day_b) return day_a < day_b;
    if (own_class_first(a) != own_class_first(b)) return own_class_first(a) < own_class_first(b);
    return a.Family.TradingClass < b.Family.TradingClass;
  });
  return expiries;
}

}  // namespace vc::core
