#include <QString>
#include <optional>
#include <string>
#include <string_view>

#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/drawings/DrawingKinds.h"

namespace vc::app {

namespace {

QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

const QString kDefaultHint = QStringLiteral(
    "Rueda: zoom horizontal · Rueda o arrastre sobre el eje de precios: zoom vertical · "
    "Arrastrar: mover · Doble clic: restablecer vista · Botón central: medir distancia");

}  // namespace

bool ChartWindow::HasRithmicConnection() const {
  if (connections_ == nullptr) return false;
  for (const core::Connection& connection : connections_->Connections()) {
    if (connection.Kind == core::ConnectionKind::Rithmic) return true;
  }
  return false;
}

IbkrStatusBar* ChartWindow::BuildStatusBar() {
  status_bar_ = new IbkrStatusBar(
      *ibkr_, rithmic_, [this] { return HasRithmicConnection(); }, this);
  status_bar_->SetHintText(kDefaultHint);
  status_bar_->InsertFirst(feed_status_text_);
  connect(status_bar_, &IbkrStatusBar::ConnectionsRequested, this,
          [this] { OpenConnectionsDialog(); });
  connect(
      chart_, &ChartControl::ToolChanged, status_bar_,
      [bar = status_bar_](std::optional<core::DrawingKind> kind) {
        bar->SetHintText(kind ? Q(core::DrawingKinds::Label(*kind)) +
                                    QStringLiteral(": clic para colocar los puntos · Esc cancela")
                              : kDefaultHint);
      });
  connect(chart_, &ChartControl::VolumeProfileToolChanged, status_bar_,
          [bar = status_bar_](bool on) {
            bar->SetHintText(
                on ? QStringLiteral("Perfil de volumen: clic en la vela de inicio y clic en la "
                                    "de final · Esc cancela")
                   : kDefaultHint);
          });
  connect(chart_, &ChartControl::MeasureToolChanged, status_bar_, [bar = status_bar_](bool on) {
    bar->SetHintText(on ? QStringLiteral("Medir: arrastra sobre el gráfico · Esc cancela")
                        : kDefaultHint);
  });
  // Whether a Rithmic entry is saved decides what the bar shows of Rithmic.
  if (connections_ != nullptr) {
    connect(connections_, &core::ConnectionStore::Changed, status_bar_, &IbkrStatusBar::Refresh,
            Qt::QueuedConnection);
  }
  return status_bar_;
}

}  // namespace vc::app
