/*
 * Sorts the catalog entries, turns each into a card in a single page, and hides the cards that do
 * not match the text in the search box. Sorting happens once, before the cards are made, so
 * cards_, the layout and ShownCards share one order and filtering only changes visibility. Each
 * card gets the add callback and does its own adding; the dialog takes no part in that.
 */
#include "VelmorinCharts.App/indicators/IndicatorCatalogDialog.h"

#include <QCollator>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/indicators/CatalogSearch.h"
#include "core/indicators/IndicatorDescriptions.h"

namespace vc::app {
namespace {

constexpr auto kTitle = u"Catálogo de indicadores";
constexpr auto kChartIcon = "M2,13.5 H14 M3,10.5 L6.5,6.5 L9,9 L13,3.5";
constexpr auto kCloseIcon = "M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
constexpr auto kNoResult = u"Ningún indicador coincide con la búsqueda.";
constexpr auto kPlaceholder = u"Buscar indicador: nombre, categoría o qué mide…";

// Titles are compared only within one category rank. Entries with equal rank and equal title keep
// the order they came in, because the sort is stable.
void SortForDisplay(std::vector<IndicatorCatalogDialog::Entry>& entries) {
  // The collator follows the locale's rules, where a plain comparison would go by character codes
  // and put a title starting with "Á" after one starting with "Z".
  QCollator collator{QLocale()};
  std::stable_sort(entries.begin(), entries.end(), [&](const auto& a, const auto& b) {
    const int rank_a = core::IndicatorDescriptions::CategoryRank(a.Category);
    const int rank_b = core::IndicatorDescriptions::CategoryRank(b.Category);
    if (rank_a != rank_b) return rank_a < rank_b;
    return collator.compare(QString::fromStdString(a.Title), QString::fromStdString(b.Title)) < 0;
  });
}

}  // namespace

IndicatorCatalogDialog::IndicatorCatalogDialog(std::vector<Entry> entries,
                                               IndicatorCard::AddCallback add, QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(QString::fromUtf16(kTitle));
  SortForDisplay(entries);

  auto* page = new QWidget;
  auto* list = new QVBoxLayout(page);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(10);
  for (Entry& entry : entries) {
    // The entry is moved out, so the entries vector must not be read after this loop. The callback
    // is copied, as every card needs its own.
    auto* card = new IndicatorCard(std::move(entry), add);
    cards_.push_back(card);
    list->addWidget(card);
  }
  no_result_ = KitLabel(QString::fromUtf16(kNoResult), 0, DialogKit::SecondaryText);
  no_result_->setAlignment(Qt::AlignCenter);
  no_result_->setContentsMargins(0, 30, 0, 30);
  no_result_->hide();
  list->addWidget(no_result_);
  list->addStretch(1);

  close_ = DialogKit::Action(QStringLiteral("Cerrar"), QString::fromLatin1(kCloseIcon), true, 112);
  DialogKit::Frame(this, QString::fromLatin1(kChartIcon), QString::fromUtf16(kTitle),
                   QStringLiteral("Elige qué quieres ver en el gráfico"), DialogKit::AccentTeal,
                   page, nullptr, {close_});
  // Enter and Escape both close the window.
  close_->setDefault(true);
  // Closing has no accepted outcome to report: additions were already made by the cards.
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);

  // The search stays right below the header while the cards scroll.
  search_ = new QLineEdit;
  search_->setPlaceholderText(QString::fromUtf16(kPlaceholder));
  search_->setClearButtonEnabled(true);
  auto* search_band = new QWidget;
  auto* search_layout = new QHBoxLayout(search_band);
  search_layout->setContentsMargins(24, 14, 24, 0);
  search_layout->addWidget(search_);
  // Index 1 puts the band after the layout's first item. The constructor sets no layout itself, so
  // this has to follow DialogKit::Frame.
  if (auto* root = qobject_cast<QVBoxLayout*>(layout())) root->insertWidget(1, search_band);
  connect(search_, &QLineEdit::textChanged, this, &IndicatorCatalogDialog::Filter);

  setMinimumWidth(MinimumWidth);
  resize(Width, Height);
}

std::vector<IndicatorCard*> IndicatorCatalogDialog::ShownCards() const {
  std::vector<IndicatorCard*> shown;
  for (IndicatorCard* card : cards_) {
    // isHidden tells whether the card itself was hidden by the filter. isVisible would also be
    // false for a matching card while the dialog is not on screen.
    if (!card->isHidden()) shown.push_back(card);
  }
  return shown;
}

void IndicatorCatalogDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The user can type a search as soon as the dialog appears, without clicking the box first.
  search_->setFocus();
}

void IndicatorCatalogDialog::Filter(const QString& search) {
  // The search is split into words once per change, and the same list is tested against each
  // card's prepared text.
  const QStringList words = CatalogSearch::Words(search);
  bool any = false;
  for (IndicatorCard* card : cards_) {
    const bool shown = CatalogSearch::Matches(card->SearchedText(), words);
    card->setHidden(!shown);
    any = any || shown;
  }
  // One match is enough to hide the message. With no cards at all, any stays false and the message
  // appears on the first change of text.
  no_result_->setHidden(any);
}

}  // namespace vc::app
