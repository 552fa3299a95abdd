/*
 * Keeps at most one chart window per symbol in a shared map and feeds it from the quotes service.
 * ShowFor either raises the registered window or creates and registers a new one, whose
 * constructor builds the layout and subscribes to the service. Each burst of Changed signals ends
 * in one queued Refresh, which copies the quote and the day's points into the labels and the
 * chart. Closing and destruction both go through Leave, which takes the window out of the map and
 * ends the subscription.
 */
#include "VelmorinCharts.App/quotes/DayChartWindow.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <map>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/market/QuoteFormat.h"

namespace vc::app {

namespace {

// The open windows by symbol; each leaves when it closes or goes.
std::map<std::string, DayChartWindow*>& OpenWindows() {
  // The map does not own the windows, so an entry must be gone before its window is deleted.
  static std::map<std::string, DayChartWindow*> windows;
  return windows;
}

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

DayChartWindow* DayChartWindow::ShowFor(QuotesService& service,
                                        const core::InstrumentPtr& instrument, QWidget* owner) {
  if (DayChartWindow* open = OpenFor(instrument->Symbol)) {
    if (open->isMinimized()) open->showNormal();
    open->raise();
    open->activateWindow();
    return open;
  }
  // Not freed here: the window deletes itself on close, or goes with its owner.
  auto* window = new DayChartWindow(service, instrument, owner);
  OpenWindows()[instrument->Symbol] = window;
  if (owner) {
    const QRect frame = owner->window()->geometry();
    // The constructor has already set the size, so the window's centre is known before it is
    // shown.
    window->move(frame.center() - window->rect().center());
  }
  window->show();
  return window;
}

DayChartWindow* DayChartWindow::OpenFor(const std::string& symbol) {
  const auto found = OpenWindows().find(symbol);
  return found == OpenWindows().end() ? nullptr : found->second;
}

// Qt::Window keeps this a separate top-level window even with an owner. Members are initialised in
// declaration order, so instrument_ must stay declared before chart_, which reads the price
// decimals from it.
DayChartWindow::DayChartWindow(QuotesService& service, core::InstrumentPtr instrument,
                               QWidget* owner)
    : QWidget(owner, Qt::Window),
      service_(&service),
      instrument_(std::move(instrument)),
      price_(KitLabel({}, 20, DialogKit::PrimaryText, QFont::DemiBold)),
      change_(KitLabel({}, 15, DayLineChart::Rising)),
      chart_(new DayLineChart(instrument_->PriceDecimals())) {
  setAttribute(Qt::WA_DeleteOnClose);
  const QString title = Utf8(instrument_->Symbol) + QStringLiteral(" · evolución del día");
  setWindowTitle(title);
  resize(1100, 560);
  setMinimumSize(520, 300);
  DialogKit::FillBackground(this, Background);

  auto* header = new QHBoxLayout;
  header->setContentsMargins(18, 14, 18, 6);
  header->setSpacing(16);
  header->addWidget(KitLabel(Utf8(instrument_->Symbol), 20, DialogKit::PrimaryText, QFont::Bold), 0,
                    Qt::AlignVCenter);
  header->addWidget(KitLabel(Utf8(instrument_->Description), 0, DayLineChart::TextColour), 0,
                    Qt::AlignVCenter);
  header->addWidget(price_, 0, Qt::AlignVCenter);
  header->addWidget(change_, 0, Qt::AlignVCenter);
  header->addStretch(1);

  auto* content = new QWidget;
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addLayout(header);
  auto* chart_margin = new QVBoxLayout;
  chart_margin->setContentsMargins(12, 0, 4, 10);
  chart_margin->addWidget(chart_);
  column->addLayout(chart_margin, 1);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(DialogKit::WithHero(content, QString::fromUtf16(Icon), title,
                                        QStringLiteral("Recorrido del precio durante la sesión"),
                                        DialogKit::AccentBlue));

  connect(&service, &QuotesService::Changed, this, [this] {
    // Further signals before the event loop runs the queued call add nothing to it, so they are
    // dropped.
    if (refresh_posted_) return;
    refresh_posted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          // Cleared before refreshing, so that a change signalled during Refresh posts another
          // one.
          refresh_posted_ = false;
          Refresh();
        },
        Qt::QueuedConnection);
  });
  // Fills the window at once instead of waiting for the next publication.
  Refresh();
}

// Covers windows destroyed without a close event, for example along with their owner.
DayChartWindow::~DayChartWindow() { Leave(); }

void DayChartWindow::closeEvent(QCloseEvent* event) {
  Leave();
  QWidget::closeEvent(event);
}

void DayChartWindow::Leave() {
  const auto found = OpenWindows().find(instrument_->Symbol);
  // Leave runs on close and again on destruction. In between, ShowFor may have registered a new
  // window for the same symbol, and comparing with this keeps that entry in place.
  if (found != OpenWindows().end() && found->second == this) OpenWindows().erase(found);
  if (service_) disconnect(service_, nullptr, this, nullptr);
}

void DayChartWindow::Refresh() {
  // The QPointer turns null once the service is destroyed; the window then keeps its last
  // contents.
  if (!service_) return;
  const auto quotes = service_->Quotes();
  const auto points = service_->DayPoints();
  const auto found_quote = quotes->find(instrument_->Symbol);
  const std::optional<core::Quote> quote =
      found_quote == quotes->end() ? std::nullopt : found_quote->second;
  const auto found_points = points->find(instrument_->Symbol);

  const core::ChangeText change =
      core::QuoteFormat::Change(quote ? quote->ChangePercent() : std::nullopt);
  // Any sign other than Negative takes the rising colour, and the same flag goes to the label and
  // the chart so that they agree.
  const bool rising = change.Sign != core::ChangeSign::Negative;
  price_->setText(Utf8(core::QuoteFormat::PriceWithCurrency(quote, *instrument_)));
  change_->setText(Utf8(change.Text));
  SetTextColour(change_, rising ? DayLineChart::Rising : DayLineChart::Falling);
  // A symbol without points passes an empty list, which makes the chart show its no-data text
  // instead of an old line.
  chart_->Show(found_points == points->end() ? std::vector<core::DayPoint>{} : found_points->second,
               quote ? std::optional<double>(quote->PreviousClose) : std::nullopt, rising);
}

}  // namespace vc::app
