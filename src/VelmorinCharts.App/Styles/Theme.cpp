#include "VelmorinCharts.App/Styles/Theme.h"

#include <QFile>
#include <QFont>
#include <QPalette>
#include <QStyleFactory>

#include "core/util/AppLog.h"

// The resources live in a static library, so they must be registered by name once.
static void RegisterResources() { Q_INIT_RESOURCE(Resources); }

namespace vc::app {

namespace {

void EnsureResources() {
  static const bool registered = (RegisterResources(), true);
  (void)registered;
}

QPalette DarkPalette() {
  QPalette palette;
  const QColor window(QRgb{0x14171c});
  const QColor base(QRgb{0x10131a});
  // Labels and other text without a colour of its own take the windows' text colour; the
  // controls a user types into or presses keep the brighter one.
  const QColor window_text(QRgb{0xc9d1d9});
  const QColor text(QRgb{0xe8ecf1});
  const QColor muted(QRgb{0x4a5565});
  palette.setColor(QPalette::Window, window);
  palette.setColor(QPalette::WindowText, window_text);
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::AlternateBase, QColor(QRgb{0x1b2027}));
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::Button, QColor(QRgb{0x222933}));
  palette.setColor(QPalette::ButtonText, text);
  palette.setColor(QPalette::ToolTipBase, QColor(QRgb{0x1b2027}));
  palette.setColor(QPalette::ToolTipText, text);
  palette.setColor(QPalette::PlaceholderText, QColor(QRgb{0x93a0b1}));
  palette.setColor(QPalette::Highlight, QColor(QRgb{0x2f81f7}));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, QColor(QRgb{0x2f81f7}));
  palette.setColor(QPalette::Mid, QColor(QRgb{0x2c3440}));
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    palette.setColor(QPalette::Disabled, role, muted);
  }
  return palette;
}

}  // namespace

QString Theme::StyleSheet() {
  EnsureResources();
  QFile file(QString::fromLatin1(StyleSheetPath));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll());
}

QIcon Theme::AppIcon() {
  EnsureResources();
  return QIcon(QString::fromLatin1(IconPath));
}

std::optional<QIcon> Theme::LoadIcon(const QString& path) {
  EnsureResources();
  QIcon icon(path);
  if (icon.pixmap(QSize(32, 32)).isNull()) {
    vc::core::AppLog::Info("No se pudo cargar el icono de la aplicacion: " + path.toStdString() +
                           " no se puede leer como imagen");
    return std::nullopt;
  }
  return icon;
}

void Theme::Apply(QApplication& application) {
  // The program names the fonts of its original platform; these stand in for them everywhere,
  // so texts measure the same on every machine.
  QFont::insertSubstitution(QStringLiteral("Segoe UI"), QStringLiteral("Inter"));
  QFont::insertSubstitution(QStringLiteral("Consolas"), QStringLiteral("DejaVu Sans Mono"));
  QFont::insertSubstitution(QStringLiteral("Cascadia Mono"), QStringLiteral("DejaVu Sans Mono"));
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
    application.setStyle(fusion);
  }
  QFont font(QStringLiteral("Inter"));
  font.setStyleHint(QFont::SansSerif);
  font.setPointSizeF(13 * 72.0 / 96.0);
  application.setFont(font);
  application.setPalette(DarkPalette());
  const QString sheet = StyleSheet();
  if (sheet.isEmpty()) vc::core::AppLog::Warning("No se pudo leer la hoja de estilo del tema");
  application.setStyleSheet(sheet);
  // Without it the windows keep the platform's default icon.
  if (const std::optional<QIcon> icon = LoadIcon(QString::fromLatin1(IconPath))) {
    application.setWindowIcon(*icon);
  }
}

}  // namespace vc::app
