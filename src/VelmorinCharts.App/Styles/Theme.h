#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>
#include <optional>

namespace vc::app {

// The program's one dark look: default font, palette, style sheet and window icon.
class Theme {
 public:
  static constexpr auto StyleSheetPath = ":/Styles/Dark.qss";
  static constexpr auto IconPath = ":/Assets/VelmorinCharts.svg";

  // Applies the look to the application; call once after the QApplication exists.
  static void Apply(QApplication& application);
  // The style sheet text (empty when the resource is missing).
  static QString StyleSheet();
  static QIcon AppIcon();
  // The icon at the path, drawn once to check it; a failure is logged and gives none.
  static std::optional<QIcon> LoadIcon(const QString& path);
};

}  // namespace vc::app
