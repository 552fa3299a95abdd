#pragma once

#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/options/GammaComparisonLog.h"

class QComboBox;
class QLabel;
class QVBoxLayout;

namespace vc::app {

// How closely RuvuroTrade's gamma levels match the program's own, from the comparison log: a
// summary per level over a period and an underlying, and the latest compared download of each
// underlying. It only reads the log, anew on every refresh. UI thread only.
class GammaComparisonWindow : public QWidget {
  Q_OBJECT

 public:
  // Asks the system to open a file or folder; a refusal is ignored.
  using Launcher = std::function<void(const QUrl&)>;
  // Unix seconds; the period "Hoy" starts at 00:00 UTC of its day.
  using Clock = std::function<double()>;

  explicit GammaComparisonWindow(std::shared_ptr<const core::GammaComparisonLog> log,
                                 QWidget* parent = nullptr);

  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Reads the log again and rebuilds the choices, the status text and the content.
  void Refresh();
  // Opens the file or folder with the system's default application when it exists.
  void Open(const QString& path);

  // "75 %" in the current locale; "–" for a total of 0.
  static QString Percent(int part, int total);
  // "0.##" (or "+0.##;-0.##;0" when signed) in the current locale; "–" when absent.
  static QString Points(std::optional<double> value, bool signed_value);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Rebuild(const std::vector<core::GammaComparisonSample>& samples);
  void AddSummary(const std::vector<core::GammaComparisonSample>& samples);
  void AddLatest(const std::vector<core::GammaComparisonSample>& samples);
  QWidget* Section(const QString& title, QWidget* table, const QString& name);
  double Now() const;

  const std::shared_ptr<const core::GammaComparisonLog> log_;
  Launcher launcher_;
  Clock clock_;
  QComboBox* period_;
  QComboBox* underlying_;
  QLabel* status_;
  QWidget* content_;
  QVBoxLayout* stack_;
  bool refreshing_ = false;
  bool opened_ = false;
};

}  // namespace vc::app
