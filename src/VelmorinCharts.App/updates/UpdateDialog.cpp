/*
 * Shows the notes of a newer version and turns a button press into a choice that the opener reads
 * after closing. Later and Skip go straight to Finish; Install first runs the copy on a pool
 * thread and reaches Finish only when a staged path exists. The copying thread works on its own
 * copies and never touches widgets: progress is posted to the UI thread, and a stop token tells it
 * when the dialog has closed.
 */
#include "VelmorinCharts.App/updates/UpdateDialog.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <exception>
#include <utility>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"
#include "core/util/UncaughtExceptions.h"

namespace vc::app {

namespace {

// The progress bar counts in integers, so a fraction is scaled to thousandths: 0.375 becomes 375.
constexpr int kProgressSteps = 1000;
const QColor kStatusColour{QRgb{0xf2cc60}};

}  // namespace

UpdateDialog::UpdateDialog(core::UpdateManifest manifest, const std::string& installed,
                           std::shared_ptr<const core::IUpdateSource> source,
                           std::string staging_folder, const QString& exposure, QWidget* owner)
    : QDialog(owner),
      manifest_(std::move(manifest)),
      source_(std::move(source)),
      staging_folder_(std::move(staging_folder)),
      exposed_(!exposure.isEmpty()) {
  setWindowTitle(QStringLiteral("Actualización disponible"));
  status_ = KitLabel(QString(), 0, kStatusColour, QFont::Normal, true);
  status_->setObjectName(QStringLiteral("UpdateStatus"));
  status_->hide();
  progress_ = new QProgressBar;
  progress_->setRange(0, kProgressSteps);
  progress_->setTextVisible(false);
  progress_->hide();
  notes_ = new QPlainTextEdit(QString::fromStdString(manifest_.Notes));
  notes_->setReadOnly(true);
  notes_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  notes_->setFixedHeight(NotesHeight);

  const QString install_icon = QString::fromUtf16(InstallIcon);
  install_ = DialogKit::Action(QStringLiteral("Instalar ahora"), install_icon, true, 140);
  later_ =
      DialogKit::Action(QStringLiteral("Más tarde"), QString::fromUtf16(LaterIcon), false, 110);
  skip_ = DialogKit::Action(QStringLiteral("Omitir esta versión"), QString::fromUtf16(SkipIcon),
                            false, 160);
  // Only installing is blocked; Later and Skip stay usable. The exposure is not read again while
  // the dialog is open, hence the advice to search for updates again.
  install_->setEnabled(!exposed_);
  if (exposed_) {
    ShowStatus(QStringLiteral("No se puede instalar ahora: ") + exposure +
               QStringLiteral(". Ciérralo y vuelve a buscar actualizaciones."));
  }

  QWidget* page = DialogKit::Page(
      {DialogKit::Section(QString::fromUtf16(NotesIcon), QStringLiteral("Novedades"),
                          DialogKit::AccentGreen, {notes_}),
       status_, progress_});
  const QString version = QString::fromStdString(manifest_.Version);
  DialogKit::Frame(this, install_icon, QStringLiteral("Versión %1 disponible").arg(version),
                   QStringLiteral("Tienes instalada la %1.").arg(QString::fromStdString(installed)),
                   DialogKit::AccentGreen, page, skip_, {later_, install_});
  DialogKit::SizeToContent(this, Width);

  // Not awaited: an unexpected failure is one of the UI thread, and the buttons stay disabled.
  connect(install_, &QPushButton::clicked, this, [this] {
    CopyAndFinishAsync().onFailed(this, [] {
      core::AppLog::Uncaught(core::UncaughtWhere::UiThread, std::current_exception());
    });
  });
  connect(later_, &QPushButton::clicked, this, [this] { Finish(UpdateChoice::Later); });
  connect(skip_, &QPushButton::clicked, this, [this] { Finish(UpdateChoice::Skip); });
}

// Covers a dialog destroyed without passing through done(), for instance together with its owner
// window. Requesting a stop a second time has no effect.
UpdateDialog::~UpdateDialog() { cancellation_.request_stop(); }

void UpdateDialog::ShowStatus(const QString& text) {
  status_->setText(text);
  status_->show();
}

void UpdateDialog::SetButtonsEnabled(bool enabled) {
  for (QPushButton* button : {install_, later_, skip_}) button->setEnabled(enabled);
}

// The choice is stored before accept(), because whoever hears of the closing reads it then.
void UpdateDialog::Finish(UpdateChoice choice) {
  choice_ = choice;
  accept();
}

// Accepting, rejecting and closing by the frame all end up here, so each of them stops a copy in
// flight. After a finished copy there is nothing left to stop.
void UpdateDialog::done(int result) {
  QDialog::done(result);
  cancellation_.request_stop();
}

void UpdateDialog::ShowProgress(double fraction) {
  progress_->setValue(static_cast<int>(fraction * kProgressSteps));
}

QFuture<void> UpdateDialog::CopyAndFinishAsync() {
  // Keeps a second click from starting another copy into the same folder. The frame can still
  // close the dialog, and that is how a running copy is cancelled.
  SetButtonsEnabled(false);
  ShowStatus(QStringLiteral("Copiando el instalador…"));
  progress_->setValue(0);
  progress_->show();
  // Runs on the copying thread: it only posts, and the post finds the dialog gone when it was
  // closed meanwhile.
  QPointer<UpdateDialog> self(this);
  core::UpdateProgress progress = [self](int64_t copied, int64_t total) {
    // An empty total counts as complete, which avoids dividing by zero. With 250 of 1000 bytes
    // copied the fraction is 0.25 and the bar stands at 250.
    const double fraction = total == 0 ? 1.0 : static_cast<double>(copied) / total;
    // Posted to the application object, which does not depend on the dialog's life. The pointer is
    // tested inside the posted call, on the thread that also destroys the dialog, so it cannot
    // vanish between test and use.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [self, fraction] {
          if (self) self->ShowProgress(fraction);
        },
        Qt::QueuedConnection);
  };
  QFuture<std::string> staged =
      QtConcurrent::run([source = source_, manifest = manifest_, folder = staging_folder_,
                         progress = std::move(progress), token = cancellation_.get_token()] {
        return source->StageInstaller(manifest, folder, progress, token);
      });
  return core::ContinueOn(this, staged, [this](QFuture<std::string> done) {
    try {
      // result() rethrows what the copy threw, so staged_ is set only after a success and before
      // Finish makes it readable.
      staged_ = done.result();
    } catch (const core::InstallerCopyException& error) {
      // The stop token has not been triggered in this case, so pressing install again starts a
      // fresh attempt.
      ShowStatus(QString::fromUtf8(error.what()));
      progress_->hide();
      SetButtonsEnabled(true);
      return;
    } catch (const core::OperationCanceledError&) {
      // A stop is requested only when the dialog closes or is destroyed, so there is no status to
      // show and no button to give back.
      return;
    }
    Finish(UpdateChoice::Install);
  });
}

}  // namespace vc::app
