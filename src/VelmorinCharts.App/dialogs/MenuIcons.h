#pragma once

#include <QIcon>
#include <QString>
#include <QStringView>
#include <optional>

namespace vc::app {

// The icon beside a menu entry, chosen by the first known fragment its text contains.
class MenuIcons {
 public:
  // The path data for the entry text (check marks and outer blanks ignored), if any.
  static std::optional<QString> PathFor(QStringView text);
  // A 16 x 16 icon stroked in the menu-icon colour, or a null icon when no fragment matches.
  static QIcon For(QStringView text);
};

}  // namespace vc::app
