#include "core/trading/Order.h"

#include "core/util/LocaleNumber.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

std::string Order::Description() const {
  std::string text(ToString(Side));
  if (Kind == OrderKind::Market) {
    text += " market " + std::to_string(Quantity);
  } else {
    text += Kind == OrderKind::Limit ? " limit " : " stop ";
    text += std::to_string(Quantity) + " @ " + LocaleNumber::General(Price);
  }
  if (External) text += " \u00b7 externa";
  return text;
}

const OrderList& EmptyOrderList() {
  static const OrderList empty = std::make_shared<const std::vector<Order>>();
  return empty;
}

bool Fill::operator==(const Fill& other) const {
  return Order.OrderId == other.Order.OrderId && SameDouble(Price, other.Price);
}

std::string ToString(const Fill& fill) {
  return RecordText("Fill")
      .Field("Order", fill.Order.Description())
      .Field("Price", fill.Price)
      .Str();
}

}  // namespace vc::core
