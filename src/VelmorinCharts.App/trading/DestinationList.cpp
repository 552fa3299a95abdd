/*
 * Keeps a combo box and the destination it stands for in step. Changes made by the code go through
 * Show, which raises selecting_ so that OnIndexChanged ignores them; any other change to a valid
 * index counts as the user's pick, ends the following of the chart source and emits Chosen.
 */
#include "VelmorinCharts.App/trading/DestinationList.h"

#include <string>

namespace vc::app {

DestinationList::DestinationList(QComboBox* box, QObject* parent) : QObject(parent), box_(box) {
  connect(box_, &QComboBox::currentIndexChanged, this,
          [this](int index) { OnIndexChanged(index); });
}

void DestinationList::Rebuild(bool with_rithmic, const std::vector<core::CopyGroup>& groups) {
  // The label is copied before choices_ is replaced, because the old index may point at another
  // entry in the new list.
  std::optional<std::string> remembered;
  const int selected = box_->currentIndex();
  if (selected >= 0 && selected < static_cast<int>(choices_.size())) {
    remembered = choices_[static_cast<size_t>(selected)].Label;
  }
  choices_ = core::DestinationChoices::Build(with_rithmic, groups);
  selecting_ = true;
  box_->clear();
  for (const core::DestinationChoice& choice : choices_) {
    box_->addItem(QString::fromStdString(choice.Label));
  }
  selecting_ = false;
  Show(core::DestinationChoices::IndexOfLabel(choices_, remembered));
  // Show silenced the signal, so the kind and group are taken here explicitly.
  Take(box_->currentIndex());
}

void DestinationList::Select(core::ChartSource kind) {
  kind_ = kind;
  group_.reset();
  Show(core::DestinationChoices::FirstOfKind(choices_, kind));
}

void DestinationList::Show(int index) {
  selecting_ = true;
  box_->setCurrentIndex(index);
  selecting_ = false;
}

void DestinationList::Take(int index) {
  if (index < 0 || index >= static_cast<int>(choices_.size())) return;
  kind_ = choices_[static_cast<size_t>(index)].Kind;
  group_ = choices_[static_cast<size_t>(index)].Group;
}

void DestinationList::OnIndexChanged(int index) {
  if (selecting_ || index < 0) return;
  follows_chart_source_ = false;
  Take(index);
  emit Chosen();
}

}  // namespace vc::app
