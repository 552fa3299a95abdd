#pragma once

#include <QString>
#include <QTranslator>
#include <memory>

namespace vc::app {

// The toolkit's own texts (file dialogs, standard buttons, context menus) in Spanish, like the
// rest of the program.
class QtTranslations {
 public:
  // Where the toolkit's catalogues are installed.
  static QString Folder();
  // Qt's Spanish catalogue from folder ("qt_es", which brings in "qtbase_es" and the other
  // modules' catalogues); none when folder lacks it. The caller installs it on the application.
  static std::unique_ptr<QTranslator> Load(const QString& folder = Folder());
};

}  // namespace vc::app
