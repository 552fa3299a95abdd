#pragma once

#include <QDialog>
#include <QFuture>
#include <QPushButton>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/strategies/StrategyCatalog.h"

namespace vc::app {

// "Estrategias": one card per strategy of the catalog, each with a button that picks it for the
// chart. UI thread.
class StrategyCatalogDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 680;

  // One strategy's card.
  struct Card {
    StrategyEntry Entry;
    KitPanel* Box = nullptr;
    QPushButton* Add = nullptr;
  };

  explicit StrategyCatalogDialog(QWidget* owner = nullptr);

  // Opens the dialog window-modal over the owner; the future gives the key of the strategy
  // picked, or none when the dialog closes without one.
  static QFuture<std::optional<std::string>> ShowAsync(QWidget* owner);

  // The accent of a strategy: teal for the ranges, violet for any other.
  static QColor AccentOf(const std::string& key);

  const std::vector<Card>& Cards() const { return cards_; }
  QPushButton* CloseButton() const { return close_; }
  // The key picked; none until a card's button is pressed.
  const std::optional<std::string>& Result() const { return result_; }

 private:
  Card CardFor(const StrategyEntry& entry);

  std::vector<Card> cards_;
  QPushButton* close_ = nullptr;
  std::optional<std::string> result_;
};

}  // namespace vc::app
