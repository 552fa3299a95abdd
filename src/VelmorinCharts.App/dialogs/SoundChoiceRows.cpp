/*
 * Builds one grid line per entry of core::SoundEvents::All and keeps, next to each combo box, the
 * list of choices that filled it, so a box index is also an index into that row's Choices. The
 * constructor preselects the stored sounds; after that the boxes themselves hold the state.
 * Selected() and the "Probar" buttons both read it through SelectedValue(), so a preview plays the
 * same value that would be handed back.
 */
#include "VelmorinCharts.App/dialogs/SoundChoiceRows.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"

namespace vc::app {

namespace {

constexpr auto kPlayIcon = u"M5,3 L12.5,8 L5,13 Z";
constexpr int kRowSpacing = 8;
constexpr int kTryMargin = 8;

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

}  // namespace

SoundChoiceRows::SoundChoiceRows(const core::SoundSettings& sounds, SoundPlayer& player,
                                 QWidget* parent)
    : QWidget(parent), player_(player) {
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(kRowSpacing);
  rows_.reserve(core::SoundEvents::All.size());
  for (const core::SoundEvent& event : core::SoundEvents::All) {
    const std::string current = sounds.For(event.Key);
    Row row{std::string(event.Key), player_.Choices(CustomFile(current)), new QComboBox,
            new QPushButton};
    row.Box->setObjectName(Q(event.Key));
    row.Box->setMinimumWidth(BoxMinWidth);
    for (const SoundChoice& choice : row.Choices) row.Box->addItem(Q(choice.Label));
    // A stored value that is not among the choices lands on entry 0, so Selected() then returns
    // that entry's value even if the user touches nothing.
    row.Box->setCurrentIndex(IndexOf(row.Choices, current));
    row.Try->setCursor(Qt::PointingHandCursor);
    ButtonIcons::SetText(row.Try, QStringLiteral("Probar"), QString::fromUtf16(kPlayIcon));
    // The button captures the row's position, not a reference to the local row, which is moved
    // into rows_ at the end of this pass. The index becomes valid with that push_back.
    const size_t index = rows_.size();
    connect(row.Try, &QPushButton::clicked, this,
            [this, index] { player_.Play(SelectedValue(rows_[index])); });

    auto* line = new QWidget;
    auto* grid = new QGridLayout(line);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(0);
    grid->addWidget(KitLabel(Q(event.Label), 0, DialogKit::PrimaryText), 0, 0, Qt::AlignVCenter);
    grid->addWidget(row.Box, 0, 1, Qt::AlignVCenter);
    grid->addItem(new QSpacerItem(kTryMargin, 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 2);
    grid->addWidget(row.Try, 0, 3, Qt::AlignVCenter);
    // The label column takes all spare width, which keeps the boxes and buttons of the separate
    // grids lined up at the right edge.
    grid->setColumnStretch(0, 1);
    stack->addWidget(line);
    rows_.push_back(std::move(row));
  }
}

// "file:a.wav" gives "a.wav", and a bare "file:" gives an empty path rather than none.
std::optional<std::string> SoundChoiceRows::CustomFile(std::string_view choice) {
  if (!choice.starts_with(core::SoundSettings::FilePrefix)) return std::nullopt;
  return std::string(choice.substr(core::SoundSettings::FilePrefix.size()));
}

int SoundChoiceRows::IndexOf(const std::vector<SoundChoice>& choices, std::string_view value) {
  for (size_t i = 0; i < choices.size(); ++i) {
    if (choices[i].Value == value) return static_cast<int>(i);
  }
  return 0;
}

// A combo box without a selection reports index -1, which falls back to entry 0. Choices must
// therefore hold at least one entry. The returned reference points into the row and lives only as
// long as its Choices do.
const std::string& SoundChoiceRows::SelectedValue(const Row& row) {
  const int index = row.Box->currentIndex();
  const bool valid = index >= 0 && static_cast<size_t>(index) < row.Choices.size();
  return row.Choices[valid ? static_cast<size_t>(index) : 0].Value;
}

core::SoundSettings SoundChoiceRows::Selected() const {
  std::vector<core::SoundSettings::Entry> entries;
  entries.reserve(rows_.size());
  for (const Row& row : rows_) entries.emplace_back(row.EventKey, SelectedValue(row));
  return core::SoundSettings(entries);
}

const SoundChoiceRows::Row* SoundChoiceRows::Find(std::string_view event_key) const {
  for (const Row& row : rows_) {
    if (row.EventKey == event_key) return &row;
  }
  return nullptr;
}

QComboBox* SoundChoiceRows::Box(std::string_view event_key) const {
  const Row* row = Find(event_key);
  return row ? row->Box : nullptr;
}

QPushButton* SoundChoiceRows::TryButton(std::string_view event_key) const {
  const Row* row = Find(event_key);
  return row ? row->Try : nullptr;
}

}  // namespace vc::app
