/*
 * Fills a window from one drawing and sends edits along a single path: a changed control leads to
 * Preview, which builds a drawing with Result and hands it to the callback. The two colours are
 * kept as text in members that the swatches and hex boxes mirror, while the width, line type, text
 * and alarm are read from their controls when needed. Results are built from the initial drawing,
 * so previews do not pile up on one another. The closed flag marks the end: once it is set,
 * neither previews nor focus changes reach the callback.
 */
#include "VelmorinCharts.App/dialogs/DrawingStyleDialog.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "core/drawings/DrawingEdits.h"
#include "core/drawings/DrawingKinds.h"

namespace vc::app {
namespace {

using core::DrawingKind;

constexpr auto kTitle = "Propiedades del dibujo";
constexpr auto kLookIcon = "M2,13.5 H14 M3,10.5 L6.5,6.5 L9,9 L13,3.5";
constexpr auto kTextIcon = "M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M8,7.2 V11 M8,4.8 V4.9";
constexpr auto kAlarmIcon = "M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M8,5 V8.5 L10.5,10";
constexpr auto kCancelIcon = "M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
constexpr auto kAcceptIcon = "M3,8.5 L6.5,12 L13,4.5";
// The alpha byte is zero here, which does no harm because QColor::fromRgb ignores it and gives an
// opaque colour.
constexpr QRgb kTextAccent = 0x8B7CF6;
constexpr int kHexWidth = 100;
constexpr int kPaletteMaxWidth = 300;
constexpr int kPaletteButtonWidth = 24;
constexpr int kPaletteButtonHeight = 22;
constexpr int kPaletteGap = 4;

QString Q(const char* text) { return QString::fromUtf8(text); }
// A string_view need not end in a null character, so its length is passed along.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

// An opaque solid brush of a colour text, or none when the text is no colour.
std::optional<QBrush> OpaqueBrush(const std::string& text) {
  QColor color = QColor::fromString(QString::fromStdString(text));
  if (!color.isValid()) return std::nullopt;
  // Qt reads "#80f2cc60" as the colour f2cc60 at about half opacity; raising alpha to 255 shows
  // the bare colour on the swatch.
  color.setAlpha(255);
  return QBrush(color, Qt::SolidPattern);
}

QPushButton* PaletteButton(std::string_view color) {
  auto* button = new QPushButton;
  button->setFixedSize(kPaletteButtonWidth, kPaletteButtonHeight);
  // Frame clears this flag only on the action buttons. Left auto-default, a focused palette button
  // would take Enter away from the accept button.
  button->setAutoDefault(false);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolTip(Q(color));
  // The disabled rule repeats the background so that a switched-off palette keeps its colours.
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; border: none; border-radius: 3px; padding: 0; }"
                     "QPushButton:disabled { background: %1; }")
          .arg(Q(color)));
  return button;
}

}  // namespace

// The colours are read from initial_ because the parameter has already been moved from; this
// relies on initial_ being declared before them. The drawing must not be null, as it is
// dereferenced here, and apply must hold a function, since calling an empty std::function throws.
DrawingStyleDialog::DrawingStyleDialog(core::DrawingPtr drawing, Apply apply, QWidget* owner)
    : QDialog(owner),
      initial_(std::move(drawing)),
      apply_(std::move(apply)),
      color_(initial_->Style.Color),
      text_color_(initial_->Style.TextColor) {
  setWindowTitle(Q(kTitle));
  const bool fibonacci =
      initial_->Kind == DrawingKind::FibRetracement || initial_->Kind == DrawingKind::FibExtension;

  line_swatch_ = new ColorSwatchButton(false);
  line_hex_ = new QLineEdit;
  QList<QWidget*> look = {DialogKit::Field(
      Q("Color"), ColorField(line_swatch_, line_hex_, line_palette_,
                             [this](const std::string& color) { SetColor(color); }))};
  if (fibonacci) {
    // Each level has its own colour: the line colour would change nothing.
    line_swatch_->setEnabled(false);
    line_hex_->setEnabled(false);
    // ColorField has filled line_palette_ by now, so this loop reaches all the line colour
    // buttons.
    for (QPushButton* button : line_palette_) button->setEnabled(false);
    look.append(KitLabel(Q("Los niveles de Fibonacci usan sus propios colores."), 0,
                         DialogKit::SecondaryText, QFont::Normal, true));
  }

  width_box_ = new OptionalNumberBox;
  width_box_->setRange(core::DrawingStyle::MinWidth, core::DrawingStyle::MaxWidth);
  width_box_->setSingleStep(0.5);
  width_box_->SetShownDecimals(1);
  width_box_->setFixedWidth(120);
  width_box_->SetValue(initial_->Style.Width);
  line_type_box_ = new QComboBox;
  line_type_box_->setFixedWidth(140);
  for (const LineType& type : LineTypes) line_type_box_->addItem(Q(type.Label));
  const auto current_type =
      std::find_if(LineTypes.begin(), LineTypes.end(),
                   [&](const LineType& type) { return type.Style == initial_->Style.LineStyle; });
  // The position in LineTypes is also the index in the box: a dashed line selects 1. A style that
  // is not in the table gives -1, which leaves the box without a selection.
  line_type_box_->setCurrentIndex(
      current_type == LineTypes.end() ? -1 : static_cast<int>(current_type - LineTypes.begin()));
  look.append(DialogKit::Columns({DialogKit::Field(Q("Grosor"), width_box_),
                                  DialogKit::Field(Q("Tipo de línea"), line_type_box_)}));

  QList<QWidget*> sections = {
      DialogKit::Section(Q(kLookIcon), Q("Aspecto"), DialogKit::AccentBlue, look)};
  section_titles_.append(Q("Aspecto"));
  // For kinds without text, the text box, swatch, hex box and palette stay null or empty, so code
  // that uses them elsewhere has to check first. The alarm box below follows the same rule.
  if (initial_->SupportsText()) {
    text_box_ = new QLineEdit;
    text_box_->setMaxLength(core::DrawingEdits::MaxTextLength);
    text_box_->setFixedWidth(420);
    text_box_->setPlaceholderText(initial_->Kind == DrawingKind::Rectangle
                                      ? Q("Se escribe dentro del rectángulo, arriba a la izquierda")
                                      : Q("Se escribe sobre el extremo derecho de la línea"));
    text_box_->setText(QString::fromStdString(initial_->Text));
    text_swatch_ = new ColorSwatchButton(false);
    text_hex_ = new QLineEdit;
    sections.append(DialogKit::Section(
        Q(kTextIcon), Q("Texto"), QColor::fromRgb(kTextAccent),
        {DialogKit::Field(Q("Texto"), text_box_),
         DialogKit::Field(Q("Color del texto"),
                          ColorField(text_swatch_, text_hex_, text_palette_,
                                     [this](const std::string& color) { SetTextColor(color); }))}));
    section_titles_.append(Q("Texto"));
  }
  if (initial_->SupportsAlarm()) {
    alarm_box_ = new QCheckBox(Q("Sonar una vez cuando el precio se acerque"));
    alarm_box_->setChecked(initial_->Alarm);
    sections.append(
        DialogKit::Section(Q(kAlarmIcon), Q("Alarma"), DialogKit::AccentAmber, {alarm_box_}));
    section_titles_.append(Q("Alarma"));
  }

  cancel_ = DialogKit::Action(Q("Cancelar"), Q(kCancelIcon), false, 112);
  accept_ = DialogKit::Action(Q("Aceptar"), Q(kAcceptIcon), true, 112);
  DialogKit::Frame(this, Q(kLookIcon), Q(kTitle), Q("Los cambios se ven en vivo en el gráfico"),
                   DialogKit::AccentBlue, DialogKit::Page(sections), nullptr, {cancel_, accept_});
  // Has to come after Frame, which clears the default flag of the action buttons. It makes Enter
  // accept the dialog.
  accept_->setDefault(true);
  DialogKit::SizeToContent(this, Width);
  ShowColor();
  ShowTextColor();

  // Wired once the first values are in, so building the window previews nothing.
  connect(width_box_, &OptionalNumberBox::ValueChanged, this, &DrawingStyleDialog::Preview);
  connect(line_type_box_, &QComboBox::currentIndexChanged, this, &DrawingStyleDialog::Preview);
  if (text_box_) connect(text_box_, &QLineEdit::textChanged, this, &DrawingStyleDialog::Preview);
  if (alarm_box_) connect(alarm_box_, &QCheckBox::toggled, this, &DrawingStyleDialog::Preview);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // The order matters: accept() emits finished, whose handler would put the initial drawing back
  // if closed_ were not set yet. The accepted drawing is also stored before that, so it is ready
  // for whoever reads it once the dialog has finished.
  connect(accept_, &QPushButton::clicked, this, [this] {
    if (closed_) return;
    closed_ = true;
    accepted_ = true;
    accepted_drawing_ = Result();
    apply_(accepted_drawing_);
    accept();
  });
  // Any other way out (close box, Escape, "Cancelar") puts the drawing back as it was, once.
  connect(this, &QDialog::finished, this, [this] {
    // After accepting, the flag is already true and nothing is undone. Otherwise the exchange sets
    // it, which also stops later previews from overwriting the restored drawing.
    if (std::exchange(closed_, true)) return;
    apply_(initial_);
  });
}

// Serves both colours: the caller passes its own widgets, the list to fill with palette buttons,
// and the setter that a choice should reach. The swatch and the palette call that setter directly,
// whereas the hex box goes through eventFilter.
QWidget* DrawingStyleDialog::ColorField(ColorSwatchButton* swatch, QLineEdit* hex,
                                        std::vector<QPushButton*>& palette,
                                        const std::function<void(const std::string&)>& pick) {
  auto* field = new QWidget;
  auto* stack = new QVBoxLayout(field);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(8);
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(10);
  row->addWidget(swatch);
  hex->setFixedWidth(kHexWidth);
  // A typed colour counts once the box loses the focus.
  hex->installEventFilter(this);
  row->addWidget(hex);
  row->addStretch(1);
  stack->addLayout(row);

  auto* grid_widget = new QWidget;
  grid_widget->setMaximumWidth(kPaletteMaxWidth);
  auto* grid = new QGridLayout(grid_widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(kPaletteGap);
  // As many buttons per row as fit in the maximum width, each with its gap.
  const int columns = kPaletteMaxWidth / (kPaletteButtonWidth + kPaletteGap);
  // With these sizes 300 / (24 + 4) gives 10 columns, so the 12 colours fill one row and put two
  // in the next; index 11 lands in row 1, column 1.
  for (size_t i = 0; i < Palette.size(); ++i) {
    QPushButton* button = PaletteButton(Palette[i]);
    // The setter and the colour text are copied into the lambda, because pick refers to a function
    // object that ends with the caller's expression.
    connect(button, &QPushButton::clicked, this,
            [pick, color = std::string(Palette[i])] { pick(color); });
    palette.push_back(button);
    grid->addWidget(button, static_cast<int>(i) / columns, static_cast<int>(i) % columns);
  }
  // This column lies just after the last button column and is empty; it takes the spare width, so
  // the buttons stay packed to the left.
  grid->setColumnStretch(columns, 1);
  stack->addWidget(grid_widget);
  connect(swatch, &ColorSwatchButton::ColorPicked, this,
          [pick](const QString& color) { pick(color.toStdString()); });
  return field;
}

// The member is set first because both later steps read it, Preview by way of Result and
// CurrentStyle.
void DrawingStyleDialog::SetColor(const std::string& color) {
  color_ = color;
  ShowColor();
  Preview();
}

void DrawingStyleDialog::SetTextColor(const std::string& color) {
  text_color_ = color;
  ShowTextColor();
  Preview();
}

// Writing the hex box starts no further round, since its textChanged signal is not connected to
// anything here.
void DrawingStyleDialog::ShowColor() {
  line_swatch_->Show(OpaqueBrush(color_));
  line_hex_->setText(QString::fromStdString(color_));
}

void DrawingStyleDialog::ShowTextColor() {
  if (!text_swatch_) return;
  text_swatch_->Show(OpaqueBrush(text_color_));
  text_hex_->setText(QString::fromStdString(text_color_));
}

core::DrawingStyle DrawingStyleDialog::CurrentStyle() const {
  const int index = line_type_box_->currentIndex();
  // Index -1 (no selection) and an index past the table both fall back to entry 0, the solid line;
  // 1 and 2 pick their own entries.
  const LineType& type = LineTypes[index <= 0 || index >= static_cast<int>(LineTypes.size())
                                       ? 0
                                       : static_cast<size_t>(index)];
  return {color_, width_box_->Value().value_or(core::DrawingStyle::DefaultWidth), type.Style,
          text_color_};
}

// Applies the controls' present values to the initial drawing and not to the last preview. Kinds
// without a text or alarm section pass an empty text and false.
core::DrawingPtr DrawingStyleDialog::Result() const {
  const std::string text = text_box_ ? text_box_->text().toStdString() : std::string();
  return core::DrawingEdits::Apply(*initial_, CurrentStyle(), text,
                                   alarm_box_ && alarm_box_->isChecked());
}

void DrawingStyleDialog::Preview() {
  if (closed_) return;
  apply_(Result());
}

bool DrawingStyleDialog::eventFilter(QObject* watched, QEvent* event) {
  // Closing the window can itself take the focus from a hex box, so the closed_ test keeps that
  // late event from previewing again.
  if (event->type() == QEvent::FocusOut && !closed_ &&
      (watched == line_hex_ || watched == text_hex_)) {
    auto* hex = static_cast<QLineEdit*>(watched);
    const std::optional<std::string> normalized =
        core::DrawingEdits::NormalizeColor(hex->text().toStdString());
    // An unusable text brings the colour back as it was.
    if (watched == line_hex_) {
      // A focus loss leads to one preview even when the text is unchanged, and the box is
      // rewritten in its normalized form.
      SetColor(normalized.value_or(color_));
    } else {
      SetTextColor(normalized.value_or(text_color_));
    }
  }
  // The event is passed on in either case, so the line edit still does its own focus-out work.
  return QDialog::eventFilter(watched, event);
}

void DrawingStyleDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Only the first showing moves the focus; a later one leaves it where the user had it. The
  // exchange comes first in the test, so the flag is set even when there is no text box.
  if (std::exchange(focused_, true) || !text_box_) return;
  text_box_->setFocus();
  // Showing a dialog hands its focus widget a tab focus, which selects a line edit's text: the
  // caret goes to the end once that has happened.
  QMetaObject::invokeMethod(
      text_box_, [box = text_box_] { box->end(false); }, Qt::QueuedConnection);
}

// An exception thrown while the dialog is built or opened is put into the returned future, so the
// caller handles failure in the same place as the result. The outcome is read from Accepted() and
// not from the dialog's result code.
QFuture<std::optional<core::DrawingPtr>> DrawingStyleDialog::EditAsync(QWidget* owner,
                                                                       core::DrawingPtr drawing,
                                                                       Apply apply) {
  try {
    return OpenModal(
        new DrawingStyleDialog(std::move(drawing), std::move(apply), owner),
        [](QDialog* dialog, int) -> std::optional<core::DrawingPtr> {
          // The cast holds because the dialog passed in is the one created just above.
          const auto* edit = static_cast<const DrawingStyleDialog*>(dialog);
          if (!edit->Accepted()) return std::nullopt;
          return edit->AcceptedDrawing();
        },
        std::optional<core::DrawingPtr>());
  } catch (...) {
    return FailedFuture<std::optional<core::DrawingPtr>>(std::current_exception());
  }
}

}  // namespace vc::app
