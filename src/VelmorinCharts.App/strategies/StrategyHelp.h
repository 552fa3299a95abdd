#pragma once

#include <QString>
#include <QStringView>
#include <QWidget>
#include <optional>
#include <vector>

namespace vc::app {

// The explanations shown as tooltips on the settings fields of the strategy and replay dialogs,
// found by the start of a field's label. UI thread for Explain.
class StrategyHelp {
 public:
  struct Pair {
    QString Label;  // the start of the labels it explains
    QString Text;

    bool operator==(const Pair&) const = default;
  };

  static constexpr int TipWidth = 340;
  static constexpr int TipDelayMs = 250;

  // Every pair, in lookup order.
  static const std::vector<Pair>& All();
  // The text of the first pair whose label start begins the label, ignoring case; none when no
  // pair matches.
  static std::optional<QString> For(QStringView label);
  // Gives the control the label's text as its tooltip, shown sooner than the default and
  // wrapped to TipWidth; a label without a text leaves the control as it is.
  template <class Control>
  static Control* Explain(Control* control, QStringView label) {
    Attach(control, label);
    return control;
  }

 private:
  static void Attach(QWidget* control, QStringView label);
};

}  // namespace vc::app
