#include "VelmorinCharts.App/panels/FlowLayout.h"

#include <QList>
#include <QPair>
#include <QWidget>
#include <algorithm>

namespace vc::app {

FlowLayout::FlowLayout(QWidget* parent) : QLayout(parent) {
  setContentsMargins(0, 0, 0, 0);
  setSpacing(0);
}

FlowLayout::~FlowLayout() {
  while (QLayoutItem* item = takeAt(0)) delete item;
}

void FlowLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::LineSpacing() const { return line_spacing_ < 0 ? spacing() : line_spacing_; }

int FlowLayout::heightForWidth(int width) const { return Arrange(QRect(0, 0, width, 0), false); }

QSize FlowLayout::minimumSize() const {
  QSize size;
  for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One line of everything: the width it would like, wrapped when it gets less.
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    width += item->sizeHint().width() + spacing();
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins margins = contentsMargins();
  return {std::max(0, width - spacing()) + margins.left() + margins.right(),
          height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int FlowLayout::Arrange(const QRect& rect, bool place) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int line_height = 0;
  // The items of the line being filled; they are placed once its height is known.
  QList<QPair<QLayoutItem*, QRect>> line;
  const auto end_line = [&] {
    for (auto& [item, box] : line) {
      if (item->alignment() & Qt::AlignVCenter) box.moveTop(y + (line_height - box.height()) / 2);
      if (place) item->setGeometry(box);
    }
    line.clear();
  };
  for (QLayoutItem* item : items_) {
    if (item->widget() && item->widget()->isHidden()) continue;
    QSize size = item->sizeHint();
    // An item wider than a whole line narrows to it, as far as its minimum allows.
    const int least = item->minimumSize().width();
    size.setWidth(std::max(std::min(size.width(), area.width()), least));
    // An item aligned right stands at the right end of its line and ends the line; it stays on
    // a line where it fits at no less than its minimum width.
    const bool right = (item->alignment() & Qt::AlignRight) != 0;
    const int needed = right ? std::min(size.width(), least) : size.width();
    if (x > area.x() && x + needed > area.right() + 1) {
      end_line();
      x = area.x();
      y += line_height + LineSpacing();
      line_height = 0;
    }
    if (right) size.setWidth(std::max(least, std::min(size.width(), area.right() + 1 - x)));
    QRect box(QPoint(x, y), size);
    if (right) box.moveRight(std::max(area.right(), box.right()));
    line.append({item, box});
    x = right ? area.right() + 2 : x + size.width() + spacing();
    line_height = std::max(line_height, size.height());
  }
  end_line();
  const QMargins margins = contentsMargins();
  return y + line_height - rect.y() + margins.bottom();
}

}  // namespace vc::app
