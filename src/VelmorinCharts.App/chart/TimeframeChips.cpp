/*
 * Builds a row of buttons from the lists given to Show and turns clicks and menu choices into
 * signals. Each Show discards the old buttons and makes new ones, so button pointers taken from an
 * earlier Show go stale. The handlers hold the raw timeframe pointers and emit them, so those
 * objects must stay valid while the buttons can be used. Emitting a signal does not alter the row
 * by itself.
 */
#include "VelmorinCharts.App/chart/TimeframeChips.h"

#include <QHBoxLayout>
#include <QMenu>

namespace vc::app {
namespace {

// A string view need not end in a null character, so its size is passed along.
QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The QPushButton selector matters: a style set on a chip also reaches its child menu, which a
// bare rule would restyle.
QString ChipLook(const char* background, const char* foreground) {
  return QStringLiteral(
             "QPushButton { background-color: %1; color: %2; border: none; border-radius: 6px; "
             "min-width: 46px; padding: 3px 10px 3px 10px; font-size: 12px; font-weight: 600; "
             "text-align: center; }")
      .arg(QLatin1String(background), QLatin1String(foreground));
}

// The menu pops up without blocking: nothing waits in a nested event loop.
void PopUpOnRequest(QWidget* owner, QMenu* menu) {
  // This policy makes the widget emit the signal instead of handling the request itself. The point
  // arrives in the owner's coordinates, while popup wants global ones.
  owner->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(owner, &QWidget::customContextMenuRequested, menu,
                   [owner, menu](const QPoint& point) { menu->popup(owner->mapToGlobal(point)); });
}

}  // namespace

TimeframeChips::TimeframeChips(QWidget* parent) : QWidget(parent), layout_(new QHBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(6);
  layout_->setAlignment(Qt::AlignVCenter);
}

void TimeframeChips::Show(const std::vector<const core::Timeframe*>& chips,
                          const core::Timeframe& current,
                          const std::vector<const core::Timeframe*>& addable) {
  chips_.clear();
  // Show may run inside a chip's own click or menu: the old buttons go once it has returned.
  while (QLayoutItem* item = layout_->takeAt(0)) {
    // Deleting a layout item leaves its widget alive, so the widget is dealt with separately. It
    // is hidden at once because deleteLater acts only later, and the old button would show beside
    // the new ones until then.
    if (QWidget* old = item->widget()) {
      old->hide();
      old->deleteLater();
    }
    delete item;
  }
  for (const core::Timeframe* timeframe : chips) {
    // Compared by code, not by address, so a different object for the same timeframe still
    // matches.
    const bool selected = timeframe->Code == current.Code;
    // The current chip and the last one left cannot be removed.
    QPushButton* chip = BuildChip(timeframe, selected, chips.size() > 1 && !selected);
    chips_.push_back(chip);
    layout_->addWidget(chip, 0, Qt::AlignVCenter);
  }
  add_button_ = BuildAddButton(addable);
  layout_->addWidget(add_button_, 0, Qt::AlignVCenter);
}

QPushButton* TimeframeChips::BuildChip(const core::Timeframe* timeframe, bool selected,
                                       bool removable) {
  static const QString selected_look = ChipLook(SelectedBackground, SelectedText);
  static const QString chip_look = ChipLook(ChipBackground, ChipText);
  const QString label = Text(timeframe->Label);
  auto* chip = new QPushButton(label, this);
  chip->setAutoDefault(false);
  // A click leaves the keyboard focus where it was.
  chip->setFocusPolicy(Qt::NoFocus);
  chip->setCursor(Qt::PointingHandCursor);
  chip->setStyleSheet(selected ? selected_look : chip_look);
  chip->setToolTip(selected ? QStringLiteral("Temporalidad actual (") + label + u')'
                            : QStringLiteral("Cambiar a ") + label);
  // The selected chip is connected too, so the receiver can be told to choose the timeframe it
  // already shows.
  connect(chip, &QPushButton::clicked, this, [this, timeframe] { emit Chosen(timeframe); });
  if (removable) {
    // The menu is a child of the chip and is deleted with it.
    auto* menu = new QMenu(chip);
    QAction* remove =
        menu->addAction(QStringLiteral("Quitar ") + label + QStringLiteral(" de la barra"));
    connect(remove, &QAction::triggered, this,
            [this, timeframe] { emit RemoveRequested(timeframe); });
    PopUpOnRequest(chip, menu);
  }
  return chip;
}

QPushButton* TimeframeChips::BuildAddButton(const std::vector<const core::Timeframe*>& addable) {
  auto* button = new QPushButton(QStringLiteral("+"), this);
  button->setAutoDefault(false);
  button->setFocusPolicy(Qt::NoFocus);
  button->setCursor(Qt::PointingHandCursor);
  // Twice the 14 px radius in the style below, which makes the ends round; change both together.
  button->setFixedWidth(28);
  button->setStyleSheet(
      QStringLiteral("QPushButton { background-color: %1; color: %2; border: none; "
                     "border-radius: 14px; padding: 1px 0px 1px 0px; font-size: 14px; "
                     "text-align: center; }")
          .arg(QLatin1String(ChipBackground), QLatin1String(ChipText)));
  button->setToolTip(QStringLiteral("Anadir otra temporalidad a esta barra"));
  // With nothing to add the button keeps its place in the row but is disabled.
  button->setEnabled(!addable.empty());
  auto* menu = new QMenu(button);
  for (const core::Timeframe* timeframe : addable) {
    QAction* add = menu->addAction(Text(timeframe->Label));
    connect(add, &QAction::triggered, this, [this, timeframe] { emit AddRequested(timeframe); });
  }
  // Opens at the button's lower left corner.
  connect(button, &QPushButton::clicked, menu,
          [button, menu] { menu->popup(button->mapToGlobal(QPoint(0, button->height()))); });
  return button;
}

}  // namespace vc::app
