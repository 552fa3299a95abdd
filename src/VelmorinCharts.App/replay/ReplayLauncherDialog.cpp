/*
 * Collects and checks what a replay needs: a tick folder, an instrument found in it, a range of
 * days and two Madrid hours. The folder drives the rest: ReloadInstruments lists its contents into
 * listing_, the combo box offers the known instruments, and the selected one sets the calendar's
 * limits and default day. Confirm turns the fields into result_, which the launcher reads after
 * the dialog closes. ExportAsync can fill the folder from the recorded ticks first; its progress
 * arrives from another thread, and its end reloads the listing.
 */
#include "VelmorinCharts.App/replay/ReplayLauncherDialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <string>
#include <utility>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/marketdata/Instrument.h"
#include "core/trading/SessionFutures.h"
#include "core/util/ContinueOn.h"
#include "core/util/ExceptionText.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"
#include "storage/TickExporter.h"

namespace vc::app {

namespace {

constexpr auto kPlayIcon = u"M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M6.5,5.5 L10.5,8 L6.5,10.5 Z";
constexpr auto kFolderIcon = u"M2,4 H6.5 L8,5.5 H14 V13 H2 Z";
constexpr auto kExportIcon = u"M8,2.5 V10 M5,7 L8,10 L11,7 M3,13.5 H13";
constexpr auto kCalendarIcon = u"M2.5,4 H13.5 V13.5 H2.5 Z M2.5,7 H13.5 M5.5,2 V5 M10.5,2 V5";
constexpr auto kClockIcon = u"M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M8,5 V8.5 L10.5,10";
constexpr auto kCrossIcon = u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
constexpr auto kOpenIcon = u"M5,3 L12.5,8 L5,13 Z";
constexpr QRgb kStatusColour = 0x93a0b1;
constexpr QRgb kErrorColour = 0xf85149;
constexpr int kMessageMaxWidth = 460;
constexpr int kCalendarLookBackDays = 14;

const QColor kAccent{QRgb{0x2f81f7}};

QDate ToQDate(core::CalendarDate day) {
  return QDate(static_cast<int>(day.year()), static_cast<int>(static_cast<unsigned>(day.month())),
               static_cast<int>(static_cast<unsigned>(day.day())));
}

QString DayText(core::CalendarDate day) {
  return ToQDate(day).toString(QStringLiteral("dd/MM/yyyy"));
}

// Hiding the label explicitly keeps it hidden when the dialog is shown, until ShowError or
// ShowStatus gives it a text.
QLabel* MessageLine(QRgb colour) {
  auto* label = new CappedLabel;
  label->setWordWrap(true);
  label->setMaximumWidth(kMessageMaxWidth);
  SetTextColour(label, QColor(colour));
  label->hide();
  return label;
}

QString ExportSummary(const storage::TickExporter::Result& result, const std::string& folder) {
  // Both counts at zero mean there was nothing to export. With 0 new and 3 kept days the normal
  // summary is used, so the user learns that the files were already there.
  if (result.Days == 0 && result.KeptExisting == 0) {
    return QStringLiteral(
        "La app todavía no ha grabado ticks: se graban mientras está abierta y conectada al "
        "broker.");
  }
  // The folder is filled in last, so a "%1" inside its path is not taken for a placeholder.
  QString text = QStringLiteral("Exportados %1 días (%2 trades) a %3.")
                     .arg(result.Days)
                     .arg(QString::fromStdString(
                         core::LocaleNumber::Localize(core::NumberFormat::Grouped(result.Trades))))
                     .arg(QString::fromStdString(folder));
  if (result.KeptExisting > 0) {
    text += QStringLiteral(" %1 días ya existentes se han respetado.").arg(result.KeptExisting);
  }
  return text;
}

}  // namespace

ReplayLauncherDialog::ReplayLauncherDialog(QWidget* owner,
                                           std::shared_ptr<const storage::TickStore> ticks)
    : QDialog(owner), ticks_(std::move(ticks)) {
  setWindowTitle(QStringLiteral("Replay en el gráfico"));
  calendar_ = new DateRangeCalendar;
  error_ = MessageLine(kErrorColour);
  cancel_ =
      DialogKit::Action(QStringLiteral("Cancelar"), QString::fromUtf16(kCrossIcon), false, 112);
  open_ =
      DialogKit::Action(QStringLiteral("Abrir replay"), QString::fromUtf16(kOpenIcon), true, 140);

  // The section builders create the input widgets, so they have to run before the connections and
  // the first reload below, which use those pointers.
  QWidget* data = BuildDataSection();
  QWidget* period = DialogKit::Section(QString::fromUtf16(kCalendarIcon), QStringLiteral("Periodo"),
                                       kAccent, {calendar_});
  auto* page = DialogKit::Page({data, period, BuildHoursSection()});
  page->layout()->addWidget(error_);
  DialogKit::Frame(this, QString::fromUtf16(kPlayIcon), QStringLiteral("Replay en el gráfico"),
                   QStringLiteral("Reproduce la cinta de ticks entre dos momentos como si fuera "
                                  "mercado en vivo. Los días anteriores al inicio se cargan de "
                                  "golpe para que los indicadores tengan histórico."),
                   kAccent, page, nullptr, {cancel_, open_});

  // editingFinished comes on Enter or on leaving the field, so the disk is not scanned for each
  // typed letter.
  connect(folder_, &QLineEdit::editingFinished, this, &ReplayLauncherDialog::ReloadInstruments);
  connect(instrument_, &QComboBox::currentIndexChanged, this,
          &ReplayLauncherDialog::OnInstrumentChanged);
  connect(export_, &QPushButton::clicked, this, [this] { ExportAsync(); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(open_, &QPushButton::clicked, this, &ReplayLauncherDialog::Confirm);
  // Setting the folder text in code sends no editingFinished, so the first listing is asked for
  // here.
  ReloadInstruments();
  DialogKit::SizeToContent(this, Width);
  setSizeGripEnabled(false);
}

QWidget* ReplayLauncherDialog::BuildDataSection() {
  // Starts from the stored folder, which Confirm updates when a choice is accepted.
  folder_ = new QLineEdit(QString::fromStdString(core::ReplayTickFolder::LoadFolder()));
  folder_->setMinimumWidth(380);
  export_ = DialogKit::Action(QStringLiteral("Exportar ticks grabados"),
                              QString::fromUtf16(kExportIcon), false, 112);
  status_ = MessageLine(kStatusColour);
  instrument_ = new QComboBox;
  instrument_->setMinimumWidth(140);
  return DialogKit::Section(
      QString::fromUtf16(kFolderIcon), QStringLiteral("Datos"), kAccent,
      {DialogKit::Field(QStringLiteral("Carpeta de ticks"), folder_), export_, status_,
       DialogKit::Field(QStringLiteral("Instrumento"), instrument_)});
}

QWidget* ReplayLauncherDialog::BuildHoursSection() {
  // Both hours are free text and stay unchecked until Confirm parses them.
  start_ = new QLineEdit(QStringLiteral("15:30"));
  end_ = new QLineEdit(QStringLiteral("22:00"));
  return DialogKit::Section(
      QString::fromUtf16(kClockIcon), QStringLiteral("Horas (hora de Madrid)"), kAccent,
      {DialogKit::Columns({DialogKit::Field(QStringLiteral("Inicio del primer día"), start_),
                           DialogKit::Field(QStringLiteral("Fin del último día"), end_)})});
}

// Rebuilds listing_ and the combo box from the folder now in the field. An empty, missing or
// vanished folder leaves both empty instead of raising an error.
void ReplayLauncherDialog::ReloadInstruments() {
  const std::string folder = folder_->text().trimmed().toStdString();
  listing_.clear();
  std::error_code error;
  // The error_code form returns false for an unreadable path where the other form would throw.
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
    try {
      listing_ = core::ReplayTickFolder::AvailableInstruments(folder);
    } catch (const std::filesystem::filesystem_error&) {
      // Gone between the two looks: an empty listing.
    }
  }
  // Instruments the application does not know stay in listing_ but are not offered. A folder
  // holding just those therefore gives an empty combo box with a listing that is not empty.
  std::vector<std::string> known;
  for (const core::InstrumentDays& days : listing_) {
    if (core::Instruments::Find(days.Instrument)) known.push_back(days.Instrument);
  }
  std::sort(known.begin(), known.end());
  {
    // Clearing and refilling would send index changes while the list is half built. The signals
    // stay blocked to the end of this block, and the handler is then called once by hand, which
    // also covers an unchanged index.
    const QSignalBlocker quiet(instrument_);
    instrument_->clear();
    for (const std::string& symbol : known) instrument_->addItem(QString::fromStdString(symbol));
    const int mes = instrument_->findText(QStringLiteral("MES"));
    // MES is preferred, then the first symbol in sorted order; -1 leaves nothing selected when the
    // list is empty.
    instrument_->setCurrentIndex(mes >= 0 ? mes : (known.empty() ? -1 : 0));
  }
  OnInstrumentChanged();
}

// The pointer leads into listing_, so it is valid until the next ReloadInstruments and must not be
// kept. It is null when nothing is selected.
const core::InstrumentDays* ReplayLauncherDialog::SelectedDays() const {
  const std::string symbol = instrument_->currentText().toStdString();
  if (symbol.empty()) return nullptr;
  const auto found = std::find_if(listing_.begin(), listing_.end(),
                                  [&](const auto& days) { return days.Instrument == symbol; });
  return found == listing_.end() ? nullptr : &*found;
}

void ReplayLauncherDialog::OnInstrumentChanged() {
  const core::InstrumentDays* days = SelectedDays();
  // With no instrument the calendar keeps its earlier limits and range; Confirm refuses the choice
  // because it looks the instrument up again.
  if (days == nullptr) return;
  const QDate first = ToQDate(days->First);
  const QDate last = ToQDate(days->Last);
  calendar_->SetFirst(first);
  calendar_->SetLast(last);
  calendar_->BuildPresets();
  calendar_->Render();
  // Proposes the day 14 days before the last one, but never before the tape begins. A tape from
  // the 1st to the 30th gives the 16th; one from the 1st to the 10th gives the 1st. Each reload,
  // including the one after an export, replaces the range the user had picked.
  const QDate day = std::max(last.addDays(-kCalendarLookBackDays), first);
  calendar_->SetRange(day, day);
}

// The checks run from missing input to bad hours, order and tape limits. The first that fails
// shows its message and leaves the dialog open, so later ones can rely on the earlier ones having
// passed.
void ReplayLauncherDialog::Confirm() {
  const core::InstrumentDays* days = SelectedDays();
  const std::optional<QDate> first_day = calendar_->Start();
  const std::optional<QDate> last_day = calendar_->End();
  if (days == nullptr || !first_day || !last_day) {
    // An empty listing points to the folder as the cause, so its help text is shown; otherwise a
    // selection is missing.
    ShowError(listing_.empty()
                  ? QString::fromStdString(
                        core::ReplayTickFolder::NoTicksHelp(folder_->text().toStdString()))
                  : QStringLiteral("Falta elegir el instrumento y el día de inicio y el de fin."));
    return;
  }
  const std::optional<QDateTime> from = ReplayChartLauncher::TryMadrid(*first_day, start_->text());
  const std::optional<QDateTime> to = ReplayChartLauncher::TryMadrid(*last_day, end_->text());
  if (!from || !to) {
    ShowError(QStringLiteral("La hora tiene que ser del tipo 15:30 (hora de Madrid)."));
    return;
  }
  // The two are compared as instants, so differing summer and winter offsets do not matter. Equal
  // times are refused, as they would leave an empty period.
  if (*to <= *from) {
    ShowError(QStringLiteral("El fin tiene que ser posterior al inicio."));
    return;
  }
  // The start is compared with the tape by its UTC day. In summer 00:30 in Madrid is 22:30 UTC of
  // the day before, so that earlier day has to be on the tape. The end is not compared with the
  // tape.
  const QDate start_utc_day = from->toUTC().date();
  if (start_utc_day < ToQDate(days->First) || start_utc_day > ToQDate(days->Last)) {
    ShowError(QStringLiteral("Esa fecha queda fuera de la cinta de %1: va del %2 al %3.")
                  .arg(QString::fromStdString(days->Instrument), DayText(days->First),
                       DayText(days->Last)));
    return;
  }
  const std::string folder = folder_->text().trimmed().toStdString();
  // The folder is stored only once every check has passed, so a refused entry does not replace the
  // previous one.
  core::ReplayTickFolder::SaveFolder(folder);
  // Must be set before accept, because the launcher takes the result when the dialog has closed.
  result_ = ReplayChartLauncher::Choice{folder, days->Instrument, *from, *to};
  accept();
}

// Writes the recorded ticks to the folder in the field and reports through the status line.
// Without a store or a folder it shows why and returns a finished future; failures also end as
// text there.
QFuture<void> ReplayLauncherDialog::ExportAsync() {
  const QString folder_text = folder_->text().trimmed();
  if (!ticks_) {
    ShowStatus(QStringLiteral("No se pudo abrir la base de ticks grabados."));
    return core::CompletedFuture();
  }
  if (folder_text.isEmpty()) {
    ShowStatus(QStringLiteral("Indica primero la carpeta de ticks."));
    return core::CompletedFuture();
  }
  // Blocks a second export and the opening of a replay while files are being written. Every path
  // from here on has to reach EndExport, or both buttons stay disabled.
  export_->setEnabled(false);
  open_->setEnabled(false);
  status_->show();
  const std::string folder = folder_text.toStdString();
  // The texts come on the exporting thread; only the UI thread looks at the label.
  auto target = std::make_shared<const QPointer<QLabel>>(status_);
  storage::TickExporter::ProgressSink progress = [target](const std::string& text) {
    // Posting to the application object runs the update on the UI thread, where the label is also
    // destroyed, so it cannot vanish between the test and setText.
    QMetaObject::invokeMethod(
        qApp,
        [target, text = QString::fromStdString(text)] {
          if (QLabel* label = *target) label->setText(text);
        },
        Qt::QueuedConnection);
  };
  QFuture<storage::TickExporter::Result> exported;
  try {
    exported = storage::TickExporter::ExportAsync(ticks_, folder, std::move(progress),
                                                  std::make_shared<const std::atomic<bool>>(false));
  } catch (...) {
    // Covers an export that fails to start; a failure during the run is handled in the
    // continuation below.
    ShowStatus(QStringLiteral("No se pudo exportar: ") +
               QString::fromStdString(core::ExceptionMessage(std::current_exception())));
    EndExport();
    return core::CompletedFuture();
  }
  // The continuation is tied to this dialog, whose members it uses. The folder is captured by
  // value because the field can be edited during the export, and the summary should name the
  // folder that was written to.
  return core::ContinueOn(
      this, exported, [this, folder](const QFuture<storage::TickExporter::Result>& done) {
        try {
          // result() rethrows an exception from the export, so a failed run ends in the catch
          // below. The reload then makes new days selectable without reopening the dialog.
          ShowStatus(ExportSummary(done.result(), folder));
          ReloadInstruments();
        } catch (...) {
          ShowStatus(QStringLiteral("No se pudo exportar: ") +
                     QString::fromStdString(core::ExceptionMessage(std::current_exception())));
        }
        // Placed after the catch so that the buttons come back on success and on failure.
        EndExport();
      });
}

void ReplayLauncherDialog::EndExport() {
  export_->setEnabled(true);
  open_->setEnabled(true);
}

void ReplayLauncherDialog::ShowError(const QString& text) {
  error_->setText(text);
  error_->show();
}

void ReplayLauncherDialog::ShowStatus(const QString& text) {
  status_->setText(text);
  status_->show();
}

}  // namespace vc::app
