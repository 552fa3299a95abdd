/*
 * Assembles a whole dialog around a body: a hero band on top, the body in a scroll area, and a
 * footer band with the action buttons below. Frame has to run before SizeToContent, because it
 * sets the maximum height that caps the result and installs the root layout whose children are
 * measured. Since only the body scrolls, the hero and the buttons stay in view when the content is
 * taller than the cap. WithHero and BarOverScrolling build panels with a fixed top part for use
 * inside other layouts.
 */
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/dialogs/PathIcon.h"

namespace vc::app {

namespace {

// Two separate lines: each M starts a new one, and the pairs after an L continue it. With y
// growing downwards, going from 70 to 28 and from 90 to 50 makes both climb overall.
constexpr auto kHeroChart =
    u"M0,70 L30,52 50,62 80,30 105,44 140,14 190,28 M0,90 L40,80 70,84 110,60 150,66 190,50";

// The natural height of a widget at the given width, looking through a scroll area.
int NaturalHeight(QWidget* widget, int width) {
  // Qt bounds a scroll area's own size hint, so it cannot tell the full height of a long body. The
  // inner widget is measured instead, at the width left inside the frame, and the frame's two
  // edges are added back.
  if (auto* scroll = qobject_cast<QScrollArea*>(widget); scroll && scroll->widget()) {
    const int frame = 2 * scroll->frameWidth();
    return NaturalHeight(scroll->widget(), width - frame) + frame;
  }
  // Wrapped text needs more lines in a narrow window, so its height is asked for at the real
  // width; the plain size hint may assume another one.
  if (widget->hasHeightForWidth()) return widget->heightForWidth(width);
  return widget->sizeHint().height();
}

}  // namespace

void DialogKit::Frame(QWidget* window, const QString& icon, const QString& title,
                      const QString& subtitle, const QColor& accent, QWidget* body, QWidget* footer,
                      const QList<QAbstractButton*>& actions) {
  FillBackground(window, WindowBackground);
  window->setMaximumHeight(MaxDialogHeight());

  auto* hero = Hero(icon, title, subtitle, accent);

  auto* action_row = new QHBoxLayout;
  action_row->setSpacing(10);
  action_row->setContentsMargins(0, 0, 0, 0);
  for (QAbstractButton* action : actions) {
    // Enter and Escape do only what a dialog wires itself.
    if (auto* push = qobject_cast<QPushButton*>(action)) {
      // Buttons inside a QDialog are auto-default unless told otherwise. A caller that wants a
      // default button must call setDefault(true) after Frame, since this loop clears it.
      push->setAutoDefault(false);
      push->setDefault(false);
    }
    action_row->addWidget(action);
  }

  auto* footer_band = new KitPanel;
  footer_band->setObjectName(QStringLiteral("DialogFooter"));
  footer_band->SetBackground(FooterBackground);
  footer_band->SetBorder(Separator, QMargins(0, 1, 0, 0));
  footer_band->SetPadding(QMargins(24, 14, 24, 14));
  auto* footer_grid = new QGridLayout(footer_band);
  footer_grid->setContentsMargins(0, 0, 0, 0);
  footer_grid->setHorizontalSpacing(0);
  if (footer != nullptr) footer_grid->addWidget(footer, 0, 0, Qt::AlignVCenter);
  // The empty middle column takes the spare width, so the actions stay at the right edge even when
  // there is no footer widget.
  footer_grid->setColumnStretch(1, 1);
  footer_grid->addLayout(action_row, 0, 2, Qt::AlignRight | Qt::AlignVCenter);

  // The padding belongs to a wrapper inside the scroll area, so it scrolls along with the body and
  // the scroll bar stays at the window's edge.
  auto* padded = new QWidget;
  padded->setObjectName(QStringLiteral("DialogBodyPadding"));
  auto* padded_layout = new QVBoxLayout(padded);
  padded_layout->setContentsMargins(24, 18, 24, 18);
  padded_layout->addWidget(body);
  auto* scroll = new QScrollArea;
  scroll->setObjectName(QStringLiteral("DialogBody"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The wrapper follows the viewport's width, so text wraps to fit instead of needing the
  // horizontal bar that is switched off above.
  scroll->setWidgetResizable(true);
  scroll->setWidget(padded);
  // Let the window's background show through the body.
  scroll->setStyleSheet(
      QStringLiteral("QScrollArea#DialogBody, #DialogBody > QWidget, "
                     "#DialogBodyPadding { background: transparent; }"));

  // A widget holds one layout at a time, and Qt refuses a second while the first is installed.
  // Deleting a null layout does nothing, and deleting a real one leaves its widgets as children of
  // the window.
  delete window->layout();
  auto* root = new QVBoxLayout(window);
  root->setContentsMargins(0, 0, 0, 0);
  root->setSpacing(0);
  root->addWidget(hero);
  // Only the scroll area has a stretch factor, so it gives way when the window is lower than its
  // content.
  root->addWidget(scroll, 1);
  root->addWidget(footer_band);
}

void DialogKit::SizeToContent(QWidget* window, int width) {
  window->setFixedWidth(width);
  int height = 0;
  if (QLayout* root = window->layout()) {
    // Carries out any pending layout work first, so the children are measured with current hints.
    root->activate();
    const QMargins margins = root->contentsMargins();
    const int inner = width - margins.left() - margins.right();
    int visible = 0;
    for (int i = 0; i < root->count(); ++i) {
      QWidget* child = root->itemAt(i)->widget();
      // Layouts and spacers have no widget and are not counted. The test is isHidden() because
      // isVisible() is false for all children until the window itself is shown.
      if (child == nullptr || child->isHidden()) continue;
      height += NaturalHeight(child, inner);
      ++visible;
    }
    // Three visible children have two gaps between them. Without the max, a window with no visible
    // child would subtract one spacing.
    height += margins.top() + margins.bottom() + std::max(0, visible - 1) * root->spacing();
  } else {
    height = window->sizeHint().height();
  }
  window->setFixedHeight(std::min(height, window->maximumHeight()));
}

QWidget* DialogKit::BarOverScrolling(QWidget* bar, QWidget* content) {
  auto* scroll = new QScrollArea;
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(content);
  auto* panel = new QWidget;
  auto* column = new QVBoxLayout(panel);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The bar sits outside the scroll area, so it stays in place while the content moves under it.
  column->addWidget(bar);
  column->addWidget(scroll, 1);
  return panel;
}

QWidget* DialogKit::WithHero(QWidget* content, const QString& icon, const QString& title,
                             const QString& subtitle, const QColor& accent) {
  auto* panel = new QWidget;
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(Hero(icon, title, subtitle, accent));
  layout->addWidget(content, 1);
  return panel;
}

QWidget* DialogKit::Hero(const QString& icon, const QString& title, const QString& subtitle,
                         const QColor& accent) {
  auto* tile = new KitPanel;
  tile->setObjectName(QStringLiteral("HeroTile"));
  tile->setFixedSize(34, 34);
  tile->SetCornerRadius(8);
  tile->SetBackground(Mix(accent, WindowBackground, 0.28));
  tile->SetBorder(Mix(accent, WindowBackground, 0.6), QMargins(1, 1, 1, 1));
  auto* tile_layout = new QHBoxLayout(tile);
  tile_layout->setContentsMargins(0, 0, 0, 0);
  tile_layout->addWidget(Icon(icon, accent, 18, 1.5), 0, Qt::AlignCenter);

  auto* title_label = KitLabel(title, 15, PrimaryText, QFont::DemiBold);
  title_label->setObjectName(QStringLiteral("HeroTitle"));
  auto* subtitle_label = new CappedLabel(subtitle);
  subtitle_label->setObjectName(QStringLiteral("HeroSubtitle"));
  // A QLabel guesses the format by default; plain text keeps a subtitle with angle brackets from
  // being read as markup.
  subtitle_label->setTextFormat(Qt::PlainText);
  subtitle_label->setFont(KitFont(11.5));
  subtitle_label->setWordWrap(true);
  SetTextColour(subtitle_label, SecondaryText);
  subtitle_label->setMaximumWidth(470);
  subtitle_label->setVisible(!subtitle.isEmpty());
  auto* texts = new QVBoxLayout;
  texts->setSpacing(1);
  texts->setContentsMargins(0, 0, 0, 0);
  texts->addWidget(title_label);
  texts->addWidget(subtitle_label, 0, Qt::AlignLeft);

  auto* heading = new QGridLayout;
  heading->setContentsMargins(0, 0, 0, 0);
  heading->setHorizontalSpacing(12);
  heading->addWidget(tile, 0, 0, Qt::AlignVCenter);
  heading->addLayout(texts, 0, 1, Qt::AlignVCenter);
  heading->setColumnStretch(1, 1);

  auto* chart =
      new PathIcon(ParsePathData(kHeroChart), accent, 1.5, QSize(130, 50), PathIcon::Fit::Stretch);
  chart->setObjectName(QStringLiteral("HeroChart"));
  chart->SetOpacity(0.4);
  chart->setAttribute(Qt::WA_TransparentForMouseEvents);

  auto* band = new KitPanel;
  band->setObjectName(QStringLiteral("DialogHero"));
  band->SetPadding(QMargins(20, 10, 20, 10));
  band->SetBorder(Separator, QMargins(0, 0, 0, 1));
  // In bounding mode the coordinates are fractions of the painted shape, so the fade ends at three
  // quarters of the width: at 450 on a band 600 wide. Beyond that the window colour goes on.
  QLinearGradient gradient(0, 0, 0.75, 0);
  gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
  gradient.setColorAt(0, Mix(accent, WindowBackground, 0.3));
  gradient.setColorAt(1, WindowBackground);
  band->SetBackground(gradient);
  // The chart goes in first so that it lies behind the text.
  auto* band_layout = new QGridLayout(band);
  band_layout->setContentsMargins(0, 0, 0, 0);
  // Chart and heading share cell (0, 0), so the heading keeps the full width and the chart takes
  // no column from it.
  band_layout->addWidget(chart, 0, 0, Qt::AlignRight | Qt::AlignTop);
  band_layout->addLayout(heading, 0, 0);
  // Puts the chart beneath its siblings whatever the order in which they became children of the
  // band.
  chart->lower();
  return band;
}

}  // namespace vc::app
