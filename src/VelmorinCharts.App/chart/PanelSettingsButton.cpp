/*
 * Builds the gear button and its popup, and turns edits in the popup into signals for the owner.
 * Values travel the other way through the Show methods, which raise updating_ while they fill the
 * controls so that the handlers stay silent and the owner's own values do not come back as user
 * choices. The current zoom is asked of the owner's callback when the popup opens and again when
 * the user adopts it.
 */
#include "VelmorinCharts.App/chart/PanelSettingsButton.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/OptionalNumberBox.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/dialogs/PathIconEngine.h"
#include "core/settings/Preferences.h"
#include "core/util/Rounding.h"

namespace vc::app {
namespace {

// A rim with eight teeth around a hub, in the 16-unit box of the kit's icons.
constexpr auto kGearIcon =
    "M12.5,8 A4.5,4.5 0 1 1 3.5,8 A4.5,4.5 0 1 1 12.5,8 Z "
    "M10,8 A2,2 0 1 1 6,8 A2,2 0 1 1 10,8 Z "
    "M12.5,8 H15 M1,8 H3.5 M8,1 V3.5 M8,12.5 V15 "
    "M11.18,4.82 L12.95,3.05 M4.82,4.82 L3.05,3.05 M4.82,11.18 L3.05,12.95 "
    "M11.18,11.18 L12.95,12.95";
constexpr auto kMagnifierIcon =
    "M7,2.5 A4.5,4.5 0 1 0 7,11.5 A4.5,4.5 0 1 0 7,2.5 Z M10.3,10.3 L14,14 M5,7 H9 M7,5 V9";
constexpr QRgb kGrey = 0xFF808080;
constexpr double kIconStroke = 1.6;
constexpr int kIconSize = 16;
constexpr int kFlyoutSpacing = 8;
constexpr int kFlyoutMinWidth = 220;
constexpr int kZoomBoxWidth = 130;
constexpr int kSizeBoxWidth = 120;
constexpr int kHintSize = 12;
constexpr int kZoomDecimals = 2;

QLabel* GreyText(const QString& text = QString()) {
  auto* label = new QLabel(text);
  QFont font = label->font();
  font.setPixelSize(kHintSize);
  label->setFont(font);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(kGrey));
  label->setPalette(palette);
  return label;
}

}  // namespace

PanelSettingsButton::PanelSettingsButton(QWidget* parent) : QToolButton(parent) {
  // The icon takes ownership of the engine.
  setIcon(QIcon(new PathIconEngine(ParsePathData(QString::fromUtf8(kGearIcon)),
                                   QColor::fromRgb(kGrey), nullptr, kIconStroke)));
  setIconSize(QSize(kIconSize, kIconSize));
  setAutoRaise(true);
  setStyleSheet(
      QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px 6px; }"));
  setToolTip(QStringLiteral("Preferencias de este panel"));
  setCursor(Qt::PointingHandCursor);

  // A popup closes on a click outside it, and that click still reaches what it was on.
  flyout_ = new QFrame(this, Qt::Popup);
  flyout_->setFrameShape(QFrame::StyledPanel);
  flyout_->setMinimumWidth(kFlyoutMinWidth);
  auto* stack = new QVBoxLayout(flyout_);
  stack->setSpacing(kFlyoutSpacing);

  auto* heading = new QLabel(QStringLiteral("Mostrar las cifras desde el zoom"));
  QFont bold = heading->font();
  bold.setWeight(QFont::DemiBold);
  heading->setFont(bold);
  stack->addWidget(heading);

  zoom_box_ = new OptionalNumberBox;
  zoom_box_->setRange(MinZoom, MaxZoom);
  zoom_box_->setSingleStep(0.05);
  zoom_box_->SetShownDecimals(kZoomDecimals);
  zoom_box_->setFixedWidth(kZoomBoxWidth);
  zoom_box_->SetValue(std::nullopt);  // until the owner shows its value
  stack->addWidget(zoom_box_, 0, Qt::AlignLeft);

  zoom_hint_ = GreyText();
  stack->addWidget(zoom_hint_);

  use_current_zoom_ = new QPushButton(QStringLiteral("Usar el zoom actual"));
  ButtonIcons::WithIcon(use_current_zoom_, QString::fromUtf8(kMagnifierIcon));
  use_current_zoom_->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 10px; }"));
  stack->addSpacing(4);
  stack->addWidget(use_current_zoom_, 0, Qt::AlignLeft);

  lower_section_ = BuildLowerTimeframeSection();
  stack->addWidget(lower_section_);
  // Only the section is hidden, not its controls, so showing it is enough to make the whole block
  // appear.
  lower_section_->hide();

  connect(this, &QToolButton::clicked, this, &PanelSettingsButton::Open);
  connect(use_current_zoom_, &QPushButton::clicked, this, &PanelSettingsButton::UseCurrentZoom);
  connect(zoom_box_, &OptionalNumberBox::ValueChanged, this, [this](std::optional<double> zoom) {
    // An emptied box carries no zoom and is not reported, so the owner keeps the last one it was
    // told.
    if (!updating_ && zoom) emit NumbersMinZoomChanged(*zoom);
  });
  connect(lower_check_, &QCheckBox::stateChanged, this, [this](int state) {
    // A third, undetermined state counts as off.
    if (!updating_) emit LowerTimeframeWindowChanged(state == Qt::Checked);
  });
  // Both boxes lead to the same slot because the signal carries the pair; the slot reads the two
  // values itself and ignores the one sent.
  connect(width_box_, &OptionalNumberBox::ValueChanged, this, &PanelSettingsButton::OnSizeChanged);
  connect(height_box_, &OptionalNumberBox::ValueChanged, this, &PanelSettingsButton::OnSizeChanged);
}

// The widgets are made without a parent; the layouts hand them to the section, and the popup's
// layout adopts the section when the constructor adds it.
QWidget* PanelSettingsButton::BuildLowerTimeframeSection() {
  auto* section = new QWidget;
  auto* stack = new QVBoxLayout(section);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kFlyoutSpacing);
  lower_check_ = new QCheckBox(QStringLiteral("Ventana de temporalidad inferior (LTF)"));
  stack->addWidget(lower_check_);
  stack->addWidget(GreyText(QStringLiteral("Tama\u00f1o de la ventana LTF (p\u00edxeles)")));
  auto* sizes = new QHBoxLayout;
  sizes->setSpacing(10);
  width_box_ =
      SizeBox(core::Preferences::MinLowerTimeframeWidth, core::Preferences::MaxLowerTimeframeWidth);
  height_box_ = SizeBox(core::Preferences::MinLowerTimeframeHeight,
                        core::Preferences::MaxLowerTimeframeHeight);
  sizes->addWidget(new QLabel(QStringLiteral("Ancho")), 0, Qt::AlignVCenter);
  sizes->addWidget(width_box_);
  sizes->addWidget(new QLabel(QStringLiteral("Alto")), 0, Qt::AlignVCenter);
  sizes->addWidget(height_box_);
  sizes->addStretch(1);
  stack->addLayout(sizes);
  return section;
}

OptionalNumberBox* PanelSettingsButton::SizeBox(int minimum, int maximum) {
  auto* box = new OptionalNumberBox;
  box->setRange(minimum, maximum);
  box->setSingleStep(10);
  box->SetShownDecimals(0);
  box->setFixedWidth(kSizeBoxWidth);
  // Starts empty, so OnSizeChanged has no complete pair to report until both boxes have been
  // filled.
  box->SetValue(std::nullopt);
  return box;
}

void PanelSettingsButton::Show(double zoom) {
  updating_ = true;
  // The box gets the rounded value, so a stored zoom of 0.267 appears as 0.27.
  zoom_box_->SetValue(core::RoundHalfEven(zoom, kZoomDecimals));
  updating_ = false;
}

void PanelSettingsButton::ShowLowerTimeframeSize(int width, int height) {
  // One guard spans both boxes: without it, a change signalled by the first would pair the new
  // width with the old height.
  updating_ = true;
  width_box_->SetValue(width);
  height_box_->SetValue(height);
  updating_ = false;
}

void PanelSettingsButton::ShowLowerTimeframeWindow(bool on) {
  updating_ = true;
  lower_check_->setChecked(on);
  updating_ = false;
}

void PanelSettingsButton::Open() {
  // The hint is written at each opening and does not follow the zoom while the popup stays open;
  // without a callback it is blank.
  zoom_hint_->setText(current_zoom_ ? QStringLiteral("Zoom actual: ") +
                                          QLocale().toString(current_zoom_(), 'f', kZoomDecimals)
                                    : QString());
  // Measured again at each opening, since the hint text and the visibility of the lower section
  // change the size needed.
  flyout_->adjustSize();
  // A popup is a window of its own and is placed in screen coordinates, here with its top-left
  // corner at the button's bottom-left.
  flyout_->move(mapToGlobal(QPoint(0, height())));
  flyout_->show();
}

void PanelSettingsButton::UseCurrentZoom() {
  if (!current_zoom_) return;
  const double current = current_zoom_();
  // Clamping would let a NaN through, because every comparison with it is false, so it is turned
  // away first.
  if (std::isnan(current)) return;
  // Brings the zoom into the box's range and to its two decimals: 0.1 becomes 0.26, 1.234 becomes
  // 1.23 and 5 becomes 3.
  const double zoom = core::RoundHalfEven(std::clamp(current, MinZoom, MaxZoom), kZoomDecimals);
  // Read before the box changes, so that the comparison below sees the old value. Adopting the
  // zoom already in the box emits nothing there, while an empty box differs from any number and is
  // reported.
  const std::optional<double> before = zoom_box_->Value();
  zoom_box_->SetValue(zoom);
  if (before != zoom) emit NumbersMinZoomChanged(zoom);
}

void PanelSettingsButton::OnSizeChanged() {
  if (updating_) return;
  const std::optional<double> width = width_box_->Value();
  const std::optional<double> height = height_box_->Value();
  // A size is reported only as a complete pair; while one box is empty, an edit in the other is
  // not passed on.
  if (!width || !height) return;
  // Fractions are cut off rather than rounded: 359.9 is reported as 359.
  emit LowerTimeframeSizeChanged(core::SaturatingToInt32(std::trunc(*width)),
                                 core::SaturatingToInt32(std::trunc(*height)));
}

}  // namespace vc::app
