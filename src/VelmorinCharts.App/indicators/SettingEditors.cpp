/*
 * Turns the description of one setting into a row of widgets plus two closures that carry its
 * value out of the control and into it. SettingEditor::Build picks a builder by the property's
 * kind; the builder makes the control, ties its change signal to `changed` and returns Read and
 * Write. Both closures hold raw widget pointers, so they may be called only while the row lives.
 * The rows are made without a parent, and the receiver has to place or delete them.
 */
#include "VelmorinCharts.App/indicators/SettingEditors.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <stdexcept>
#include <string>
#include <variant>

#include "VelmorinCharts.App/dialogs/ColorSwatchButton.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/indicators/SettingNumberBox.h"
#include "core/util/Rounding.h"

namespace vc::app {
namespace {

using core::MemberKind;
using core::MemberValue;
using core::SettingAttribute;

constexpr int kChoiceWidth = 200;
constexpr int kNumberWidth = 140;
constexpr int kTextWidth = 160;

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The label on the left, the editor on the right.
QWidget* LabelledRow(const SettingAttribute& info, QWidget* editor) {
  auto* row = new QWidget;
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  QLabel* label = KitLabel(Q(info.Label), 0, DialogKit::PrimaryText, QFont::Normal, true);
  grid->addWidget(label, 0, 0, Qt::AlignVCenter);
  grid->addWidget(editor, 0, 1, Qt::AlignVCenter);
  // Only the label's column stretches, so spare width goes to the label and the fixed-width
  // editors stay at the right edge.
  grid->setColumnStretch(0, 1);
  return row;
}

// Widens whichever number the value holds; a value of another type counts as 0. A float goes
// through FloatToDecimalDouble because a plain widening would turn 0.1f into 0.10000000149011612.
double NumberOf(const MemberValue& value) {
  if (const auto* i = std::get_if<int32_t>(&value)) return *i;
  if (const auto* d = std::get_if<double>(&value)) return *d;
  if (const auto* f = std::get_if<float>(&value)) return core::FloatToDecimalDouble(*f);
  return 0;
}

// A missing text and a value of another type both give an empty string, so callers need not tell
// them apart.
QString TextOf(const MemberValue& value) {
  const auto* text = std::get_if<std::optional<std::string>>(&value);
  return text && *text ? QString::fromStdString(**text) : QString();
}

// The brush a colour text shows on the swatch: white for a text that is no colour.
QBrush SwatchOf(const QString& text) {
  try {
    return DialogKit::Brush(text);
  } catch (const std::invalid_argument&) {
    return QBrush(Qt::white);
  }
}

// The check box carries its own caption, so it serves as both Row and Editor. `toggled` also fires
// when Write changes the state, and stays silent when the state is already the one written.
SettingEditor CheckBox(const SettingAttribute& info, const std::function<void()>& changed) {
  auto* box = new QCheckBox(Q(info.Label));
  QObject::connect(box, &QCheckBox::toggled, box, [changed] { changed(); });
  return {box, box, [box] { return MemberValue(box->isChecked()); },
          [box](const MemberValue& value) {
            const auto* flag = std::get_if<bool>(&value);
            box->setChecked(flag && *flag);
          }};
}

SettingEditor Choices(const SettingAttribute& info, const std::function<void()>& changed) {
  auto* box = new QComboBox;
  box->setFixedWidth(kChoiceWidth);
  for (size_t i = 0; i < info.Choices.size(); ++i) box->addItem(Q(info.ChoiceLabel(i)));
  // Connected after the items are added: adding the first one selects it, which would otherwise
  // run `changed` during the build.
  QObject::connect(box, &QComboBox::currentIndexChanged, box, [changed] { changed(); });
  // The closures keep their own list object instead of referring to `info` after the build.
  const core::ChoiceList choices = info.Choices;
  return {LabelledRow(info, box), box,
          [box, choices] {
            const int index = box->currentIndex();
            // currentIndex is -1 when nothing is selected, and the first choice stands in for it.
            // The list must not be empty, which Build ensures by sending a text without choices to
            // Text.
            const size_t chosen = index < 0 ? 0 : static_cast<size_t>(index);
            return MemberValue(std::optional<std::string>(std::string(choices[chosen])));
          },
          [box, choices](const MemberValue& value) {
            const QString text = TextOf(value);
            // Items show captions, but the stored text is matched against the choices themselves,
            // position by position. With choices "a" and "b", "b" selects 1 and an unknown "x"
            // selects 0; among equal choices the last one wins.
            int index = 0;
            for (size_t i = 0; i < choices.size(); ++i) {
              if (Q(choices[i]) == text) index = static_cast<int>(i);
            }
            box->setCurrentIndex(index);
          }};
}

SettingEditor Number(const core::SettingField& field, const std::function<void()>& changed) {
  const MemberKind kind = field.Property.Kind();
  auto* box = new SettingNumberBox(kind == MemberKind::Int32 ? SettingNumberBox::Format::Integer
                                                             : SettingNumberBox::Format::Decimal,
                                   field.Info.Minimum, field.Info.Maximum, field.Info.Step);
  box->setFixedWidth(kNumberWidth);
  QObject::connect(box, &SettingNumberBox::valueChanged, box, [changed] { changed(); });
  return {LabelledRow(field.Info, box), box,
          [box, kind] {
            const double number = box->Number();
            // The number goes back in the property's own type, so Read yields the same alternative
            // that the setting holds.
            if (kind == MemberKind::Int32) return MemberValue(core::SaturatingToInt32(number));
            if (kind == MemberKind::Float) return MemberValue(static_cast<float>(number));
            return MemberValue(number);
          },
          [box](const MemberValue& value) { box->SetNumber(NumberOf(value)); }};
}

SettingEditor Text(const SettingAttribute& info, const std::function<void()>& changed) {
  auto* text = new QLineEdit;
  text->setFixedWidth(kTextWidth);
  if (info.Kind == SettingAttribute::kTimeKind) text->setPlaceholderText(QStringLiteral("HH:mm"));
  QObject::connect(text, &QLineEdit::textChanged, text, [changed] { changed(); });
  QWidget* editor = text;
  if (info.Kind == SettingAttribute::kColorKind) {
    auto* swatch = new ColorSwatchButton(true);
    // textChanged has not fired yet, so the swatch gets its first colour here; from then on it
    // follows the text.
    swatch->Show(SwatchOf(QString()));
    QObject::connect(text, &QLineEdit::textChanged, swatch,
                     [swatch](const QString& colour) { swatch->Show(SwatchOf(colour)); });
    // Colour settings are "#" with alpha, red, green and blue.
    QObject::connect(swatch, &ColorSwatchButton::ColorPicked, text, [text](const QString& colour) {
      // The text box is the one place that holds the colour. A pick only rewrites its text, and
      // the resulting textChanged runs `changed` and repaints the swatch. Opaque red becomes
      // "#ffff0000".
      text->setText(QColor::fromString(colour).name(QColor::HexArgb));
    });
    editor = new QWidget;
    auto* strip = new QHBoxLayout(editor);
    strip->setContentsMargins(0, 0, 0, 0);
    strip->setSpacing(8);
    strip->addWidget(swatch);
    strip->addWidget(text);
  }
  // Read returns a present text even when the box is empty, so a missing text that was written
  // comes back as an empty one.
  return {LabelledRow(info, editor), text,
          [text] { return MemberValue(std::optional<std::string>(text->text().toStdString())); },
          [text](const MemberValue& value) { text->setText(TextOf(value)); }};
}

}  // namespace

SettingEditor SettingEditor::Build(const core::SettingField& field,
                                   const std::function<void()>& changed) {
  const SettingAttribute& info = field.Info;
  switch (field.Property.Kind()) {
    case MemberKind::Bool:
      return CheckBox(info, changed);
    case MemberKind::Int32:
    case MemberKind::Double:
    case MemberKind::Float:
      return Number(field, changed);
    case MemberKind::Text:
      // Choices are tested first, so a text setting that has them gets the drop-down even if its
      // description also marks it as a colour or a time.
      return info.Choices.empty() ? Text(info, changed) : Choices(info, changed);
    case MemberKind::Other:
      break;
  }
  throw std::invalid_argument("Ajuste sin editor: " + std::string(field.Property.Name()));
}

}  // namespace vc::app
