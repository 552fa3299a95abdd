/*
 * Shows a dialog with one card for each catalog entry and reports the key of the strategy the user
 * adds. The constructor builds the cards through CardFor and stacks them in the page above a close
 * button. Pressing a card's button stores its key in result_ and accepts the dialog, while closing
 * it without a pick leaves result_ empty. ShowAsync turns this into a future whose value is taken
 * from Result.
 */
#include "VelmorinCharts.App/strategies/StrategyCatalogDialog.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <exception>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "core/strategies/AutoStrategySettings.h"

namespace vc::app {

using namespace Qt::StringLiterals;

namespace {

constexpr auto kChartIcon = u"M2,13.5 H14 M3,10.5 L6.5,6.5 L9,9 L13,3.5";
constexpr auto kPlusIcon = u"M8,3 V13 M3,8 H13";
constexpr auto kCrossIcon = u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
// The QColor constructor that takes a QRgb ignores the alpha byte, so 0x222933 is an opaque
// colour.
const QColor kCardBackground{QRgb{0x222933}};

QString Q(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

StrategyCatalogDialog::StrategyCatalogDialog(QWidget* owner) : QDialog(owner) {
  setWindowTitle(u"Estrategias"_s);

  auto* page = new QWidget;
  auto* list = new QVBoxLayout(page);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(10);
  for (const StrategyEntry& entry : StrategyCatalog::All()) {
    cards_.push_back(CardFor(entry));
    // The layout gives the box its parent; the pointers kept in cards_ do not own the widgets.
    list->addWidget(cards_.back().Box);
  }

  close_ = DialogKit::Action(u"Cerrar"_s, QString::fromUtf16(kCrossIcon), false, 112);
  DialogKit::Frame(this, QString::fromUtf16(kChartIcon), u"Catálogo de estrategias"_s,
                   u"Elige la estrategia que quieres poner a trabajar en este gráfico. Podrás "
                   u"ajustarla después."_s,
                   DialogKit::AccentViolet, page, nullptr, {close_});
  // Enter and Escape both close without a choice.
  close_->setDefault(true);
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  DialogKit::SizeToContent(this, Width);
}

QFuture<std::optional<std::string>> StrategyCatalogDialog::ShowAsync(QWidget* owner) {
  // The exit code is ignored, because result_ alone tells a pick from a plain close. An exception
  // thrown while the dialog is built or opened reaches the caller through the future instead of
  // leaving this method.
  try {
    return OpenModal(
        new StrategyCatalogDialog(owner),
        [](QDialog* dialog, int) { return static_cast<StrategyCatalogDialog*>(dialog)->Result(); },
        std::optional<std::string>());
  } catch (...) {
    return FailedFuture<std::optional<std::string>>(std::current_exception());
  }
}

QColor StrategyCatalogDialog::AccentOf(const std::string& key) {
  return key == core::AutoStrategySettings::RangesKey ? DialogKit::AccentTeal
                                                      : DialogKit::AccentViolet;
}

StrategyCatalogDialog::Card StrategyCatalogDialog::CardFor(const StrategyEntry& entry) {
  Card card{entry};
  card.Box = new KitPanel;
  card.Box->SetBackground(kCardBackground);
  card.Box->SetBorder(DialogKit::Separator, QMargins(1, 1, 1, 1));
  card.Box->SetCornerRadius(8);
  card.Box->SetPadding(QMargins(14, 14, 14, 14));

  const QColor accent = AccentOf(entry.Key);
  auto* tile = new KitPanel;
  tile->setFixedSize(44, 44);
  tile->SetCornerRadius(10);
  tile->SetBackground(DialogKit::Mix(accent, DialogKit::SectionBackground, 0.28));
  tile->SetBorder(DialogKit::Mix(accent, DialogKit::SectionBackground, 0.6), QMargins(1, 1, 1, 1));
  auto* tile_layout = new QHBoxLayout(tile);
  tile_layout->setContentsMargins(0, 0, 0, 0);
  tile_layout->addWidget(DialogKit::Icon(QString::fromUtf16(kChartIcon), accent, 24, 1.5), 0,
                         Qt::AlignCenter);

  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(4);
  texts->addWidget(KitLabel(Q(entry.Name), 15, DialogKit::PrimaryText, QFont::DemiBold));
  texts->addWidget(
      KitLabel(Q(entry.Description), 12, DialogKit::SecondaryText, QFont::Normal, true));

  card.Add = DialogKit::Action(u"Añadir"_s, QString::fromUtf16(kPlusIcon), true, 110);
  // The key is copied into the handler, so a later click does not depend on entry, which is only a
  // reference parameter.
  connect(card.Add, &QPushButton::clicked, this, [this, key = entry.Key] {
    // Stored before accept(), because accept() ends the dialog and the future's value is then read
    // from Result().
    result_ = key;
    accept();
  });

  auto* columns = new QHBoxLayout(card.Box);
  columns->setContentsMargins(0, 0, 0, 0);
  columns->setSpacing(16);
  columns->addWidget(tile, 0, Qt::AlignTop);
  // Only the texts have a stretch factor, so they take the width that the tile and the button
  // leave free.
  columns->addLayout(texts, 1);
  columns->addWidget(card.Add, 0, Qt::AlignVCenter);
  return card;
}

}  // namespace vc::app
