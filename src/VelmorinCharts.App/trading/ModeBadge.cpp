/*
 * Shows a badge's text in a bold white label on a rounded panel whose background takes the badge's
 * colour.
 */
#include "VelmorinCharts.App/trading/ModeBadge.h"

#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"

namespace vc::app {

ModeBadge::ModeBadge(QWidget* parent) : KitPanel(parent) {
  setObjectName(QStringLiteral("ModeBadge"));
  SetPadding(QMargins(6, 4, 6, 4));
  SetCornerRadius(4);
  label_ = KitLabel(QString(), 0, Qt::white, QFont::Bold, true, this);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(label_);
}

void ModeBadge::Show(const core::PanelBadge& badge) {
  label_->setText(QString::fromStdString(badge.Text));
  // The colour is kept only as the panel's background, which Colour() reads back, so setting it
  // here is enough to update both.
  SetBackground(DialogKit::Brush(
      QString::fromUtf8(badge.Background.data(), static_cast<qsizetype>(badge.Background.size()))));
}

}  // namespace vc::app
