#pragma once

#include <QDate>
#include <QDialog>
#include <QPushButton>
#include <QUrl>
#include <functional>
#include <optional>
#include <utility>

#include "VelmorinCharts.App/shell/WebLink.h"

namespace vc::app {

// The about box: version, build date and the product's web page.
class AboutDialog : public QDialog {
  Q_OBJECT

 public:
  // Opens an address outside the program; by default the system browser.
  using Launcher = std::function<void(const QUrl&)>;

  explicit AboutDialog(QWidget* owner = nullptr);

  // Without a launcher the web link does nothing.
  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

  // "dd/MM/yyyy", or "—" when the build carries no date.
  static QString BuildDateText(const std::optional<QDate>& date);

  QPushButton* CloseButton() const { return close_; }
  WebLink* Link() const { return link_; }

 private:
  void OpenWebPage() const;

  Launcher launcher_;
  QPushButton* close_;
  WebLink* link_;
};

}  // namespace vc::app
