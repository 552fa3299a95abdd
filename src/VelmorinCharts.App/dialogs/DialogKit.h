#pragma once

#include <QAbstractButton>
#include <QBrush>
#include <QColor>
#include <QList>
#include <QPushButton>
#include <QString>
#include <QStringView>
#include <QWidget>
#include <optional>

#include "VelmorinCharts.App/dialogs/ToggleSwitch.h"

namespace vc::app {

// The building blocks that give every dialog and tool window the one dark look: a hero header
// with an accent colour, section cards, fields, toggle rows, a scrolling body and a footer of
// action buttons. Every call builds new widgets; sizes are device-independent pixels. Icons are
// SVG path data in a 16 x 16 box, stroked with round caps and joins. UI thread only.
class DialogKit {
 public:
  // Palette.
  static inline const QColor WindowBackground{QRgb{0x14171c}};  // also the base accents mix into
  static inline const QColor FooterBackground{QRgb{0x10131a}};
  static inline const QColor Separator{QRgb{0x2c3440}};  // every 1-pixel line and card border
  static inline const QColor SectionBackground{QRgb{0x1b2027}};
  static inline const QColor ToggleBackground{QRgb{0x222933}};
  static inline const QColor PrimaryText{QRgb{0xe8ecf1}};
  static inline const QColor SecondaryText{QRgb{0x93a0b1}};
  static inline const QColor PrimaryAction{QRgb{0x2f81f7}};
  static inline const QColor DangerAction{QRgb{0xa8433b}};
  static inline const QColor MenuIconStroke{QRgb{0xc9d1d9}};

  // Accents callers give a hero, a section or a toggle row.
  static inline const QColor AccentTeal{QRgb{0x22b8a6}};
  static inline const QColor AccentViolet{QRgb{0x8b7cf6}};
  static inline const QColor AccentBlue{QRgb{0x2f81f7}};
  static inline const QColor AccentAmber{QRgb{0xe3a008}};
  static inline const QColor AccentGreen{QRgb{0x3fb950}};
  static inline const QColor AccentRed{QRgb{0xf0524f}};

  // A colour text: "#" with six (RGB) or eight (ARGB) hexadecimal digits, or a colour name.
  // Throws std::invalid_argument for anything else.
  static QColor Color(QStringView text);
  // A solid brush of that colour.
  static QBrush Brush(QStringView text);
  // Each of red, green and blue is b + (a - b) * t truncated toward zero; always opaque.
  static QColor Mix(const QColor& a, const QColor& b, double t);
  // Fills the widget's background with the colour.
  static void FillBackground(QWidget* widget, const QColor& color);

  // The icon stroked in a 16 x 16 box; any other size scales the box (and the stroke) uniformly.
  static QWidget* Icon(const QString& path_data, const QBrush& stroke, double size,
                       double stroke_width);

  // The tallest a dialog may be: 95 % of the primary screen's working height less 40, and never
  // below 900; 900 without a screen.
  static int MaxDialogHeight();
  // The same rule for a working-area height in physical pixels and the screen's scaling factor.
  static double MaxDialogHeightFor(std::optional<double> working_height_pixels, double scaling);

  // Dresses the window: hero on top, footer with the actions (right) and the optional footer
  // control (left) at the bottom, and the body scrolling between them. Marks no button default.
  static void Frame(QWidget* window, const QString& icon, const QString& title,
                    const QString& subtitle, const QColor& accent, QWidget* body, QWidget* footer,
                    const QList<QAbstractButton*>& actions);
  // Fixes a framed window's width and sizes its height to the content, up to its maximum.
  static void SizeToContent(QWidget* window, int width);

  // The hero header above any content, for tool windows that are not modal dialogs.
  static QWidget* WithHero(QWidget* content, const QString& icon, const QString& title,
                           const QString& subtitle, const QColor& accent);
  static QWidget* Hero(const QString& icon, const QString& title, const QString& subtitle,
                       const QColor& accent);
  // A tool window's body: its bar on top of its content, which scrolls vertically only.
  static QWidget* BarOverScrolling(QWidget* bar, QWidget* content);
  static QWidget* Section(const QString& icon, const QString& title, const QColor& accent,
                          const QList<QWidget*>& controls);
  // A vertical stack; callers may add further widgets to its layout afterwards.
  static QWidget* Page(const QList<QWidget*>& controls);
  static QWidget* Field(const QString& label, QWidget* editor);
  // Two equal columns filled row by row.
  static QWidget* Columns(const QList<QWidget*>& controls);
  struct Cell {
    int Row = 0;
    int Column = 0;
    bool operator==(const Cell&) const = default;
  };
  static Cell ColumnsCell(int index) { return {index / 2, index % 2}; }
  static int ColumnsRows(int count) { return (count + 1) / 2; }

  static ToggleSwitch* Switch();
  // A row that flips the toggle when clicked anywhere outside the toggle itself.
  static QWidget* Toggle(const QString& icon, const QString& title, const QString& hint,
                         QAbstractButton* toggle, const QColor& accent);
  static QPushButton* Action(const QString& text, const QString& icon, bool primary, int min_width);
};

}  // namespace vc::app
