/*
 * Lays out the back-test window and carries a run from the form to its outcome. Ejecutar reads the
 * form into one settings value, checks it and starts the engine on a pool thread. Progress comes
 * back through a queued signal and the outcome through OnFinished, both on the window's thread.
 * stop_ doubles as the running flag: it is filled just before the run starts and emptied once the
 * run has settled, so asking for a stop does not by itself make the window idle.
 */
#include "VelmorinCharts.App/replay/ReplayWindow.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QUnhandledException>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "VelmorinCharts.App/replay/EquityCurve.h"
#include "VelmorinCharts.App/replay/ReplayProgressRelay.h"
#include "VelmorinCharts.App/trading/FutureSettled.h"
#include "core/strategies/SessionSchedule.h"
#include "core/strategies/StrategyPreset.h"
#include "core/util/AtomicFile.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"
#include "core/util/LocaleNumber.h"
#include "core/util/NumberFormat.h"

namespace vc::app {

namespace {

const QString kInitialStatus = QStringLiteral(
    "Ajusta los parámetros y pulsa Ejecutar. La primera vez construye las velas desde los ticks "
    "(unos segundos); después, cambiar parámetros es casi inmediato.");
const QString kBadSchedule = QStringLiteral(
    "Horario no válido: añade al menos un tramo y revisa que ninguno termine antes de empezar ni "
    "se solape con otro.");

// The progress bar's resolution: a step is a tenth of a percent, so a fraction of 0.25 becomes
// 250.
constexpr int kProgressSteps = 1000;
constexpr int kCurveHeight = 190;
constexpr int kFormWidth = 360;

QString Str(const std::string& text) { return QString::fromStdString(text); }

QString N0(double value) {
  return Str(core::LocaleNumber::Localize(core::NumberFormat::Number(value, 0)));
}

QString DayText(core::CalendarDate date) {
  return QDate(static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
               static_cast<int>(static_cast<unsigned>(date.day())))
      .toString(QStringLiteral("dd/MM/yyyy"));
}

bool IsFolder(const std::string& path) {
  // The error_code overload makes an unreadable or missing path answer false instead of throwing.
  // The path is UTF-8, as QString::toStdString in ReadSettings produces it.
  std::error_code error;
  return !path.empty() && std::filesystem::is_directory(std::filesystem::u8path(path), error);
}

// Rethrows the stored failure to learn its type. Qt Concurrent wraps an exception that is not a
// QException in QUnhandledException, so a cancellation thrown inside the engine can sit one level
// down; the function then calls itself on the wrapped pointer. An empty wrapper counts as an
// ordinary failure. The argument itself must not be null, since rethrow_exception requires an
// exception.
bool IsCancellation(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const QUnhandledException& wrapper) {
    return wrapper.exception() && IsCancellation(wrapper.exception());
  } catch (const core::OperationCanceledError&) {
    return true;
  } catch (...) {
    return false;
  }
}

// The chosen local path of a closed file picker; none when cancelled or not a local file.
std::optional<std::string> ChosenPath(QDialog* dialog, int code) {
  if (code != QDialog::Accepted) return std::nullopt;
  // The cast holds because ExportAsync and BrowseAsync hand this function to OpenModal together
  // with a QFileDialog; another kind of dialog must not use it.
  const QList<QUrl> urls = static_cast<QFileDialog*>(dialog)->selectedUrls();
  if (urls.isEmpty() || !urls.front().isLocalFile()) return std::nullopt;
  return urls.front().toLocalFile().toStdString();
}

}  // namespace

ReplayWindow::ReplayWindow(QWidget* parent)
    : QWidget(parent, Qt::Window), engine_(std::make_shared<core::ReplayEngine>()) {
  setWindowTitle(QStringLiteral("Replay de estrategias · Strong OB"));
  resize(1240, 860);
  setMinimumWidth(980);
  DialogKit::FillBackground(this, Background);

  auto* body = new QWidget;
  auto* grid = new QGridLayout(body);
  grid->setContentsMargins(18, 18, 18, 18);
  grid->setHorizontalSpacing(18);
  auto* left = new QVBoxLayout;
  left->setSpacing(10);
  left->addWidget(BuildForm(), 1);
  left->addWidget(BuildButtons());
  auto* left_column = new QWidget;
  left_column->setLayout(left);
  left->setContentsMargins(0, 0, 0, 0);
  left_column->setFixedWidth(kFormWidth);
  grid->addWidget(left_column, 0, 0);
  grid->addWidget(BuildResults(), 0, 1);
  grid->setColumnStretch(1, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(DialogKit::WithHero(
      body, QStringLiteral("M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M6.5,5.5 L10.5,8 L6.5,10.5 Z"),
      QStringLiteral("Replay de estrategias"), QStringLiteral("Strong OB sobre los ticks grabados"),
      DialogKit::AccentViolet));

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

ReplayWindow::~ReplayWindow() {
  // Asks but does not wait: the pool task holds its own references to the engine, the relay and
  // the stop state and does not touch the window, so it can finish after the window is gone.
  if (stop_) stop_->request_stop();
}

QWidget* ReplayWindow::BuildButtons() {
  run_button_ = DialogKit::Action(QStringLiteral("Ejecutar"),
                                  QStringLiteral("M5,3 L12.5,8 L5,13 Z"), true, 130);
  run_button_->setDefault(true);
  export_button_ = DialogKit::Action(
      QStringLiteral("Exportar…"),
      QStringLiteral(
          "M3,2.5 H11.5 L13.5,4.5 V13.5 H3 Z M5.5,2.5 V6 H10.5 V2.5 M5.5,13.5 V9.5 H10.5 "
          "V13.5"),
      false, 120);
  cancel_button_ = DialogKit::Action(QStringLiteral("Cancelar"),
                                     QStringLiteral("M4,4 H12 V12 H4 Z"), false, 110);
  cancel_button_->hide();
  connect(run_button_, &QPushButton::clicked, this, [this] { RunAsync(); });
  connect(export_button_, &QPushButton::clicked, this, [this] { ExportAsync(); });
  connect(cancel_button_, &QPushButton::clicked, this, &ReplayWindow::Cancel);

  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  layout->addWidget(run_button_);
  layout->addWidget(export_button_);
  layout->addWidget(cancel_button_);
  layout->addStretch(1);
  return row;
}

QWidget* ReplayWindow::BuildResults() {
  progress_ = new QProgressBar;
  progress_->setRange(0, kProgressSteps);
  progress_->setFixedHeight(6);
  progress_->setTextVisible(false);
  progress_->hide();
  status_ = KitLabel(kInitialStatus, 0, Muted, QFont::Normal, true);
  status_->setObjectName(QStringLiteral("StatusLine"));

  cards_ = new QWidget;
  cards_->setObjectName(QStringLiteral("Cards"));
  auto* flow = new FlowLayout(cards_);
  flow->setContentsMargins(0, 0, 0, 0);
  flow->setSpacing(8);

  curve_ = new EquityCurve;
  curve_->setFixedHeight(kCurveHeight);
  tabs_ = new QTabWidget;

  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  auto* top = new QVBoxLayout;
  top->setSpacing(4);
  top->addWidget(progress_);
  top->addWidget(status_);
  layout->addLayout(top);
  layout->addWidget(cards_);
  layout->addWidget(curve_);
  layout->addWidget(KitLabel(
      QStringLiteral("Curva de resultado acumulado (neto en $, tras comisiones)"), 11, Muted));
  layout->addWidget(tabs_, 1);
  return column;
}

QString ReplayWindow::StatusText() const { return status_->text(); }

void ReplayWindow::SetStatus(const QString& text) { status_->setText(text); }

// The visible side of the running state; RunAsync and OnFinished change it together with stop_.
// Exportar is left alone, so a preset can be written while a run is going.
void ReplayWindow::SetRunning(bool running) {
  run_button_->setEnabled(!running);
  cancel_button_->setVisible(running);
  progress_->setVisible(running);
  if (running) progress_->setValue(0);
}

// The order matters: the folder is tested before its listing is read, and the instrument must be
// found before its days can be compared. Reading the listing may still throw, which RunAsync turns
// into a status text.
std::optional<QString> ReplayWindow::Check(const core::ReplaySettings& settings) const {
  if (!IsFolder(settings.TickFolder)) {
    return QStringLiteral(
        "No encuentro la carpeta de ticks. Elige la que contiene los archivos MES_yyyymmdd.bin.");
  }
  if (!core::SessionSchedule::TryParse(settings.Strategy.Sessions.value_or(""))) {
    return kBadSchedule;
  }
  if (settings.To < settings.From)
    return QStringLiteral("La fecha final es anterior a la inicial.");
  // Uses the contracts of a single order. At 2,000 $ each, 10 contracts need 20,000 $ and pass
  // with a capital of 20,000 $, while 11 need 22,000 $ and are refused. A margin of 0 passes with
  // any capital the form allows.
  const double margin = settings.Strategy.MarginPerContract * settings.Strategy.Contracts;
  if (margin > settings.StartingCapital) {
    return QStringLiteral("El capital inicial (") + N0(settings.StartingCapital) +
           QStringLiteral(" $) no cubre el margen de ") +
           QString::number(settings.Strategy.Contracts) + QStringLiteral(" contrato(s) (") +
           N0(margin) +
           QStringLiteral(
               " $): no se colocaría ninguna orden. Sube el capital, baja el margen por contrato "
               "o pon el margen a 0.");
  }
  const std::vector<core::InstrumentDays> listed = AvailableInstruments(settings.TickFolder);
  const QString instrument = Str(settings.Instrument);
  const auto found = std::find_if(listed.begin(), listed.end(), [&](const auto& entry) {
    return entry.Instrument == settings.Instrument;
  });
  if (found == listed.end()) {
    if (listed.empty()) return Str(NoTicksHelp(settings.TickFolder));
    QStringList held;
    for (const core::InstrumentDays& entry : listed) {
      held.push_back(Str(entry.Instrument) + QStringLiteral(" (") + DayText(entry.First) +
                     QStringLiteral(" a ") + DayText(entry.Last) + QStringLiteral(")"));
    }
    return QStringLiteral("No hay ticks de ") + instrument +
           QStringLiteral(" en esa carpeta. Hay de: ") + held.join(QStringLiteral(", ")) +
           QStringLiteral(".");
  }
  // Refuses only when the two ranges share no day. With ticks from 3 to 14 March, asking for 10 to
  // 31 March passes, and asking for 15 to 31 March fails because 14 comes before 15. Days absent
  // between First and Last do not show up here.
  if (settings.To < found->First || found->Last < settings.From) {
    return QStringLiteral("No hay ticks de ") + instrument +
           QStringLiteral(" entre esas fechas. Hay del ") + DayText(found->First) +
           QStringLiteral(" al ") + DayText(found->Last) + QStringLiteral(".");
  }
  return std::nullopt;
}

QFuture<void> ReplayWindow::RunAsync() {
  if (IsRunning()) return QtFuture::makeReadyFuture();
  // One snapshot serves the checks, the run and the display of the result, so editing the form
  // during the run changes none of them.
  const core::ReplaySettings settings = ReadSettings();
  std::optional<QString> refusal;
  try {
    refusal = Check(settings);
  } catch (...) {
    // The folder went away or cannot be read between the checks.
    refusal = QStringLiteral("No se pudo ejecutar: ") +
              Str(core::ExceptionMessage(std::current_exception()));
  }
  if (refusal) {
    SetStatus(*refusal);
    return QtFuture::makeReadyFuture();
  }
  // Reached only past the checks, so a refused folder does not replace the remembered one.
  SaveFolder(settings.TickFolder);
  // Makes IsRunning true and gives this run a stop source of its own: a stop request cannot be
  // withdrawn, so reusing a source that was already stopped would cancel the new run too.
  stop_.emplace();
  SetRunning(true);

  // Dropped by the run's last holder, possibly on a pool thread: deleteLater is safe there.
  std::shared_ptr<ReplayProgressRelay> relay(
      new ReplayProgressRelay, [](ReplayProgressRelay* held) { held->deleteLater(); });
  // Connected before the run starts so that no early report is missed. Reported is emitted on a
  // pool thread; the queued connection makes OnProgress run on the window's thread, and Qt drops
  // the connection when the window is destroyed.
  connect(relay.get(), &ReplayProgressRelay::Reported, this, &ReplayWindow::OnProgress,
          Qt::QueuedConnection);
  // Everything is captured by value and the window's own pointer is left out, so the task does not
  // depend on the window's lifetime. The engine is shared with the window, which keeps it for the
  // next run.
  running_ = QtConcurrent::run([engine = engine_, relay, settings, stop = stop_->get_token()] {
    return engine->Run(
        settings,
        [relay](const core::ReplayProgress& report) {
          emit relay->Reported(Str(report.Message), report.Fraction);
        },
        stop);
  });
  return WhenSettled(
      running_, this,
      [this, settings](const QFuture<core::ReplayResult>& done, const std::exception_ptr& failure) {
        OnFinished(done, failure, settings);
      });
}

// Does nothing while idle, and a second request has no further effect. IsRunning stays true until
// OnFinished, so Ejecutar remains disabled while the engine winds down.
void ReplayWindow::Cancel() {
  if (stop_) stop_->request_stop();
}

void ReplayWindow::OnProgress(const QString& message, double fraction) {
  // Queued reports can still be waiting when OnFinished has run; without this test one of them
  // would overwrite the final status.
  if (!IsRunning()) return;
  SetStatus(message);
  progress_->setValue(static_cast<int>(std::clamp(fraction, 0.0, 1.0) * kProgressSteps));
}

void ReplayWindow::OnFinished(const QFuture<core::ReplayResult>& done,
                              const std::exception_ptr& failure,
                              const core::ReplaySettings& settings) {
  // The window goes idle before the result is drawn, so it can start another run even when
  // ShowResult throws.
  stop_.reset();
  running_ = {};
  SetRunning(false);
  std::exception_ptr error = failure;
  if (!error) {
    try {
      ShowResult(ResultOf(done), settings);
      return;
    } catch (...) {
      error = std::current_exception();
    }
  }
  SetStatus(IsCancellation(error)
                ? QStringLiteral("Cancelado.")
                : QStringLiteral("No se pudo ejecutar: ") + Str(core::ExceptionMessage(error)));
}

QFuture<void> ReplayWindow::ExportAsync() {
  try {
    // The settings are taken now and captured by the continuation, so the file holds the form as
    // it was when the picker opened.
    const core::ReplaySettings settings = ReadSettings();
    // Only the schedule is checked: folder, dates and capital are not part of the preset.
    if (!core::SessionSchedule::TryParse(settings.Strategy.Sessions.value_or(""))) {
      SetStatus(kBadSchedule);
      return QtFuture::makeReadyFuture();
    }
    auto* picker = new QFileDialog(this, QStringLiteral("Exportar configuración de la estrategia"));
    picker->setAcceptMode(QFileDialog::AcceptSave);
    picker->setFileMode(QFileDialog::AnyFile);
    picker->setDefaultSuffix(QStringLiteral("json"));
    picker->setNameFilter(QStringLiteral("Configuración de estrategia (*.json)"));
    // The instrument is typed text: it names a file, never a folder.
    QString instrument = Str(settings.Instrument);
    // For "MES/Z" on one-minute candles the suggested name becomes strongob-MES_Z-1min.json.
    instrument.replace(u'/', u'_').replace(u'\\', u'_');
    picker->selectFile(QStringLiteral("strongob-") + instrument + QStringLiteral("-") +
                       TimeframeName(settings.TimeframeSeconds) + QStringLiteral(".json"));
    return core::ContinueOn(
        this, OpenModal(picker, &ChosenPath, std::optional<std::string>()),
        [this, settings](const std::optional<std::string>& path) {
          if (!path) return;
          // The continuation can run after ExportAsync has returned, out of reach of the outer
          // try, so it reports its own failures.
          try {
            core::StrategyPreset preset;
            preset.Instrument = settings.Instrument;
            preset.TimeframeSeconds = settings.TimeframeSeconds;
            preset.Settings = settings.Strategy;
            preset.Ob = settings.Ob;
            core::WriteFileAtomically(*path, preset.ToJson());
            SetStatus(QStringLiteral("Configuración exportada a ") + Str(*path) +
                      QStringLiteral(". Impórtala desde los ajustes de la estrategia en el "
                                     "gráfico (velas de ") +
                      Str(preset.TimeframeText()) + QStringLiteral(")."));
          } catch (...) {
            SetStatus(QStringLiteral("No se pudo exportar: ") +
                      Str(core::ExceptionMessage(std::current_exception())));
          }
        });
  } catch (...) {
    SetStatus(QStringLiteral("No se pudo exportar: ") +
              Str(core::ExceptionMessage(std::current_exception())));
    return QtFuture::makeReadyFuture();
  }
}

QFuture<void> ReplayWindow::BrowseAsync() {
  auto* picker = new QFileDialog(this, QStringLiteral("Carpeta de ticks (MES_yyyymmdd.bin)"));
  picker->setFileMode(QFileDialog::Directory);
  picker->setOption(QFileDialog::ShowDirsOnly);
  return core::ContinueOn(this, OpenModal(picker, &ChosenPath, std::optional<std::string>()),
                          [this](const std::optional<std::string>& path) {
                            if (path) folder_->setText(Str(*path));
                          });
}

void ReplayWindow::closeEvent(QCloseEvent* event) {
  // Closing a QWidget normally just hides it, so the outcome of the stopped run can still arrive
  // through OnFinished and leave the window idle.
  Cancel();
  QWidget::closeEvent(event);
}

}  // namespace vc::app
