#pragma once

#include <QPushButton>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QFrame;
class QVBoxLayout;

namespace vc::app {

// A filter button of the diary: a click opens a flyout with one check box per option and a
// "Quitar filtro" button. Nothing ticked means everything; the button reads "<title>: todos",
// "<title>: <the one value>" or "<title>: <count>". Options compare ordinally (case-sensitive).
// UI thread only.
class DiarySelectionButton : public QPushButton {
  Q_OBJECT

 public:
  static inline const QString FunnelIcon = QStringLiteral("M2.5,3 H13.5 L9.5,8 V13 L6.5,11.5 V8 Z");

  explicit DiarySelectionButton(const QString& title, QWidget* parent = nullptr);

  const QString& Title() const { return title_; }
  const std::vector<std::string>& Options() const { return options_; }
  // Offers the distinct values sorted without regard to case; a selected value no longer offered
  // is dropped. Changed is not raised.
  void SetOptions(const std::vector<std::string>& values);
  // The ticked values; none when nothing is ticked (everything is kept).
  std::optional<std::set<std::string>> Selected() const;
  QFrame* Flyout() const { return flyout_; }

 signals:
  void Changed();

 private:
  // A check box was ticked or unticked.
  void Toggle(const std::string& option, bool checked);
  // "Quitar filtro".
  void ClearSelection();
  void Rebuild();
  void ShowTitle();

  QString title_;
  std::vector<std::string> options_;
  std::set<std::string> selected_;
  bool rebuilding_ = false;
  QFrame* flyout_;
  QVBoxLayout* list_;
};

}  // namespace vc::app
