/*
 * Turns the gateway's refusal of a login into either a corrected system name or a Spanish
 * explanation. Two regular expressions cut the refusal's text down to its quoted names, and the
 * configured name is looked up among them ignoring letter case. Only when that lookup fails are
 * the names ranked by edit distance to build a suggestion. Comparisons run on QString, so an
 * accented letter is not split into UTF-8 bytes. The compiled patterns are the only state kept
 * between calls.
 */
#include "rithmic/plant/RithmicSystems.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <numeric>
#include <utility>

#include "core/util/AppLog.h"
#include "core/util/Errors.h"

namespace vc::rithmic {

namespace {

constexpr double kCloseEnough = 0.4;
constexpr size_t kMostMatches = 5;

// Compiled once; afterwards only matched against, which any thread may do at the same time.
const QRegularExpression& ValidSystemsPattern() {
  // The lazy group ends at the first closing bracket, and the dot option lets the list run over
  // several lines.
  static const QRegularExpression pattern = [] {
    QRegularExpression compiled(
        QStringLiteral(R"(valid SYSTEM_NAME in the credentials: \[(.*?)\])"),
        QRegularExpression::DotMatchesEverythingOption);
    // Compiles the pattern here, inside the guarded initialisation of the static, instead of at
    // the first match.
    compiled.optimize();
    return compiled;
  }();
  return pattern;
}

const QRegularExpression& QuotedPattern() {
  static const QRegularExpression pattern = [] {
    QRegularExpression compiled(QStringLiteral("'([^']*)'"));
    compiled.optimize();
    return compiled;
  }();
  return pattern;
}

// Keeps two rows of the edit table instead of all of it. For "ab" against "b" the rows are [0,1],
// [1,1] and [2,1], so the distance is 1. Letter case counts here; callers that want it ignored
// fold the texts first.
int Distance(const QString& a, const QString& b) {
  std::vector<int> previous(static_cast<size_t>(b.size()) + 1);
  std::vector<int> current(previous.size());
  std::iota(previous.begin(), previous.end(), 0);
  for (qsizetype i = 1; i <= a.size(); ++i) {
    current[0] = static_cast<int>(i);
    for (qsizetype j = 1; j <= b.size(); ++j) {
      const int substitution = previous[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, substitution});
    }
    // The finished row becomes the previous one, which is why the result is read from there. With
    // an empty first text the loop never runs and the starting row already ends in the other
    // text's length.
    std::swap(previous, current);
  }
  return previous.back();
}

double SimilarityOf(const QString& a, const QString& b) {
  const qsizetype longest = std::max(a.size(), b.size());
  // Two empty texts would otherwise divide zero by zero. As an example of the normal case, "Apex"
  // and "apx" are one edit apart over a length of 4, giving 0.75.
  if (longest == 0) return 1.0;
  return 1.0 -
         static_cast<double>(Distance(a.toLower(), b.toLower())) / static_cast<double>(longest);
}

}  // namespace

std::vector<std::string> RithmicSystems::ValidFromError(const std::string& text) {
  const QRegularExpressionMatch list = ValidSystemsPattern().match(QString::fromStdString(text));
  if (!list.hasMatch()) return {};
  std::vector<std::string> names;
  QRegularExpressionMatchIterator quoted = QuotedPattern().globalMatch(list.captured(1));
  while (quoted.hasNext()) names.push_back(quoted.next().captured(1).toStdString());
  return names;
}

std::optional<std::string> RithmicSystems::Resolve(const std::string& configured,
                                                   const std::vector<std::string>& valid_names) {
  const QString wanted = QString::fromStdString(configured).trimmed();
  for (const std::string& name : valid_names) {
    if (QString::fromStdString(name).compare(wanted, Qt::CaseInsensitive) == 0) return name;
  }
  return std::nullopt;
}

std::vector<std::string> RithmicSystems::CloseMatches(const std::string& configured,
                                                      const std::vector<std::string>& valid_names) {
  const QString wanted = QString::fromStdString(configured).trimmed();
  // The pointers refer into valid_names, which outlives this vector, so names are copied only once
  // chosen.
  std::vector<std::pair<double, const std::string*>> scored;
  for (const std::string& name : valid_names) {
    const double similarity = SimilarityOf(wanted, QString::fromStdString(name));
    if (similarity >= kCloseEnough) scored.emplace_back(similarity, &name);
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::string> matches;
  for (size_t i = 0; i < scored.size() && i < kMostMatches; ++i) {
    matches.push_back(*scored[i].second);
  }
  return matches;
}

// The refusal must hold an exception, since rethrowing is the only way to read its text. One not
// derived from std::exception leaves from the first rethrow unchanged.
std::string RithmicSystems::CorrectAfterRefusal(const std::string& configured,
                                                std::exception_ptr refusal) {
  std::string refusal_text;
  try {
    std::rethrow_exception(refusal);
  } catch (const std::exception& error) {
    refusal_text = error.what();
  }
  const std::vector<std::string> valid = ValidFromError(refusal_text);
  if (valid.empty()) std::rethrow_exception(refusal);
  const std::optional<std::string> corrected = Resolve(configured, valid);
  if (!corrected) {
    // The refusal has to be in flight again here: throw_with_nested captures the exception being
    // handled, and outside a handler there would be none to nest.
    try {
      std::rethrow_exception(refusal);
    } catch (...) {
      std::throw_with_nested(core::InvalidOperationError(NotFoundMessage(configured, valid)));
    }
  }
  core::AppLog::Info("Sistema '" + configured + "' corregido a '" + *corrected + "'");
  return *corrected;
}

std::string RithmicSystems::NotFoundMessage(const std::string& configured,
                                            const std::vector<std::string>& valid_names) {
  std::string message = "El sistema «" +
                        QString::fromStdString(configured).trimmed().toStdString() +
                        "» no existe en este servidor.";
  const std::vector<std::string> matches = CloseMatches(configured, valid_names);
  if (matches.empty()) return message;
  message += " ¿Quizá ";
  for (size_t i = 0; i < matches.size(); ++i) {
    if (i > 0) message += ", ";
    message += matches[i];
  }
  return message + "?";
}

double RithmicSystems::Similarity(const std::string& a, const std::string& b) {
  return SimilarityOf(QString::fromStdString(a), QString::fromStdString(b));
}

int RithmicSystems::EditDistance(const std::string& a, const std::string& b) {
  return Distance(QString::fromStdString(a), QString::fromStdString(b));
}

}  // namespace vc::rithmic
