/*
 * Lays out one row with the size text and a clear button, a note below them, and a pop-up that
 * holds the real trigger. Pressing the clear button only opens the pop-up; its confirm button
 * leads to Clear(), which runs the caller's operation and then reads the sizes again. The text is
 * a snapshot, so growth of the caches between those moments does not show. Either operation may be
 * an empty function, and each is tested before it is called.
 */
#include "VelmorinCharts.App/dialogs/HistoryCacheRow.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/Flyout.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/util/LocaleNumber.h"

namespace vc::app {

namespace {

constexpr auto kTrashIcon = u"M3,4.5 H13 M6,4.5 V3 H10 V4.5 M4.5,4.5 L5.2,13.5 H10.8 L11.5,4.5";
constexpr double kBytesPerMegabyte = 1048576;

}  // namespace

HistoryCacheRow::HistoryCacheRow(SizesOperation sizes, ClearOperation clear, QWidget* parent)
    : QWidget(parent), sizes_(std::move(sizes)), clear_(std::move(clear)) {
  sizes_label_ = KitLabel(QString(), 0, DialogKit::SecondaryText);
  sizes_label_->setObjectName(QStringLiteral("CacheSizes"));
  clear_button_ = new QPushButton;
  clear_button_->setCursor(Qt::PointingHandCursor);
  clear_button_->setToolTip(
      QStringLiteral("Borra el histórico descargado (history.sqlite). Los ticks grabados no se "
                     "tocan"));
  ButtonIcons::SetText(clear_button_, QStringLiteral("Borrar caché"),
                       QString::fromUtf16(kTrashIcon));
  auto* line = new QHBoxLayout;
  line->setContentsMargins(0, 0, 0, 0);
  line->addWidget(sizes_label_, 1, Qt::AlignVCenter);
  line->addWidget(clear_button_, 0, Qt::AlignVCenter);

  auto* note = KitLabel(QStringLiteral("Se vuelve a descargar de IBKR en la próxima conexión. El "
                                       "footprint grabado (ticks) se conserva."),
                        12, DialogKit::SecondaryText, QFont::Normal, true);
  auto* stack = new QVBoxLayout(this);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(6);
  stack->addLayout(line);
  stack->addWidget(note);

  flyout_ = NewFlyout(clear_button_, QStringLiteral("ClearCacheFlyout"));
  confirm_button_ = new QPushButton;
  confirm_button_->setCursor(Qt::PointingHandCursor);
  confirm_button_->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 12px; }"));
  ButtonIcons::SetText(confirm_button_, QStringLiteral("Borrar el histórico descargado"),
                       QString::fromUtf16(kTrashIcon));
  auto* flyout_layout = new QVBoxLayout(flyout_);
  flyout_layout->setContentsMargins(8, 8, 8, 8);
  flyout_layout->addWidget(confirm_button_);

  connect(clear_button_, &QPushButton::clicked, this,
          [this] { ShowFlyoutBelow(flyout_, clear_button_); });
  connect(confirm_button_, &QPushButton::clicked, this, &HistoryCacheRow::Clear);
  // Comes last because it writes into the label created above.
  ShowSizes();
}

// The cast comes before the division so the fraction survives: 1572864 bytes / 1048576 = 1.5,
// shown with the locale's decimal separator.
QString HistoryCacheRow::Megabytes(int64_t bytes) {
  const double megabytes = static_cast<double>(bytes) / kBytesPerMegabyte;
  return QString::fromStdString(core::LocaleNumber::Custom(megabytes, "0.0")) +
         QStringLiteral(" MB");
}

QString HistoryCacheRow::SizesText(const HistoryCacheSizes& sizes) {
  return QStringLiteral("Histórico: ") + Megabytes(sizes.HistoryBytes) +
         QStringLiteral(" · Ticks grabados: ") + Megabytes(sizes.TickBytes);
}

void HistoryCacheRow::ShowSizes() {
  sizes_label_->setText(sizes_ ? SizesText(sizes_()) : QString());
}

// The pop-up goes first, so it is not left open while the operation runs. The sizes are read as
// soon as clear_ returns, so an operation that deletes later would still show the old figures. It
// returns nothing, which makes the new sizes the only feedback here.
void HistoryCacheRow::Clear() {
  flyout_->hide();
  if (clear_) clear_();
  ShowSizes();
}

}  // namespace vc::app
