#pragma once

#include <QApplication>
#include <QIcon>
#include <QString>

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
};

}  // namespace vc::app
