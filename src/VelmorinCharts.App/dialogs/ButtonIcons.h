#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QString>
#include <optional>

namespace vc::app {

// Icon-plus-text content for buttons. The icon registered for a button stays with it when its
// text changes through SetText, and the registration ends with the button.
class ButtonIcons {
 public:
  // Puts the text and the icon side by side on the button. With a colour the icon keeps it;
  // without one the icon is drawn in the button's current text colour, whatever state it is in.
  static void Content(QAbstractButton* button, const QString& text, const QString& icon,
                      std::optional<QColor> colour = std::nullopt);
  // Sets the text, registering the icon when one is given and keeping a registered one.
  static void SetText(QAbstractButton* button, const QString& text,
                      const std::optional<QString>& icon = std::nullopt);
  // Registers the icon and shows it in front of the button's current text.
  template <class Button>
  static Button* WithIcon(Button* button, const QString& icon) {
    Register(button, icon);
    Content(button, button->text(), icon);
    return button;
  }
  // The icon registered for the button, if any.
  static std::optional<QString> IconOf(const QAbstractButton* button);

 private:
  static void Register(QAbstractButton* button, const QString& icon);
};

}  // namespace vc::app
