/*
 * Builds a read-only explanation of one calendar event from the texts and colour that the core
 * classes supply. The constructor collects the lines first, stacks them into a single section, and
 * then frames the page with a title, a subtitle and a close button. The event is read only during
 * construction, so the dialog keeps no reference to it.
 */
#include "VelmorinCharts.App/dialogs/MacroEventDialog.h"

#include <QLocale>
#include <QTimeZone>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/market/MacroCalendar.h"
#include "core/market/MacroImpact.h"

namespace vc::app {
namespace {

constexpr auto kCalendarIcon = u"M2.5,4 H13.5 V13.5 H2.5 Z M2.5,7 H13.5 M5.5,2 V5 M10.5,2 V5";

QString Utf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// The accent comes from the event's impact and colours both the section and the frame.
MacroEventDialog::MacroEventDialog(QWidget* owner, const core::MacroEvent& event)
    : QDialog(owner), accent_(DialogKit::Color(Utf8(core::MacroImpact::ColorOf(event.Impact)))) {
  const QString title = QString::fromStdString(event.Title);
  setWindowTitle(title);

  const core::MacroExplanation explanation = core::MacroCalendar::Explain(event);
  lines_.append(KitLabel(QStringLiteral("Previsión / anterior: ") +
                             QString::fromStdString(core::MacroCalendar::ForecastText(event)),
                         14, DialogKit::PrimaryText, QFont::Normal, true));
  lines_.append(KitLabel(QString::fromStdString(explanation.Text), 14, DialogKit::PrimaryText,
                         QFont::Normal, true));
  // Sign is consulted only for directional events; for the others the section ends after the
  // explanation, so Lines() holds two labels instead of three.
  if (explanation.IsDirectional) {
    lines_.append(KitLabel(
        explanation.Sign > 0
            ? QStringLiteral("Una cifra mayor que la anterior se interpreta como alcista.")
            : QStringLiteral("Una cifra mayor que la anterior se interpreta como bajista."),
        13, DialogKit::SecondaryText, QFont::Normal, true));
  }
  auto* stack = new QWidget;
  auto* layout = new QVBoxLayout(stack);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  // Adding the labels to the layout gives them stack as parent, which then owns them; lines_ only
  // points to them.
  for (QLabel* line : lines_) layout->addWidget(line);

  close_ = DialogKit::Action(QStringLiteral("Cerrar"), QString::fromUtf16(ConfirmDialog::CrossIcon),
                             true, 112);

  auto* page = DialogKit::Page(
      {DialogKit::Section(QString::fromUtf16(ConfirmDialog::InfoIcon),
                          QStringLiteral("Qué es y cómo afecta"), accent_, {stack})});
  DialogKit::Frame(this, QString::fromUtf16(kCalendarIcon), title, SubtitleOf(event), accent_, page,
                   nullptr, {close_});
  DialogKit::SizeToContent(this, Width);
  // The kit marks no button default; Enter is meant to close this one.
  close_->setDefault(true);

  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
}

// Returns at once, without waiting for the user. The dialog is deleted after it closes, so a
// caller that keeps the pointer for longer should hold it in a QPointer.
MacroEventDialog* MacroEventDialog::Open(QWidget* owner, const core::MacroEvent& event) {
  auto* dialog = new MacroEventDialog(owner, event);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  return dialog;
}

QString MacroEventDialog::SubtitleOf(const core::MacroEvent& event) {
  // The event's time is converted to the system's time zone when the dialog is built; a later
  // change of zone does not alter the text.
  const QDateTime time = core::MacroCalendar::LocalTime(event.Time, QTimeZone::systemTimeZone());
  // Day and month names follow the default QLocale, while the word before the impact is fixed
  // Spanish text and the impact appears exactly as the event stores it.
  return QString::fromStdString(event.Currency) + QStringLiteral(" · ") +
         QLocale().toString(time, u"dddd d MMM, HH:mm") + QStringLiteral(" · impacto ") +
         QString::fromStdString(event.Impact);
}

}  // namespace vc::app
