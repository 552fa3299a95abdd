/*
 * Builds the about box in its constructor: version and build date as selectable text, a web link
 * and a close button, all placed inside the frame that DialogKit supplies. A click on the link
 * reaches OpenWebPage, which passes the full address to launcher_, the system browser unless
 * SetLauncher has replaced it.
 */
#include "VelmorinCharts.App/shell/AboutDialog.h"

#include <QDesktopServices>
#include <QGridLayout>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/app/AppVersion.h"
#include "core/app/ProductWeb.h"

namespace vc::app {

namespace {

// QColor ignores the alpha byte of a QRgb, so these six digits give an opaque colour.
const QColor kLabelColour{QRgb{0x9aa4b2}};

QLabel* RowLabel(const QString& text) { return KitLabel(text, 0, kLabelColour); }

// Mouse selection lets the user copy the version or date out of the dialog.
QLabel* RowValue(const QString& text) {
  auto* value = KitLabel(text, 0, DialogKit::PrimaryText);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return value;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* owner)
    : QDialog(owner), launcher_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
  const QString title = QStringLiteral("Acerca de VelmorinCharts");
  setWindowTitle(title);
  const QString info = QString::fromUtf16(ConfirmDialog::InfoIcon);

  auto* version = RowValue(QString::fromStdString(core::AppVersion::Current()));
  version->setObjectName(QStringLiteral("VersionValue"));
  auto* build_date = RowValue(BuildDateText(core::AppVersion::BuildDate()));
  build_date->setObjectName(QStringLiteral("BuildDateValue"));
  // The link shows the address without its scheme, for reading only; OpenWebPage builds its URL
  // from the full address, since a URL without a scheme would not be taken as a web page.
  link_ = new WebLink(
      QString::fromStdString(core::ProductWeb::WithoutScheme(core::ProductWeb::Address())));
  link_->setObjectName(QStringLiteral("WebLink"));

  auto* grid_widget = new QWidget;
  auto* grid = new QGridLayout(grid_widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(24);
  grid->setVerticalSpacing(10);
  grid->setColumnStretch(1, 1);
  grid->addWidget(RowLabel(QStringLiteral("Versión")), 0, 0);
  grid->addWidget(version, 0, 1);
  grid->addWidget(RowLabel(QStringLiteral("Fecha de la versión")), 1, 0);
  grid->addWidget(build_date, 1, 1);
  grid->addWidget(RowLabel(QStringLiteral("Web")), 3, 0);
  grid->addWidget(link_, 3, 1, Qt::AlignLeft);

  close_ = DialogKit::Action(QStringLiteral("Cerrar"), QString::fromUtf16(ConfirmDialog::CrossIcon),
                             true, 112);
  close_->setObjectName(QStringLiteral("CloseButton"));

  auto* page = DialogKit::Page({DialogKit::Section(info, QStringLiteral("Información"),
                                                   DialogKit::AccentBlue, {grid_widget})});
  // The page and close_ must exist by now, as the frame takes both; sizing follows once the
  // content is in place.
  DialogKit::Frame(this, info, QStringLiteral("VelmorinCharts"),
                   QStringLiteral("Todos los datos para dar en la diana"), DialogKit::AccentBlue,
                   page, nullptr, {close_});
  // Enter presses it as the default button; Escape rejects, which closes the same way.
  close_->setDefault(true);
  DialogKit::SizeToContent(this, 560);

  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  connect(link_, &WebLink::Activated, this, &AboutDialog::OpenWebPage);
}

QString AboutDialog::BuildDateText(const std::optional<QDate>& date) {
  if (!date) return QStringLiteral("—");
  return date->toString(QStringLiteral("dd/MM/yyyy"));
}

void AboutDialog::OpenWebPage() const {
  // Calling an empty std::function throws, so a cleared launcher has to be tested for first.
  if (launcher_) launcher_(QUrl(QString::fromStdString(core::ProductWeb::Address())));
}

}  // namespace vc::app
