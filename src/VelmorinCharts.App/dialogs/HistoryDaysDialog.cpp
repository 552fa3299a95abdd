/*
 * Asks for a number of days in a spin box and hands it back through a future. Both the editor's
 * correction and the final choice pass through ClampDays, so a confirmed result lies within the
 * bounds however it was typed. "Cargar" stores the result before closing, while any other way out
 * leaves it empty, and that emptiness is how AskAsync tells a cancel from a choice.
 */
#include "VelmorinCharts.App/dialogs/HistoryDaysDialog.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"

namespace vc::app {

namespace {

constexpr auto kCalendarIcon = u"M2.5,4 H13.5 V13.5 H2.5 Z M2.5,7 H13.5 M5.5,2 V5 M10.5,2 V5";
constexpr auto kDownloadIcon = u"M8,2.5 V10 M5,7 L8,10 L11,7 M3,13.5 H13";
constexpr auto kCrossIcon = u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";

// A number typed beyond the bounds (such as 0) becomes the nearest bound when the editor loses
// the focus, instead of falling back to the value it held before.
class DaysEditor : public QSpinBox {
 public:
  // Text that does not parse as a number is left as it is, and the spin box then applies its own
  // correction.
  void fixup(QString& input) const override {
    bool ok = false;
    const double typed = locale().toDouble(input.trimmed(), &ok);
    if (ok) input = textFromValue(HistoryDaysDialog::ClampDays(typed));
  }
};

}  // namespace

HistoryDaysDialog::HistoryDaysDialog(QWidget* owner, int current_days)
    : QDialog(owner), current_days_(current_days) {
  setWindowTitle(QStringLiteral("Días de histórico"));

  editor_ = new DaysEditor;
  // The range must precede setValue: under a spin box's default range of 0 to 99, a value of 365
  // would be cut to 99.
  editor_->setRange(MinDays, MaxDays);
  editor_->setSingleStep(1);
  editor_->setValue(current_days);
  editor_->setMinimumHeight(34);

  load_ = DialogKit::Action(QStringLiteral("Cargar"), QString::fromUtf16(kDownloadIcon), true, 112);
  cancel_ =
      DialogKit::Action(QStringLiteral("Cancelar"), QString::fromUtf16(kCrossIcon), false, 112);

  const QString calendar = QString::fromUtf16(kCalendarIcon);
  auto* page = DialogKit::Page(
      {DialogKit::Section(calendar, QStringLiteral("Histórico"), DialogKit::AccentBlue,
                          {DialogKit::Field(QStringLiteral("Días a cargar"), editor_)})});
  DialogKit::Frame(this, calendar, QStringLiteral("Días de histórico"),
                   QStringLiteral("Cuántos días de velas se cargan en este gráfico, de 1 a 3650."),
                   DialogKit::AccentBlue, page, nullptr, {cancel_, load_});
  DialogKit::SizeToContent(this, 520);

  connect(load_, &QPushButton::clicked, this, [this] {
    // Stored before accept(), because closing is what leads to Result() being read.
    result_ = ChosenDays();
    accept();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

int HistoryDaysDialog::ClampDays(double value) {
  // NaN passes through std::clamp unchanged, and casting it to int is undefined.
  if (std::isnan(value)) return MinDays;
  // Clamped as a double and cast afterwards, so 1e12 gives 3650 instead of overflowing int. 7.9
  // gives 7 and -3 gives 1.
  return static_cast<int>(std::clamp(std::trunc(value), double{MinDays}, double{MaxDays}));
}

int HistoryDaysDialog::ChosenDays() const {
  // The text, not value(): a number out of bounds still being typed has not reached value().
  const QString text = editor_->cleanText().trimmed();
  // The caller's number is clamped too, since the constructor keeps it as received.
  if (text.isEmpty()) return ClampDays(current_days_);
  bool ok = false;
  const double typed = editor_->locale().toDouble(text, &ok);
  // Text that is not a number falls back to the last value the editor accepted.
  return ClampDays(ok ? typed : editor_->value());
}

QFuture<std::optional<int>> HistoryDaysDialog::AskAsync(QWidget* owner, int current_days) {
  try {
    return OpenModal(
        new HistoryDaysDialog(owner, current_days),
        [](QDialog* dialog, int) { return static_cast<HistoryDaysDialog*>(dialog)->Result(); },
        std::optional<int>());
  } catch (...) {
    // A failure while building or opening the dialog reaches the caller through the future, not as
    // an exception from this call.
    return FailedFuture<std::optional<int>>(std::current_exception());
  }
}

}  // namespace vc::app
