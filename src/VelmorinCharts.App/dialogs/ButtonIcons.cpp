#include "VelmorinCharts.App/dialogs/ButtonIcons.h"

#include <QIcon>
#include <QPointer>
#include <QVariant>

#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/dialogs/PathIconEngine.h"

namespace vc::app {

namespace {

// A dynamic property dies with its button, which is all the registration needs.
constexpr char kIconProperty[] = "vcButtonIcon";
// The style leaves 4 pixels after an icon; a transparent strip of 4 more makes the gap 8.
constexpr int kExtraGap = 4;

}  // namespace

void ButtonIcons::Content(QAbstractButton* button, const QString& text, const QString& icon,
                          std::optional<QColor> colour) {
  auto* engine = new PathIconEngine(ParsePathData(icon), std::move(colour),
                                    QPointer<QWidget>(button), 1.6, kExtraGap);
  button->setIcon(QIcon(engine));
  button->setIconSize(QSize(16 + kExtraGap, 16));
  button->setText(text);
}

void ButtonIcons::SetText(QAbstractButton* button, const QString& text,
                          const std::optional<QString>& icon) {
  if (icon) Register(button, *icon);
  if (const auto registered = IconOf(button)) {
    Content(button, text, *registered);
  } else {
    button->setIcon(QIcon());
    button->setText(text);
  }
}

std::optional<QString> ButtonIcons::IconOf(const QAbstractButton* button) {
  const QVariant value = button->property(kIconProperty);
  if (!value.isValid()) return std::nullopt;
  return value.toString();
}

void ButtonIcons::Register(QAbstractButton* button, const QString& icon) {
  button->setProperty(kIconProperty, icon);
}

}  // namespace vc::app
