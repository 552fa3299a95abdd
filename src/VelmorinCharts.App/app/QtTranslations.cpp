/*
 * Locates Qt's installed catalogues and loads the Spanish one for the caller to own, giving null
 * instead of an empty translator when loading fails.
 */
#include "app/QtTranslations.h"

#include <QLibraryInfo>
#include <QLocale>

namespace vc::app {

QString QtTranslations::Folder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

std::unique_ptr<QTranslator> QtTranslations::Load(const QString& folder) {
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qt"),
                        QStringLiteral("_"), folder)) {
    return nullptr;
  }
  return translator;
}

}  // namespace vc::app
