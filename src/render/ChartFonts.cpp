#include "render/ChartFonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QString>
#include <mutex>

#include "core/util/AppLog.h"

namespace vc::render {
namespace {

// Where Debian's fonts-inter and fonts-dejavu-core put the files.
constexpr const char* InterFiles[] = {
    "/usr/share/fonts/opentype/inter/Inter-Regular.otf",
    "/usr/share/fonts/opentype/inter/Inter-Bold.otf",
};
constexpr const char* MonoFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
};

template <size_t N>
void LoadWhenMissing(const QString& family, const char* const (&files)[N]) {
  // A family the database already lists is taken as it is, and neither file is tried.
  if (QFontDatabase::families().contains(family)) return;
  for (const char* file : files) {
    const QString path = QString::fromLatin1(file);
    // addApplicationFont returns -1 on failure, so an absent file and an unreadable one both reach
    // the warning. The loop then goes on, so the bold file can still load without the regular one.
    if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) continue;
    core::AppLog::Warning("No se pudo cargar la fuente " + path.toStdString() +
                          "; el gráfico usa la fuente por defecto");
  }
}

}  // namespace

void ChartFonts::Register() {
  static std::once_flag once;
  // A thread that arrives during the first call waits here until the substitutions are in place.
  std::call_once(once, [] {
    const QString ui = QString::fromLatin1(UiStandIn);
    const QString mono = QString::fromLatin1(MonoStandIn);
    LoadWhenMissing(ui, InterFiles);
    LoadWhenMissing(mono, MonoFiles);
    QFont::insertSubstitution(QString::fromLatin1(UiFamily), ui);
    QFont::insertSubstitution(QStringLiteral("Consolas"), mono);
    QFont::insertSubstitution(QStringLiteral("Cascadia Mono"), mono);
  });
}

QFont ChartFonts::Typeface(bool bold) {
  Register();
  QFont font(QString::fromLatin1(UiFamily));
  font.setStyleHint(QFont::SansSerif);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setKerning(false);
  return font;
}

QFont ChartFonts::MonoTypeface(bool bold) {
  Register();
  QFont font(QStringLiteral("Consolas"));
  font.setStyleHint(QFont::Monospace);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  font.setKerning(false);
  return font;
}

QFont ChartFonts::Sized(const QFont& typeface, int pixel_size) {
  QFont font = typeface;
  // Qt needs a pixel size above zero, so 0 and negative sizes become 1.
  font.setPixelSize(pixel_size > 0 ? pixel_size : 1);
  return font;
}

}  // namespace vc::render
