/*
 * Derives the version text and build date from values compiled into the program. The two
 * parameterless getters parse them once and keep the result, while the parsing functions take
 * their input as arguments and hold no state.
 */
#include "core/app/AppVersion.h"

#include <QString>
#include <QStringList>

#include "core/app/BuildStamp.h"

namespace vc::core {

const std::string& AppVersion::Current() {
  static const std::string current = CurrentFrom(VC_INFORMATIONAL_VERSION, VC_NUMERIC_VERSION);
  return current;
}

std::optional<QDate> AppVersion::BuildDate() {
  static const std::optional<QDate> date = BuildDateFrom(VC_BUILD_DATE);
  return date;
}

std::string AppVersion::CurrentFrom(std::optional<std::string_view> informational,
                                    std::optional<std::string_view> numeric) {
  if (informational) {
    // Without a "+", find returns npos and substr keeps the whole text. A text that starts with
    // "+" leaves nothing and falls through to the numeric version.
    const std::string_view shown = informational->substr(0, informational->find('+'));
    if (!shown.empty()) return std::string(shown);
  }
  if (numeric && !numeric->empty()) {
    // Major, minor and build; a part the version leaves out counts as 0.
    QStringList parts = QString::fromUtf8(numeric->data(), numeric->size()).split(u'.');
    while (parts.size() < 3) parts.append(QStringLiteral("0"));
    return parts.mid(0, 3).join(u'.').toStdString();
  }
  return "?";
}

std::optional<QDate> AppVersion::BuildDateFrom(std::optional<std::string_view> text) {
  if (!text || text->size() != 10) return std::nullopt;
  for (size_t i = 0; i < text->size(); ++i) {
    const char c = (*text)[i];
    const bool ok = (i == 4 || i == 7) ? c == '-' : (c >= '0' && c <= '9');
    if (!ok) return std::nullopt;
  }
  const QDate date = QDate::fromString(QString::fromUtf8(text->data(), text->size()),
                                       QStringLiteral("yyyy-MM-dd"));
  // The loop checks only the shape; a month 13 passes it and is refused here.
  if (!date.isValid()) return std::nullopt;
  return date;
}

}  // namespace vc::core
