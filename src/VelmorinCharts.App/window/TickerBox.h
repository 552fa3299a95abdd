#pragma once

#include <QFuture>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "core/market/AssetMatch.h"

namespace vc::app {

// The ticker entry of a chart window's top row: the user types any ticker and presses Enter or
// "Cargar". A registered symbol is shown at once; any other is searched at IBKR, registered when
// found and then shown. While a search runs both controls are disabled, so it runs once. UI
// thread; the search itself runs off it.
class TickerBox : public QWidget {
  Q_OBJECT

 public:
  static constexpr int MaxLength = 20;
  static constexpr int BoxWidth = 110;
  static constexpr int ButtonMinWidth = 70;

  struct Services {
    // Whether a search can reach IBKR now.
    std::function<bool()> CanSearch;
    // The tradable matches of a ticker; its future may finish on any thread.
    std::function<QFuture<std::vector<core::AssetMatch>>(std::string ticker)> Search;
    // Shows a registered symbol in the window.
    std::function<void(const std::string& symbol)> ShowSymbol;
    std::function<void(const QString& text, std::chrono::milliseconds duration)> ShowNotice;
  };

  explicit TickerBox(Services services, QWidget* parent = nullptr);

  QLineEdit* Box() const { return box_; }
  QPushButton* LoadButton() const { return load_button_; }
  // The typed ticker, trimmed and in upper case.
  QString TickerText() const;
  // Loads the typed ticker; the future ends when its search, if any, has ended.
  QFuture<void> LoadTickerAsync();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void SetSearching(bool searching);
  void FinishSearch(const QString& ticker, QFuture<std::vector<core::AssetMatch>> done);

  Services services_;
  QLineEdit* box_ = nullptr;
  QPushButton* load_button_ = nullptr;
};

}  // namespace vc::app
