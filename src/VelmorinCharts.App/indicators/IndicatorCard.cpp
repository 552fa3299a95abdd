/*
 * Builds the card for one catalog entry and keeps its button and count line in step with that
 * entry. The constructor lays out the texts on the left and the button on the right, then connects
 * the button to OnAdd. A click goes through the add callback, whose result is stored in the entry
 * before ShowState redraws from it, so the entry is the one source for what the right-hand column
 * shows.
 */
#include "VelmorinCharts.App/indicators/IndicatorCard.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/indicators/CatalogSearch.h"

namespace vc::app {
namespace {

constexpr auto kPlusIcon = "M8,3 V13 M3,8 H13";
const QColor kCardBackground{QRgb{0x1b2028}};
const QColor kCardBorder{QRgb{0x2d343f}};
const QColor kChipBackground{QRgb{0x263042}};
const QColor kText{QRgb{0xe6edf3}};
const QColor kMuted{QRgb{0x8b95a5}};

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

IndicatorCard::IndicatorCard(core::IndicatorCatalogEntry entry, AddCallback add, QWidget* parent)
    : KitPanel(parent), entry_(std::move(entry)), add_(std::move(add)) {
  SetBackground(kCardBackground);
  SetBorder(kCardBorder, QMargins(1, 1, 1, 1));
  SetCornerRadius(8);
  SetPadding(QMargins(16, 16, 16, 16));
  // Folded once here, since later only the entry's Count changes. The spaces keep the last word of
  // one field from running into the first of the next.
  searched_ = CatalogSearch::FoldAccents(
      Q(entry_.Title + " " + entry_.Key + " " + entry_.Category + " " + entry_.Detail));

  title_ = KitLabel(Q(entry_.Title), 16, kText, QFont::DemiBold);
  category_ = KitLabel(Q(entry_.Category), 11, kMuted);
  auto* chip = new KitPanel;
  chip->SetBackground(kChipBackground);
  chip->SetCornerRadius(10);
  chip->SetPadding(QMargins(8, 2, 8, 2));
  auto* chip_layout = new QHBoxLayout(chip);
  chip_layout->setContentsMargins(0, 0, 0, 0);
  chip_layout->addWidget(category_);
  auto* heading = new QHBoxLayout;
  heading->setContentsMargins(0, 0, 0, 0);
  heading->setSpacing(10);
  heading->addWidget(title_);
  heading->addWidget(chip, 0, Qt::AlignVCenter);
  heading->addStretch(1);

  detail_ = KitLabel(Q(entry_.Detail), 0, kText, QFont::Normal, true);
  summary_ = KitLabel(Q(entry_.SettingsSummary), 12, kMuted, QFont::Normal, true);
  summary_->setVisible(!entry_.SettingsSummary.empty());
  auto* left = new QVBoxLayout;
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(6);
  left->addLayout(heading);
  left->addWidget(detail_);
  left->addWidget(summary_);

  add_button_ = DialogKit::Action(QString(), QString::fromLatin1(kPlusIcon), false, 110);
  count_ = KitLabel(QString(), 12, kMuted);
  count_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* right = new QVBoxLayout;
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(8);
  right->addWidget(add_button_, 0, Qt::AlignRight);
  right->addWidget(count_);
  right->addStretch(1);

  auto* columns = new QHBoxLayout(this);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(20);
  // Stretch 1 gives the texts the spare width; the button column has no stretch and stays at the
  // right edge.
  columns->addLayout(left, 1);
  columns->addLayout(right);

  connect(add_button_, &QPushButton::clicked, this, &IndicatorCard::OnAdd);
  // The button and the count label were created without text, so this first call fills them and
  // must come after both exist.
  ShowState();
}

void IndicatorCard::ShowState() {
  ButtonIcons::SetText(add_button_, Q(entry_.AddButtonText()));
  add_button_->setEnabled(entry_.CanAdd());
  count_->setText(Q(entry_.CountLine()));
}

void IndicatorCard::OnAdd() {
  // Calling an empty std::function throws, so a card built without a callback ignores the click.
  if (!entry_.CanAdd() || !add_) return;
  // The count is replaced, not incremented: if the callback gives 3, the card shows the state for
  // 3 whatever it held before.
  entry_.Count = add_(entry_.Key);
  ShowState();
}

}  // namespace vc::app
