#pragma once

#include <QLayout>
#include <QList>

namespace vc::app {

// Lays its items out left to right and starts a new line when the next one does not fit; its
// height follows its width. An item wider than a line narrows to it as far as its minimum size
// allows. An item aligned Qt::AlignVCenter is centred in its line's height; one aligned
// Qt::AlignRight stands at the right end of its line and ends the line, and stays on a line where
// it fits at no less than its minimum width.
class FlowLayout : public QLayout {
 public:
  explicit FlowLayout(QWidget* parent = nullptr);
  ~FlowLayout() override;

  // Between two lines; the spacing between items unless set.
  void SetLineSpacing(int pixels) { line_spacing_ = pixels; }
  int LineSpacing() const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override;
  QLayoutItem* takeAt(int index) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize minimumSize() const override;
  QSize sizeHint() const override;
  void setGeometry(const QRect& rect) override;

 private:
  // Places the items (only when `place`) and gives the height used.
  int Arrange(const QRect& rect, bool place) const;

  QList<QLayoutItem*> items_;
  int line_spacing_ = -1;
};

}  // namespace vc::app
