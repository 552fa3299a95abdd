/*
 * Prepares catalog texts for searching and tests them: FoldAccents strips accents, Words folds and
 * splits what was typed, and Matches looks for each word, in any order.
 */
#include "VelmorinCharts.App/indicators/CatalogSearch.h"

#include <QRegularExpression>

namespace vc::app {

QString CatalogSearch::FoldAccents(const QString& text) {
  const QString decomposed = text.normalized(QString::NormalizationForm_D);
  QString kept;
  kept.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    // Decomposed, "é" is "e" plus a combining mark; dropping the mark leaves "e".
    if (c.category() != QChar::Mark_NonSpacing) kept.append(c);
  }
  return kept.normalized(QString::NormalizationForm_C);
}

QStringList CatalogSearch::Words(const QString& search) {
  static const QRegularExpression blanks(QStringLiteral("\\s+"));
  QStringList words = FoldAccents(search).split(blanks, Qt::SkipEmptyParts);
  for (QString& word : words) word = word.trimmed();
  // Trimming can empty a word made only of a no-break space, which the pattern does not split on.
  words.removeAll(QString());
  return words;
}

bool CatalogSearch::Matches(const QString& searched, const QStringList& words) {
  for (const QString& word : words) {
    if (!searched.contains(word, Qt::CaseInsensitive)) return false;
  }
  return true;
}

}  // namespace vc::app
