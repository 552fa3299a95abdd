/*
 * Builds a vertical strip of icon buttons, keeps it within the available height and connects it to
 * a chart. A click emits a request computed from the stored highlight state; the chart's change
 * signals come back through the Highlight methods, which update that state and the button colours.
 * On each resize the entries that do not fit are hidden, and the menu is filled from the hidden
 * buttons when it is opened. Both steps work on the same ordered entry list, so the constructor's
 * order decides what gives way first.
 */
#include "VelmorinCharts.App/chart/DrawingToolbar.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QVBoxLayout>
#include <algorithm>

#include "VelmorinCharts.App/chart/FootprintChartControl.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/dialogs/PathIcon.h"
#include "core/drawings/DrawingKinds.h"

namespace vc::app {
namespace {

using core::DrawingKind;

constexpr QRgb kBackground = 0xFF14171C;
constexpr QRgb kBorder = 0xFF2B3138;
constexpr QRgb kIconStroke = 0xFFC9D1D9;
constexpr int kIconBox = 20;
constexpr double kIconStrokeWidth = 1.5;
constexpr int kSpacing = 4;

constexpr auto kVolumeProfileIcon =
    "M3,3 L3,17 M3,5 L9,5 M3,8 L13,8 M3,11 L17,11 M3,14 L11,14 M3,17 L7,17";
constexpr auto kMeasureIcon =
    "M2.5,13.5 L13.5,2.5 L17.5,6.5 L6.5,17.5 Z M5.5,10.5 L7.5,12.5 M8.5,7.5 L10.5,9.5 "
    "M11.5,4.5 L13.5,6.5";
constexpr auto kUndoIcon = "M6,6 L3,9 L6,12 M3,9 L12,9 A5,5 0 0 1 12,19 L8,19";
constexpr auto kMoreIcon =
    "M4,10 A1.5,1.5 0 1 1 7,10 A1.5,1.5 0 1 1 4,10 M8.5,10 A1.5,1.5 0 1 1 11.5,10 "
    "A1.5,1.5 0 1 1 8.5,10 M13,10 A1.5,1.5 0 1 1 16,10 A1.5,1.5 0 1 1 13,10";

// HexRgb leaves out the alpha byte: 0xFF2D4A7A becomes "#2d4a7a".
QString Css(QRgb color) { return QColor::fromRgb(color).name(QColor::HexRgb); }

// The button is created without a parent; adding it to the toolbar's layout gives it one, and with
// that an owner.
QPushButton* IconButton(const char* icon, const QString& tip) {
  auto* button = new QPushButton;
  button->setFixedSize(DrawingToolbar::ButtonWidth, DrawingToolbar::ButtonHeight);
  button->setToolTip(tip);
  button->setCursor(Qt::PointingHandCursor);
  // The chart keeps the keyboard, so Esc still cancels the tool just picked.
  button->setFocusPolicy(Qt::NoFocus);
  auto* content = new QHBoxLayout(button);
  content->setContentsMargins(0, 0, 0, 0);
  auto* path = new PathIcon(ParsePathData(QString::fromUtf8(icon)), QColor::fromRgb(kIconStroke),
                            kIconStrokeWidth, QSize(kIconBox, kIconBox), PathIcon::Fit::Pixels);
  // The icon lies on top of the button, so without this it would be the widget under the pointer
  // and take the mouse events first.
  path->setAttribute(Qt::WA_TransparentForMouseEvents);
  content->addWidget(path, 0, Qt::AlignCenter);
  return button;
}

}  // namespace

// The order here is the order of the buttons from the top, and so also decides which tools move to
// the menu first when space runs out: the later ones.
const std::array<DrawingToolbar::Tool, 8>& DrawingToolbar::Tools() {
  static const std::array<Tool, 8> tools = {{
      {DrawingKind::HorizontalRay,
       "M3,10 L17,10 M14,7 L17,10 L14,13 M3,7.5 A2.5,2.5 0 1 1 3,12.5 A2.5,2.5 0 1 1 3,7.5"},
      {DrawingKind::HorizontalLine, "M2,10 L18,10"},
      {DrawingKind::TrendLine,
       "M3,16 L17,4 M3,14 A2,2 0 1 1 3,18 A2,2 0 1 1 3,14 M17,2 A2,2 0 1 1 17,6 A2,2 0 1 1 17,2"},
      {DrawingKind::Rectangle, "M3,5 L17,5 L17,15 L3,15 Z"},
      {DrawingKind::FibRetracement, "M2,3 L18,3 M2,7.5 L18,7.5 M2,12 L18,12 M2,17 L18,17"},
      {DrawingKind::FibExtension,
       "M2,17 L18,17 M2,12 L13,12 M2,7 L18,7 M2,3 L18,3 M13,12 L13,17 M13,12 L10,15 M13,12 "
       "L16,15"},
      {DrawingKind::Long,
       "M6,4 L6,16 M6,4 L11,4 A3,3 0 0 1 11,10 L6,10 M6,10 L12,10 A3,3 0 0 1 12,16 L6,16"},
      {DrawingKind::Short,
       "M14,6.5 C14,3.5 6,3.5 6,7.5 C6,11.5 14,8.5 14,12.5 C14,16.5 6,16.5 6,13.5"},
  }};
  return tools;
}

DrawingToolbar::DrawingToolbar(QWidget* parent) : KitPanel(parent) {
  setObjectName(QStringLiteral("DrawingToolbar"));
  SetBackground(QColor::fromRgb(kBackground));
  SetBorder(QColor::fromRgb(kBorder), QMargins(0, 0, 1, 0));
  SetPadding(QMargins(kSpacing, kSpacing, kSpacing, kSpacing));

  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kSpacing);
  for (const Tool& tool : Tools()) {
    QPushButton* button =
        IconButton(tool.Icon, QString::fromUtf8(core::DrawingKinds::Label(tool.Kind)));
    // The kind is captured by value, but highlighted_ is read at the time of the click. With
    // Rectangle highlighted, a click on Rectangle emits none and a click on TrendLine emits
    // TrendLine.
    connect(button, &QPushButton::clicked, this, [this, kind = tool.Kind] {
      emit ToolSelected(highlighted_ == kind ? std::nullopt : std::optional(kind));
    });
    tools_.emplace_back(tool.Kind, button);
    stack->addWidget(button);
  }
  volume_profile_ = IconButton(kVolumeProfileIcon, QString::fromUtf8(VolumeProfileTip));
  connect(volume_profile_, &QPushButton::clicked, this,
          [this] { emit VolumeProfileSelected(!volume_profile_on_); });
  stack->addWidget(volume_profile_);
  measure_ = IconButton(kMeasureIcon, QString::fromUtf8(MeasureTip));
  connect(measure_, &QPushButton::clicked, this, [this] { emit MeasureSelected(!measure_on_); });
  stack->addWidget(measure_);

  auto* separator_box = new QWidget;
  auto* separator_layout = new QVBoxLayout(separator_box);
  separator_layout->setContentsMargins(0, 2, 0, 2);
  auto* separator = new KitPanel;
  separator->setObjectName(QStringLiteral("DrawingToolbarSeparator"));
  separator->SetBackground(QColor::fromRgb(kBorder));
  separator->setFixedHeight(1);
  separator_layout->addWidget(separator);
  stack->addWidget(separator_box);

  undo_ = IconButton(kUndoIcon, QString::fromUtf8(UndoTip));
  connect(undo_, &QPushButton::clicked, this, &DrawingToolbar::UndoRequested);
  stack->addWidget(undo_);

  for (const auto& [kind, button] : tools_) entries_.push_back(button);
  // FitButtons finds the separator as the second entry from the end, so it has to stay directly
  // before undo and undo has to stay last.
  entries_.insert(entries_.end(), {volume_profile_, measure_, separator_box, undo_});

  more_ = IconButton(kMoreIcon, QString::fromUtf8(MoreTip));
  // This button is not in entries_: FitButtons reserves its height separately and the menu must
  // not list it.
  more_->hide();
  more_menu_ = new QMenu(this);
  connect(more_, &QPushButton::clicked, this, &DrawingToolbar::OpenMoreMenu);
  stack->addWidget(more_);
  stack->addStretch(1);

  // Gives every button its idle style sheet from the start; until then they have the platform's
  // look.
  for (const auto& [kind, button] : tools_) SetActive(button, false);
  SetActive(volume_profile_, false);
  SetActive(measure_, false);
  SetActive(undo_, false);
  SetActive(more_, false);
}

void DrawingToolbar::resizeEvent(QResizeEvent* event) {
  KitPanel::resizeEvent(event);
  FitButtons();
}

// Decides in two passes: first whether all entries fit without the "more" button, then, if not,
// how many fit beside it. Hidden entries are still measured, so they come back when the strip
// grows.
void DrawingToolbar::FitButtons() {
  // The height the stack gives an entry: the buttons' fixed one, the separator's hint.
  const auto height_of = [](const QWidget* entry) {
    return std::max(entry->minimumHeight(), entry->sizeHint().height());
  };
  const int room = contentsRect().height();
  // Starts one gap below zero because n entries have n - 1 gaps between them. Eleven buttons of
  // 32, a separator of 5 and eleven gaps of 4 need 401 pixels. With room for 300, the count below
  // starts at 32 for the "more" button and adds 36 per tool: seven reach 284, the eighth would
  // reach 320 and is hidden.
  int needed = -kSpacing;
  for (const QWidget* entry : entries_) needed += height_of(entry) + kSpacing;
  // Squeezed, the stacked buttons would be drawn over one another.
  int used = needed <= room ? 0 : ButtonHeight;
  bool fits = true;
  for (QWidget* entry : entries_) {
    used += height_of(entry) + kSpacing;
    // Once false, this stays false, so a small entry after the first one that does not fit is
    // hidden too and the order has no holes.
    fits = fits && (needed <= room || used <= room);
    entry->setVisible(fits);
  }
  // A separator with nothing below it separates nothing.
  if (!undo_->isVisibleTo(this)) entries_[entries_.size() - 2]->setVisible(false);
  more_->setVisible(needed > room);
}

void DrawingToolbar::OpenMoreMenu() {
  more_menu_->clear();
  for (QWidget* entry : entries_) {
    auto* button = qobject_cast<QPushButton*>(entry);
    // The separator fails the cast and is skipped. isVisibleTo tells whether the entry itself was
    // hidden within the strip, independent of whether the toolbar is on screen.
    if (button == nullptr || button->isVisibleTo(this)) continue;
    // The action clicks the hidden button itself, so a choice from the menu takes the same path as
    // a click on the strip, including the toggling.
    more_menu_->addAction(QIcon(button->grab()), button->toolTip(), button, &QPushButton::click);
  }
  more_menu_->popup(more_->mapToGlobal(QPoint(more_->width(), 0)));
}

void DrawingToolbar::Highlight(std::optional<core::DrawingKind> kind) {
  highlighted_ = kind;
  // An empty optional equals no tool, so every button turns idle in that case.
  for (const auto& [tool, button] : tools_) SetActive(button, kind == tool);
}

void DrawingToolbar::HighlightVolumeProfile(bool on) {
  volume_profile_on_ = on;
  SetActive(volume_profile_, on);
}

void DrawingToolbar::HighlightMeasure(bool on) {
  measure_on_ = on;
  SetActive(measure_, on);
}

QPushButton* DrawingToolbar::ToolButton(core::DrawingKind kind) const {
  for (const auto& [tool, button] : tools_) {
    if (tool == kind) return button;
  }
  return nullptr;
}

void DrawingToolbar::SetActive(QPushButton* button, bool active) {
  button->setStyleSheet(
      QStringLiteral("QPushButton { background: %1; border: none; border-radius: 4px; "
                     "padding: 0; }")
          .arg(Css(active ? ActiveBackground : IdleBackground)));
}

// The two directions do not loop, because the Highlight methods emit nothing. Each call adds a
// full set of connections, so a second call for the same chart would deliver every click twice.
void DrawingToolbar::AttachTo(FootprintChartControl& chart) {
  connect(this, &DrawingToolbar::ToolSelected, &chart, &FootprintChartControl::SetTool);
  connect(this, &DrawingToolbar::UndoRequested, &chart, &FootprintChartControl::UndoLastDrawing);
  connect(this, &DrawingToolbar::VolumeProfileSelected, &chart,
          &FootprintChartControl::SetVolumeProfileTool);
  connect(this, &DrawingToolbar::MeasureSelected, &chart, &FootprintChartControl::SetMeasureTool);
  // The toolbar shows what the chart has actually switched to.
  connect(&chart, &FootprintChartControl::ToolChanged, this, &DrawingToolbar::Highlight);
  connect(&chart, &FootprintChartControl::VolumeProfileToolChanged, this,
          &DrawingToolbar::HighlightVolumeProfile);
  connect(&chart, &FootprintChartControl::MeasureToolChanged, this,
          &DrawingToolbar::HighlightMeasure);
}

}  // namespace vc::app
