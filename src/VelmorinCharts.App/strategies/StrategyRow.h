#pragma once

#include <QColor>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/strategies/StrongObStrategyManager.h"

namespace vc::app {

class ElidedLabel;

// The status line of a strategy row and its colour.
struct StrategyStatusLine {
  QString Text;
  QColor Colour;

  bool operator==(const StrategyStatusLine&) const = default;
};

// "Parada" in grey while stopped; while running the status, the live entries and today's result
// in whole dollars, amber while the status is not "En marcha…", else red for a loss, green for
// a gain and grey for nothing.
StrategyStatusLine StrategyStatusLineOf(bool running, const std::string& status, int live_entries,
                                        double day_dollars);
// The status and how many entries fit at once, with the funds that decide it when known.
QString StrategyCapacityTip(const std::string& status, int capacity, std::optional<double> funds);

// The small round light of a row: green while the strategy runs, grey while stopped.
class StrategyDot : public QWidget {
  Q_OBJECT

 public:
  explicit StrategyDot(const QColor& colour, QWidget* parent = nullptr);
  const QColor& Colour() const { return colour_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
};

// One strategy of a chart as a row of the legend: light, summary, status and the play, stop,
// settings and remove buttons. It shows the manager as it is when built; the owner builds a new
// row when the manager changes. UI thread.
class StrategyRow : public QWidget {
  Q_OBJECT

 public:
  struct Actions {
    std::function<void()> Play;
    std::function<void()> Stop;
    std::function<void()> Configure;
    std::function<void()> Remove;
  };

  StrategyRow(const core::StrongObStrategyManager& manager, std::optional<double> funds,
              Actions actions, QWidget* parent = nullptr);

  StrategyDot* Dot() const { return dot_; }
  QLabel* Summary() const { return summary_; }
  ElidedLabel* Status() const { return status_; }
  QPushButton* PlayButton() const { return play_; }
  QPushButton* StopButton() const { return stop_; }
  QPushButton* SettingsButton() const { return settings_; }
  QPushButton* RemoveButton() const { return remove_; }

 private:
  StrategyDot* dot_ = nullptr;
  QLabel* summary_ = nullptr;
  ElidedLabel* status_ = nullptr;
  QPushButton* play_ = nullptr;
  QPushButton* stop_ = nullptr;
  QPushButton* settings_ = nullptr;
  QPushButton* remove_ = nullptr;
};

}  // namespace vc::app
