/*
 * Keeps a multiple choice behind a button whose caption sums it up. SetOptions takes the offered
 * values, Rebuild turns options_ and selected_ into check boxes, and a user's tick goes through
 * Toggle to Changed. selected_ stays a subset of options_. Changed follows user actions and not
 * SetOptions, so a listener may call SetOptions from its handler without starting a loop.
 */
#include "VelmorinCharts.App/journal/DiarySelectionButton.h"

#include <QCheckBox>
#include <QFrame>
#include <QVBoxLayout>
#include <algorithm>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/Flyout.h"

namespace vc::app {

DiarySelectionButton::DiarySelectionButton(const QString& title, QWidget* parent)
    : QPushButton(parent),
      title_(title),
      flyout_(NewFlyout(this, QStringLiteral("SelectionFlyout"))),
      list_(new QVBoxLayout) {
  setMinimumHeight(32);
  setCursor(Qt::PointingHandCursor);
  setStyleSheet(QStringLiteral("QPushButton { padding: 4px 14px; }"));

  list_->setContentsMargins(0, 0, 0, 0);
  list_->setSpacing(4);
  auto* options = new QWidget;
  options->setMinimumWidth(160);
  options->setLayout(list_);
  auto* clear = ButtonIcons::WithIcon(new QPushButton(QStringLiteral("Quitar filtro")), FunnelIcon);
  clear->setObjectName(QStringLiteral("ClearFilterButton"));
  auto* column = new QVBoxLayout(flyout_);
  column->setContentsMargins(10, 10, 10, 10);
  column->setSpacing(6);
  column->addWidget(options);
  column->addWidget(clear);

  connect(this, &QPushButton::clicked, this, [this] { ShowFlyoutBelow(flyout_, this); });
  connect(clear, &QPushButton::clicked, this, &DiarySelectionButton::ClearSelection);
  ShowTitle();
}

// The input may repeat values, for instance one per trade: "ES", "NQ", "ES" becomes two options.
void DiarySelectionButton::SetOptions(const std::vector<std::string>& values) {
  std::vector<std::string> distinct;
  for (const std::string& value : values) {
    if (std::ranges::find(distinct, value) == distinct.end()) distinct.push_back(value);
  }
  // The stable sort leaves values that differ only in case in the order they first came.
  std::ranges::stable_sort(distinct, [](const std::string& a, const std::string& b) {
    return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) < 0;
  });
  // Unchanged options keep the existing boxes, so a refresh set off by a tick doesn't replace the
  // box just clicked.
  if (distinct == options_) return;
  options_ = std::move(distinct);
  std::erase_if(selected_, [this](const std::string& value) {
    return std::ranges::find(options_, value) == options_.end();
  });
  Rebuild();
}

std::optional<std::set<std::string>> DiarySelectionButton::Selected() const {
  if (selected_.empty()) return std::nullopt;
  return selected_;
}

void DiarySelectionButton::Toggle(const std::string& option, bool checked) {
  if (checked) {
    selected_.insert(option);
  } else {
    selected_.erase(option);
  }
  ShowTitle();
  emit Changed();
}

void DiarySelectionButton::ClearSelection() {
  selected_.clear();
  // New boxes are built from the empty set instead of unticking the old ones, so Changed is raised
  // once and not per box.
  Rebuild();
  emit Changed();
}

void DiarySelectionButton::Rebuild() {
  rebuilding_ = true;
  while (QLayoutItem* item = list_->takeAt(0)) {
    // Deleted later: the box being replaced may be the one whose toggle runs this.
    if (QWidget* box = item->widget()) {
      box->hide();
      box->setParent(nullptr);
      box->deleteLater();
    }
    // Deleting a layout item leaves its widget alone, hence the separate deleteLater above.
    delete item;
  }
  for (const std::string& option : options_) {
    auto* box = new QCheckBox(QString::fromStdString(option));
    // Ticked before the signal is connected, so restoring the state doesn't count as a user's
    // action.
    box->setChecked(selected_.contains(option));
    // The option is captured by value, since options_ can be replaced while the box still exists.
    connect(box, &QCheckBox::toggled, this, [this, option](bool checked) {
      if (!rebuilding_) Toggle(option, checked);
    });
    list_->addWidget(box);
  }
  rebuilding_ = false;
  ShowTitle();
}

void DiarySelectionButton::ShowTitle() {
  QString text = title_ + QStringLiteral(": ");
  if (selected_.empty()) {
    text += QStringLiteral("todos");
  } else if (selected_.size() == 1) {
    text += QString::fromStdString(*selected_.begin());
  } else {
    text += QString::number(selected_.size());
  }
  ButtonIcons::SetText(this, text, FunnelIcon);
}

}  // namespace vc::app
