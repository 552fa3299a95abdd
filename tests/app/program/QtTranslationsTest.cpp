#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "app/QtTranslations.h"

namespace vc::app {
namespace {

// The catalogue belongs to the system's packages: without it the toolkit's dialogs speak English,
// so a missing file fails here.
TEST(QtTranslations, TheToolkitsOwnTextsComeInSpanish) {
  std::unique_ptr<QTranslator> translator = QtTranslations::Load();
  ASSERT_NE(translator, nullptr) << "qt_es.qm missing in "
                                 << QtTranslations::Folder().toStdString();
  ASSERT_TRUE(QCoreApplication::installTranslator(translator.get()));
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancelar"));
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("Abrir"));
  QCoreApplication::removeTranslator(translator.get());
}

TEST(QtTranslations, AFolderWithoutTheCatalogueGivesNone) {
  QTemporaryDir empty;
  EXPECT_EQ(QtTranslations::Load(empty.path()), nullptr);
}

}  // namespace
}  // namespace vc::app
