/*
 * Runs the export and import commands through their file picker and checks the notice each one
 * returns and the files on disk. SetUp fills one data folder with two settings files; a second,
 * empty folder receives the import, and a third holds the chosen bundle. A command opens its
 * picker as a child of the owner window and returns a future, which finishes once Choose accepts
 * or rejects that picker.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>

#include "VelmorinCharts.App/shell/SettingsTransferCommands.h"
#include "core/settings/SettingsTransferActions.h"

namespace vc::app {
namespace {

using Notice = std::optional<QString>;

// Returns void because gtest's ASSERT macros need it. A failed open leaves only this function, and
// the caller goes on.
void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes);
}

class SettingsTransferCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(data_.isValid() && other_data_.isValid() && chosen_.isValid());
    // These two files are the 2 that the export and import notices count.
    WriteFile(data_.filePath(QStringLiteral("preferences.json")), R"({"cross_trading": false})");
    WriteFile(data_.filePath(QStringLiteral("hotkeys.json")), R"({"bindings": {}})");
    owner_.resize(800, 600);
    owner_.show();
  }

  QFileDialog* Picker() const {
    // A closed picker may still be a child of owner_, so only a visible one counts.
    for (QFileDialog* picker : owner_.findChildren<QFileDialog*>()) {
      if (picker->isVisible()) return picker;
    }
    return nullptr;
  }

  // Chooses the file (or cancels with an empty path) and waits for the answer.
  Notice Choose(QFuture<Notice> future, const QString& path) {
    QFileDialog* picker = Picker();
    // ASSERT cannot be used in a function that returns a value, hence this check and the early
    // return.
    EXPECT_NE(picker, nullptr);
    if (picker == nullptr) return std::nullopt;
    if (path.isEmpty()) {
      picker->reject();
    } else {
      picker->selectFile(path);
      // accept is public in QDialog but protected in QFileDialog. The cast only changes the
      // access: the call is virtual and still runs the picker's version.
      static_cast<QDialog*>(picker)->accept();  // the picker's own accept checks the file
    }
    EXPECT_TRUE(future.isFinished());
    // result() would block on an unfinished future and hang the test.
    return future.isFinished() ? future.result() : std::nullopt;
  }

  QTemporaryDir data_;
  QTemporaryDir other_data_;
  QTemporaryDir chosen_;
  QWidget owner_;
};

TEST_F(SettingsTransferCommandsTest, ExportOffersTheDatedNameAndWritesTheChosenFile) {
  QFuture<Notice> future =
      SettingsTransferCommands::ExportAsync(&owner_, data_.path().toStdString());
  QFileDialog* picker = Picker();
  ASSERT_NE(picker, nullptr);
  EXPECT_EQ(picker->windowTitle(), QStringLiteral("Exportar ajustes"));
  EXPECT_EQ(picker->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(picker->defaultSuffix(), QStringLiteral("json"));
  EXPECT_EQ(picker->nameFilters(),
            QStringList{QStringLiteral("Ajustes de VelmorinCharts (*.json)")});
  ASSERT_FALSE(picker->selectedFiles().isEmpty());
  EXPECT_EQ(QFileInfo(picker->selectedFiles().front()).fileName().toStdString(),
            core::SettingsTransferActions::SuggestedExportName(QDate::currentDate()));

  // The default extension completes a name typed without one.
  EXPECT_EQ(Choose(future, chosen_.filePath(QStringLiteral("copia"))),
            Notice(QStringLiteral("Ajustes exportados (2 ficheros)")));
  EXPECT_TRUE(QFile::exists(chosen_.filePath(QStringLiteral("copia.json"))));
}

TEST_F(SettingsTransferCommandsTest, ImportWritesTheChosenExportIntoTheDataFolder) {
  const QString bundle = chosen_.filePath(QStringLiteral("ajustes.json"));
  core::SettingsTransferActions::ExportTo(bundle.toStdString(), data_.path().toStdString());

  QFuture<Notice> future =
      SettingsTransferCommands::ImportAsync(&owner_, other_data_.path().toStdString());
  ASSERT_NE(Picker(), nullptr);
  EXPECT_EQ(Picker()->windowTitle(), QStringLiteral("Importar ajustes"));
  EXPECT_EQ(Picker()->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(Choose(future, bundle),
            Notice(QStringLiteral("Ajustes importados (2 ficheros). Reinicia la aplicación para "
                                  "aplicarlos")));
  // other_data_ started empty, so these files can only come from the import.
  EXPECT_TRUE(QFile::exists(other_data_.filePath(QStringLiteral("preferences.json"))));
  EXPECT_TRUE(QFile::exists(other_data_.filePath(QStringLiteral("hotkeys.json"))));
}

TEST_F(SettingsTransferCommandsTest, NoChosenFileGivesNoNotice) {
  // {} is an empty path, which makes Choose reject the picker. Choose also returns nullopt when it
  // finds no picker, but its own check fails the test in that case.
  EXPECT_EQ(Choose(SettingsTransferCommands::ExportAsync(&owner_, data_.path().toStdString()), {}),
            std::nullopt);
  EXPECT_EQ(Choose(SettingsTransferCommands::ImportAsync(&owner_, data_.path().toStdString()), {}),
            std::nullopt);
  EXPECT_TRUE(QDir(chosen_.path()).isEmpty());
}

}  // namespace
}  // namespace vc::app
