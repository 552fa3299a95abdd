/*
 * Puts a file picker in front of the settings export and import and hands the chosen path to the
 * core transfer. Both entry points build a picker, give it the save or the open mode, and pass it
 * with a transfer function to one shared helper, which opens it and turns its result into the
 * notice. An empty notice means that no local file was chosen and nothing was transferred. An
 * exception thrown while the picker is set up comes back inside the future, not to the caller
 * directly.
 */
#include "VelmorinCharts.App/shell/SettingsTransferCommands.h"

#include <QDate>
#include <QFileDialog>
#include <QUrl>
#include <exception>
#include <string_view>
#include <utility>

#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "core/settings/SettingsTransferActions.h"

namespace vc::app {

namespace {

using Commands = core::SettingsTransferActions;
using Notice = std::optional<QString>;

// The size is passed along because a string_view need not end in a null character.
QString FromView(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QFileDialog* Picker(QWidget* owner, std::string_view title) {
  auto* dialog = new QFileDialog(owner, FromView(title));
  // Qt takes the patterns from the parentheses, so the filter has to read "name (pattern)".
  dialog->setNameFilter(FromView(Commands::FileTypeName) + QStringLiteral(" (") +
                        FromView(Commands::FilePattern) + QStringLiteral(")"));
  return dialog;
}

// The chosen file's local path; none when the picker was cancelled or gave no local file.
std::optional<std::string> ChosenPath(QDialog* dialog, int code) {
  if (code != QDialog::Accepted) return std::nullopt;
  const QList<QUrl> urls = static_cast<QFileDialog*>(dialog)->selectedUrls();
  // toLocalFile gives an empty string for a URL that is not a local file, so such a URL is turned
  // away first.
  if (urls.isEmpty() || !urls.front().isLocalFile()) return std::nullopt;
  return urls.front().toLocalFile().toStdString();
}

// Shows the picker; the chosen file goes through the transfer, whose text is the notice.
QFuture<Notice> Transfer(QFileDialog* dialog, std::string data_folder,
                         std::string (*transfer)(const std::string&, const std::string&)) {
  return OpenModal(
      dialog,
      [data_folder = std::move(data_folder), transfer](QDialog* picker, int code) -> Notice {
        const std::optional<std::string> path = ChosenPath(picker, code);
        if (!path) return std::nullopt;
        return QString::fromStdString(transfer(*path, data_folder));
      },
      Notice());
}

}  // namespace

QFuture<Notice> SettingsTransferCommands::ExportAsync(QWidget* owner, std::string data_folder) {
  try {
    QFileDialog* dialog = Picker(owner, Commands::ExportTitle);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // Qt adds this suffix when the typed name has none.
    dialog->setDefaultSuffix(FromView(Commands::DefaultExtension));
    dialog->selectFile(QString::fromStdString(Commands::SuggestedExportName(QDate::currentDate())));
    return Transfer(dialog, std::move(data_folder), &Commands::ExportTo);
  } catch (...) {
    return FailedFuture<Notice>(std::current_exception());
  }
}

QFuture<Notice> SettingsTransferCommands::ImportAsync(QWidget* owner, std::string data_folder) {
  try {
    QFileDialog* dialog = Picker(owner, Commands::ImportTitle);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    return Transfer(dialog, std::move(data_folder), &Commands::ImportFrom);
  } catch (...) {
    return FailedFuture<Notice>(std::current_exception());
  }
}

}  // namespace vc::app
