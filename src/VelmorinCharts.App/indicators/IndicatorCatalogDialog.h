#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <vector>

#include "VelmorinCharts.App/indicators/IndicatorCard.h"
#include "core/indicators/IndicatorCatalogEntry.h"

namespace vc::app {

// "Catálogo de indicadores": one card per indicator of the catalog, filtered as the user types,
// each adding an instance to the pane with one click. The dialog stays open after each addition
// so that several can be added in a row; each addition is applied by the add callback at once.
// Open it with open(). UI thread.
class IndicatorCatalogDialog : public QDialog {
  Q_OBJECT

 public:
  using Entry = core::IndicatorCatalogEntry;

  static constexpr int Width = 860;
  static constexpr int Height = 780;
  static constexpr int MinimumWidth = 560;

  // The cards are ordered once, here: by category in the catalog's order (a category outside it
  // first), then by title as the current locale sorts texts.
  IndicatorCatalogDialog(std::vector<Entry> entries, IndicatorCard::AddCallback add,
                         QWidget* parent = nullptr);

  static Entry EntryFor(const core::Indicator& indicator, int count) {
    return Entry::EntryFor(indicator, count);
  }

  QLineEdit* SearchBox() const { return search_; }
  // Every card, in display order, shown or not.
  const std::vector<IndicatorCard*>& Cards() const { return cards_; }
  // The cards the current search shows, in display order.
  std::vector<IndicatorCard*> ShownCards() const;
  QLabel* NoResultText() const { return no_result_; }
  QPushButton* CloseButton() const { return close_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Filter(const QString& search);

  QLineEdit* search_ = nullptr;
  std::vector<IndicatorCard*> cards_;
  QLabel* no_result_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace vc::app
