#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFuture>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VelmorinCharts.App/dialogs/ColorSwatchButton.h"
#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"
#include "core/drawings/Drawing.h"

namespace vc::app {

// "Propiedades del dibujo": edits the colour, width, line type, text, text colour and alarm of
// one drawing. Every change is handed at once to the caller's apply callback as a new version of
// the drawing, so the chart shows it live; when the window closes without "Aceptar" the callback
// gets the drawing as it was, once. The dialog never touches the chart or the drawings file:
// after it has closed the caller commits the result when Accepted() is set. Used once. UI thread.
class DrawingStyleDialog : public QDialog {
  Q_OBJECT

 public:
  using Apply = std::function<void(const core::DrawingPtr&)>;

  static constexpr int Width = 600;
  // The colours both colour fields offer, in this order.
  static constexpr std::array<std::string_view, 12> Palette = {
      "#f2cc60", "#1f6feb", "#3fb950", "#f85149", "#a371f7", "#ff7b72",
      "#79c0ff", "#ffa657", "#ffffff", "#8b949e", "#d29922", "#56d364"};
  struct LineType {
    const char* Label;
    core::DrawingLineStyle Style;
  };
  static constexpr std::array<LineType, 3> LineTypes = {{
      {"Sólida", core::DrawingLineStyle::Solid},
      {"Discontinua", core::DrawingLineStyle::Dashed},
      {"Punteada", core::DrawingLineStyle::Dotted},
  }};

  // Builds the window for the drawing and wires it; the caller opens it.
  DrawingStyleDialog(core::DrawingPtr drawing, Apply apply, QWidget* owner = nullptr);

  // Opens the dialog window-modal over the owner; the future completes with the edited drawing
  // when it was accepted, and with none otherwise.
  static QFuture<std::optional<core::DrawingPtr>> EditAsync(QWidget* owner,
                                                            core::DrawingPtr drawing, Apply apply);

  bool Accepted() const { return accepted_; }
  // The drawing "Aceptar" applied; null until then.
  const core::DrawingPtr& AcceptedDrawing() const { return accepted_drawing_; }
  // The drawing with the dialog's current values (DrawingEdits::Apply).
  core::DrawingPtr Result() const;
  // (colour, width, line type, text colour); an empty width box gives the default width.
  core::DrawingStyle CurrentStyle() const;

  ColorSwatchButton* LineSwatch() const { return line_swatch_; }
  ColorSwatchButton* TextSwatch() const { return text_swatch_; }
  QLineEdit* LineHexBox() const { return line_hex_; }
  QLineEdit* TextHexBox() const { return text_hex_; }
  const std::vector<QPushButton*>& LinePalette() const { return line_palette_; }
  const std::vector<QPushButton*>& TextPalette() const { return text_palette_; }
  OptionalNumberBox* WidthBox() const { return width_box_; }
  QComboBox* LineTypeBox() const { return line_type_box_; }
  QLineEdit* TextBox() const { return text_box_; }
  QCheckBox* AlarmBox() const { return alarm_box_; }
  QPushButton* AcceptButton() const { return accept_; }
  QPushButton* CancelButton() const { return cancel_; }
  // The sections shown, by title: "Aspecto", "Texto", "Alarma".
  QStringList SectionTitles() const { return section_titles_; }

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The colour field: the swatch and the hex box side by side, the palette below.
  QWidget* ColorField(ColorSwatchButton* swatch, QLineEdit* hex, std::vector<QPushButton*>& palette,
                      const std::function<void(const std::string&)>& pick);
  void SetColor(const std::string& color);
  void SetTextColor(const std::string& color);
  void ShowColor();
  void ShowTextColor();
  void Preview();

  const core::DrawingPtr initial_;
  const Apply apply_;
  std::string color_;
  std::string text_color_;
  bool accepted_ = false;
  core::DrawingPtr accepted_drawing_;
  bool closed_ = false;
  bool focused_ = false;

  ColorSwatchButton* line_swatch_ = nullptr;
  ColorSwatchButton* text_swatch_ = nullptr;
  QLineEdit* line_hex_ = nullptr;
  QLineEdit* text_hex_ = nullptr;
  std::vector<QPushButton*> line_palette_;
  std::vector<QPushButton*> text_palette_;
  OptionalNumberBox* width_box_ = nullptr;
  QComboBox* line_type_box_ = nullptr;
  QLineEdit* text_box_ = nullptr;
  QCheckBox* alarm_box_ = nullptr;
  QPushButton* accept_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QStringList section_titles_;
};

}  // namespace vc::app
