#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <functional>
#include <string>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "core/indicators/IndicatorCatalogEntry.h"

namespace vc::app {

// One indicator of the catalog dialog: title, category chip, description and settings summary
// on the left; the add button and the pane's instance count on the right. UI thread.
class IndicatorCard : public KitPanel {
  Q_OBJECT

 public:
  // Adds one instance of the key to the pane and gives the key's instance count afterwards.
  using AddCallback = std::function<int(const std::string& key)>;

  IndicatorCard(core::IndicatorCatalogEntry entry, AddCallback add, QWidget* parent = nullptr);

  const core::IndicatorCatalogEntry& Entry() const { return entry_; }
  // Title, key, category and description, accents removed: what the search looks in.
  const QString& SearchedText() const { return searched_; }

  QLabel* TitleLabel() const { return title_; }
  QLabel* CategoryLabel() const { return category_; }
  QLabel* DetailLabel() const { return detail_; }
  QLabel* SummaryLabel() const { return summary_; }
  QPushButton* AddButton() const { return add_button_; }
  QLabel* CountLabel() const { return count_; }

 private:
  void ShowState();
  void OnAdd();

  core::IndicatorCatalogEntry entry_;
  AddCallback add_;
  QString searched_;
  QLabel* title_ = nullptr;
  QLabel* category_ = nullptr;
  QLabel* detail_ = nullptr;
  QLabel* summary_ = nullptr;
  QPushButton* add_button_ = nullptr;
  QLabel* count_ = nullptr;
};

}  // namespace vc::app
