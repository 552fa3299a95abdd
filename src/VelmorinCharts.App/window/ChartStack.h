#pragma once

#include <QWidget>
#include <vector>

namespace vc::app {

// The main chart with what lies over it, one over the other in the order added: widgets that
// cover the whole area (the chart, the loading shield) and widgets kept at a distance from the
// bottom-right corner at their own size (the lower-timeframe window), widgets centred at the
// top at their own size (the latency banner), and widgets along the right edge at the width they
// ask for and the full height (a trading panel). UI thread.
class ChartStack : public QWidget {
  Q_OBJECT

 public:
  explicit ChartStack(QWidget* parent = nullptr);

  void AddCovering(QWidget* widget);
  void AddInCorner(QWidget* widget, int right_margin, int bottom_margin);
  void AddAtTop(QWidget* widget, int top_margin);
  void AddAlongRight(QWidget* widget);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Cornered {
    QWidget* Widget;
    int RightMargin;
    int BottomMargin;
  };

  struct Topped {
    QWidget* Widget;
    int TopMargin;
  };

  void Track(QWidget* widget);
  void Place();

  std::vector<QWidget*> covering_;
  std::vector<Cornered> cornered_;
  std::vector<Topped> topped_;
  std::vector<QWidget*> right_;
};

}  // namespace vc::app
