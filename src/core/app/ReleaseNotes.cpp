/*
 * Cuts one version's section out of the Markdown changelog and reduces it to plain text.
 * ForInstaller builds on ForVersion, which passes the section it finds through PlainText; line
 * ends are bare LF until ForInstaller adds the CR.
 */
#include "core/app/ReleaseNotes.h"

#include <QRegularExpression>
#include <QString>
#include <vector>

#include "core/util/Utf8.h"

namespace vc::core::ReleaseNotes {
namespace {

// "## " at the very start: level-2 headings only ("### " is not one).
bool IsHeading(std::string_view line) { return line.starts_with("## "); }

// The mark must not be empty, or find would match forever without erasing anything.
void RemoveAll(std::string& text, std::string_view mark) {
  size_t at = 0;
  while ((at = text.find(mark, at)) != std::string::npos) text.erase(at, mark.size());
}

}  // namespace

std::string ForVersion(std::string_view changelog, std::string_view version) {
  // The parentheses make the match exact: "(1.2.0)" does not match a heading ending in "(11.2.0)".
  const std::string marker = "(" + std::string(version) + ")";
  std::vector<std::string_view> kept;
  bool in_section = false;
  size_t start = 0;
  // With <= the text after a final line end still counts as one last, empty line; start then
  // becomes size + 1 and the loop ends.
  while (start <= changelog.size()) {
    size_t end = changelog.find('\n', start);
    if (end == std::string_view::npos) end = changelog.size();
    std::string_view line = changelog.substr(start, end - start);
    while (line.ends_with('\r')) line.remove_suffix(1);
    start = end + 1;
    if (!in_section) {
      in_section = IsHeading(line) && TrimEndWhiteSpace(line).ends_with(marker);
      // The heading is kept as well, so the notes open with its text once PlainText has removed
      // the "## ".
      if (in_section) kept.push_back(line);
    } else if (IsHeading(line)) {
      break;
    } else {
      kept.push_back(line);
    }
  }
  if (kept.empty()) return std::string(NoNotes);
  std::string joined;
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) joined += '\n';
    joined += kept[i];
  }
  return PlainText(TrimWhiteSpace(joined));
}

std::string PlainText(std::string_view text) {
  static const QRegularExpression kHeadingMarks(
      QStringLiteral("^#+\\s*"),
      QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
  QString unmarked = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  unmarked.replace(kHeadingMarks, QString());
  std::string plain = unmarked.toStdString();
  RemoveAll(plain, "**");
  RemoveAll(plain, "`");
  std::string shortened;
  // Blank lines are shortened last, because a line holding only "**" becomes empty once the marks
  // are gone. Four line ends in a row give run values 1 to 4, and only the first two are copied.
  shortened.reserve(plain.size());
  size_t run = 0;
  for (char c : plain) {
    run = c == '\n' ? run + 1 : 0;
    if (run <= 2) shortened += c;
  }
  return shortened;
}

std::string ForInstaller(std::string_view changelog, std::string_view version) {
  const std::string notes = ForVersion(changelog, version);
  std::string bytes = "\xEF\xBB\xBF";
  for (char c : notes) {
    // ForVersion has stripped the CR from the changelog's lines, so adding one here cannot double
    // it.
    if (c == '\n') bytes += '\r';
    bytes += c;
  }
  return bytes;
}

}  // namespace vc::core::ReleaseNotes
