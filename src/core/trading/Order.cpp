#include "core/trading/Order.h"

#include <QLocale>
#include <QString>

#include "core/util/NumberFormat.h"
#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {
namespace {

// The general ("g") text of a number with the current locale's decimal point and minus sign.
std::string CurrentLocaleGeneral(double value) {
  const QLocale locale;
  QString text = QString::fromStdString(NumberFormat::General(value));
  text.replace(QLatin1Char('.'), locale.decimalPoint());
  if (text.startsWith(QLatin1Char('-'))) text.replace(0, 1, locale.negativeSign());
  return text.toStdString();
}

}  // namespace

std::string Order::Description() const {
  std::string text(ToString(Side));
  if (Kind == OrderKind::Market) {
    text += " market " + std::to_string(Quantity);
  } else {
    text += Kind == OrderKind::Limit ? " limit " : " stop ";
    text += std::to_string(Quantity) + " @ " + CurrentLocaleGeneral(Price);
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
