#pragma once

#include <QDialog>
#include <QFuture>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

namespace vc::app {

// "Elegir cuenta de IBKR": one button per account the gateway user manages; a click closes the
// dialog with that account. "Ahora no" and the close box give none. UI thread only.
class AccountChoiceDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 560;
  static constexpr auto FirstNote = "  (la primera del Gateway)";
  static constexpr auto PersonIcon =
      u"M8,2.5 A2.5,2.5 0 1 0 8,7.5 A2.5,2.5 0 1 0 8,2.5 Z M3,14 C3,10.5 13,10.5 13,14";

  // accounts in the gateway's order; the one equal to current carries FirstNote.
  AccountChoiceDialog(const std::vector<std::string>& accounts, const std::string& current,
                      QWidget* owner = nullptr);

  // Opens the dialog window-modal over the owner; completes with the account clicked, or none.
  static QFuture<std::optional<std::string>> AskAsync(QWidget* owner,
                                                      const std::vector<std::string>& accounts,
                                                      const std::string& current);

  const std::vector<QPushButton*>& AccountButtons() const { return buttons_; }
  QPushButton* NotNowButton() const { return not_now_; }
  const std::optional<std::string>& Chosen() const { return chosen_; }

 private:
  std::vector<QPushButton*> buttons_;
  QPushButton* not_now_;
  std::optional<std::string> chosen_;
};

}  // namespace vc::app
