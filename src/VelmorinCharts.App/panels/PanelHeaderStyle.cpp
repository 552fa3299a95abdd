/*
 * Builds the side panels' header pieces from a shared background and line colour. Bar and
 * BelowTabStrip both wrap their content in a HeaderFrame, differing in the line's edge and in
 * whether a background is filled. TabStrip returns an empty strip whose layout the caller fills.
 */
#include "VelmorinCharts.App/panels/PanelHeaderStyle.h"

#include <QPainter>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"

namespace vc::app {

HeaderFrame::HeaderFrame(QWidget* content, std::optional<QColor> background, LineEdge line_edge)
    : background_(std::move(background)), line_edge_(line_edge) {
  auto* layout = new QVBoxLayout(this);
  layout->setSpacing(0);
  // Children paint over their parent, so the one-pixel margin is what keeps the content from
  // covering the line.
  layout->setContentsMargins(0, line_edge == LineEdge::Top ? 1 : 0, 0,
                             line_edge == LineEdge::Bottom ? 1 : 0);
  layout->addWidget(content);
}

void HeaderFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (background_) painter.fillRect(rect(), *background_);
  const int y = line_edge_ == LineEdge::Top ? 0 : height() - 1;
  painter.fillRect(QRect(0, y, width(), 1), PanelHeaderStyle::HeaderLine);
}

QWidget* PanelHeaderStyle::Bar(QWidget* content) {
  return new HeaderFrame(content, HeaderBackground, HeaderFrame::LineEdge::Bottom);
}

QLabel* PanelHeaderStyle::Title(const QString& text, Qt::Alignment alignment) {
  auto* title = new QLabel(text);
  title->setTextFormat(Qt::PlainText);
  title->setFont(KitFont(0, QFont::Bold));
  SetTextColour(title, Qt::white);
  title->setContentsMargins(6, 4, 6, 4);
  title->setAlignment(alignment | Qt::AlignVCenter);
  return title;
}

QWidget* PanelHeaderStyle::TabStrip() {
  auto* strip = new QWidget;
  strip->setObjectName(QStringLiteral("PanelTabStrip"));
  strip->setAttribute(Qt::WA_StyledBackground, true);
  // The id selector confines the background to the strip; a bare rule would cascade to the widgets
  // added to it.
  strip->setStyleSheet(
      QStringLiteral("#PanelTabStrip { background: %1; }").arg(CssColour(HeaderBackground)));
  // Constructed with the strip as parent, the layout installs itself and is owned by it.
  new FlowLayout(strip);
  return strip;
}

QWidget* PanelHeaderStyle::BelowTabStrip(QWidget* content) {
  return new HeaderFrame(content, std::nullopt, HeaderFrame::LineEdge::Top);
}

}  // namespace vc::app
