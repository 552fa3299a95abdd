#pragma once

#include <QObject>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

namespace vc::app {

// Keeps the rows of a list where they are while the pointer is over it, so that a click lands on
// the row it was aimed at even when the list changes just before it: a row whose item is gone
// stays in place, greyed and without its buttons, and new rows go below the others. Once the
// pointer has left, the owner rebuilds the list as usual. The list's layout is a vertical box
// holding the rows from top to bottom; rows are told apart by the key of the item they show.
// UI thread only.
class StillRows : public QObject {
  Q_OBJECT

 public:
  // released runs (queued) once the pointer has left the list.
  StillRows(QWidget* list, std::function<void()> released);

  // The pointer is over the list.
  bool Holding() const { return holding_; }

  // Marks a row with the key of the item it shows (an order id, a symbol).
  static void SetKey(QWidget* row, const QString& key);

  // While holding, puts freshly built rows into the list without moving any row already there:
  // a row whose key is still among them is replaced in place (kept when it reads the same), a
  // row whose key is gone is greyed and its buttons hidden, and the rows of new keys go after the
  // last one. Returns false, touching nothing, while not holding or while the list shows no keyed
  // row yet; the owner then rebuilds the list with the fresh rows itself.
  bool Merge(const std::vector<QWidget*>& fresh);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* list_;
  std::function<void()> released_;
  bool holding_ = false;
};

}  // namespace vc::app
