#include "VelmorinCharts.App/panels/StillRows.h"

#include <QBoxLayout>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <QVariant>
#include <algorithm>
#include <utility>

namespace vc::app {

namespace {

constexpr const char* kRowKey = "still_rows_key";
constexpr const char* kRowGone = "still_rows_gone";
constexpr double kGoneOpacity = 0.4;

QString KeyOf(const QWidget* row) {
  return row != nullptr ? row->property(kRowKey).toString() : QString();
}

// What a row shows and offers: a fresh row that reads the same need not replace it.
QString Signature(const QWidget* row) {
  QString signature;
  for (const QLabel* label : row->findChildren<QLabel*>()) signature += label->text() + u'\n';
  for (const QPushButton* button : row->findChildren<QPushButton*>()) {
    signature += button->text() + u'\t' + button->toolTip() + u'\t' +
                 (button->isEnabled() ? u'1' : u'0') + u'\n';
  }
  return signature;
}

// A widget may be leaving from inside its own button's click: detach now, delete later.
void Discard(QWidget* widget) {
  widget->hide();
  widget->setParent(nullptr);
  widget->deleteLater();
}

void Grey(QWidget* row) {
  if (row->property(kRowGone).toBool()) return;
  row->setProperty(kRowGone, true);
  // Without its buttons the row could shrink and pull the rows below it under the pointer.
  if (row->height() > 0) row->setFixedHeight(row->height());
  // Hidden rather than deleted: the row's layout may keep its cells.
  for (QPushButton* button : row->findChildren<QPushButton*>()) button->hide();
  row->setEnabled(false);
  // The cells carry their own colours, which a disabled palette leaves alone.
  auto* fade = new QGraphicsOpacityEffect(row);
  fade->setOpacity(kGoneOpacity);
  row->setGraphicsEffect(fade);
}

}  // namespace

StillRows::StillRows(QWidget* list, std::function<void()> released)
    : QObject(list), list_(list), released_(std::move(released)) {
  holding_ = list_->underMouse();
  list_->installEventFilter(this);
}

void StillRows::SetKey(QWidget* row, const QString& key) { row->setProperty(kRowKey, key); }

bool StillRows::Merge(const std::vector<QWidget*>& fresh) {
  auto* layout = qobject_cast<QBoxLayout*>(list_->layout());
  if (!holding_ || layout == nullptr) return false;
  bool keyed = false;
  for (int i = 0; i < layout->count() && !keyed; ++i) {
    keyed = !KeyOf(layout->itemAt(i)->widget()).isEmpty();
  }
  if (!keyed) return false;

  std::vector<QWidget*> unplaced = fresh;
  for (int i = 0; i < layout->count(); ++i) {
    QWidget* row = layout->itemAt(i)->widget();
    const QString key = KeyOf(row);
    if (key.isEmpty()) continue;
    const auto match =
        std::find_if(unplaced.begin(), unplaced.end(),
                     [&key](const QWidget* candidate) { return KeyOf(candidate) == key; });
    if (match == unplaced.end()) {
      Grey(row);
      continue;
    }
    QWidget* replacement = *match;
    unplaced.erase(match);
    if (!row->property(kRowGone).toBool() && Signature(row) == Signature(replacement)) {
      delete replacement;
      continue;
    }
    layout->insertWidget(i, replacement);
    layout->removeWidget(row);
    Discard(row);
  }
  for (QWidget* row : unplaced) layout->addWidget(row);
  return true;
}

bool StillRows::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_) {
    if (event->type() == QEvent::Enter) {
      holding_ = true;
    } else if (event->type() == QEvent::Leave && holding_) {
      holding_ = false;
      // Not inside the pointer's own event delivery, which may still reach the rows.
      QMetaObject::invokeMethod(
          this,
          [this] {
            if (!holding_ && released_) released_();
          },
          Qt::QueuedConnection);
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace vc::app
