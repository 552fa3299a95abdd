#pragma once

#include <QString>
#include <QStringList>

namespace vc::app {

// The search of the indicator catalog: accents never matter, nor letter case, and every typed
// word must occur somewhere in what a card shows.
class CatalogSearch {
 public:
  // The text with its accents removed: decomposed, without non-spacing marks, recomposed.
  static QString FoldAccents(const QString& text);
  // The words of a search text, accents removed; empty for a blank text.
  static QStringList Words(const QString& search);
  // Whether every word occurs in the (folded) searched text, letter case aside; true without
  // words.
  static bool Matches(const QString& searched, const QStringList& words);
};

}  // namespace vc::app
