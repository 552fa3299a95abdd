#pragma once

#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QString>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/app/IUpdateSource.h"
#include "core/app/UpdateManifest.h"

namespace vc::app {

// What the user chose in the update dialog. Closing it by its frame is Later.
enum class UpdateChoice { Later = 0, Skip = 1, Install = 2 };

// Offers a newer version with its notes. "Instalar ahora" stages the verified installer on the
// pool, showing its progress, and closes with Install once the copy is in place; it is disabled
// while a real session holds a position or orders. Closing the dialog cancels a copy in flight.
// UI thread only; the copy's progress is posted back to it.
class UpdateDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 680;
  static constexpr int NotesHeight = 240;
  static constexpr auto InstallIcon = u"M8,2.5 V10 M5,7 L8,10 L11,7 M3,13.5 H13";
  static constexpr auto LaterIcon = u"M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M8,5 V8.5 L10.5,10";
  static constexpr auto SkipIcon = u"M4,3.5 L10,8 L4,12.5 Z M12,3.5 V12.5";
  static constexpr auto NotesIcon = u"M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M8,7.2 V11 M8,4.8 V4.9";

  // exposure: what real sessions hold now, empty when nothing.
  UpdateDialog(core::UpdateManifest manifest, const std::string& installed,
               std::shared_ptr<const core::IUpdateSource> source, std::string staging_folder,
               const QString& exposure, QWidget* owner = nullptr);
  ~UpdateDialog() override;

  UpdateChoice Choice() const { return choice_; }
  // The verified copy, once staging succeeded.
  const std::optional<std::string>& StagedInstaller() const { return staged_; }

  void ShowStatus(const QString& text);
  void SetButtonsEnabled(bool enabled);
  // Stages the installer and closes with Install. A failed copy shows its message and gives the
  // buttons back; a cancelled one does nothing; any other failure fails the future.
  QFuture<void> CopyAndFinishAsync();

  QLabel* Status() const { return status_; }
  QProgressBar* Progress() const { return progress_; }
  QPlainTextEdit* Notes() const { return notes_; }
  QPushButton* InstallButton() const { return install_; }
  QPushButton* LaterButton() const { return later_; }
  QPushButton* SkipButton() const { return skip_; }

  void done(int result) override;

 private:
  void Finish(UpdateChoice choice);
  void ShowProgress(double fraction);

  const core::UpdateManifest manifest_;
  const std::shared_ptr<const core::IUpdateSource> source_;
  const std::string staging_folder_;
  const bool exposed_;
  std::stop_source cancellation_;
  UpdateChoice choice_ = UpdateChoice::Later;
  std::optional<std::string> staged_;
  QLabel* status_;
  QProgressBar* progress_;
  QPlainTextEdit* notes_;
  QPushButton* install_;
  QPushButton* later_;
  QPushButton* skip_;
};

}  // namespace vc::app
