/*
 * Turns a typed ticker into a shown symbol. Enter and the button both lead to LoadTickerAsync,
 * which shows a known instrument at once and otherwise starts a search if one is possible.
 * FinishSearch takes the outcome, registers an exact match and shows it, or posts a notice. The
 * controls stay disabled while a search runs, which also keeps a second one from starting.
 */
#include "VelmorinCharts.App/window/TickerBox.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <exception>
#include <memory>
#include <utility>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "core/marketdata/Instrument.h"
#include "core/util/ContinueOn.h"

namespace vc::app {

namespace {

constexpr int kSpacing = 8;
constexpr std::chrono::milliseconds kNoticeDuration = std::chrono::seconds(12);
constexpr auto kDownloadIcon = "M8,2.5 V10 M5,7 L8,10 L11,7 M3,13.5 H13";

QString LoadText() { return QStringLiteral("Cargar"); }
QString SearchingText() { return QStringLiteral("Buscando…"); }

// Gives the paths that need no search a finished future, so callers can treat each outcome alike.
QFuture<void> Done() { return QtFuture::makeReadyFuture(); }

}  // namespace

TickerBox::TickerBox(Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
  box_ = new QLineEdit(this);
  box_->setPlaceholderText(QStringLiteral("Ticker"));
  box_->setFixedWidth(BoxWidth);
  box_->setMaxLength(MaxLength);
  box_->installEventFilter(this);
  load_button_ = new QPushButton(LoadText(), this);
  load_button_->setMinimumWidth(ButtonMinWidth);
  ButtonIcons::WithIcon(load_button_, QLatin1String(kDownloadIcon));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kSpacing);
  row->addWidget(box_, 0, Qt::AlignVCenter);
  row->addWidget(load_button_, 0, Qt::AlignVCenter);
  connect(load_button_, &QPushButton::clicked, this, [this] { LoadTickerAsync(); });
}

// Typing " es " gives "ES"; blanks alone give an empty ticker, which LoadTickerAsync ignores.
QString TickerBox::TickerText() const { return box_->text().trimmed().toUpper(); }

bool TickerBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched == box_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Key_Return is the main key and Key_Enter the one on the keypad. Returning true keeps the
    // press from reaching the line edit.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      event->accept();
      LoadTickerAsync();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

QFuture<void> TickerBox::LoadTickerAsync() {
  const QString ticker = TickerText();
  // A disabled button means a search is running: a second Enter or click does nothing.
  if (ticker.isEmpty() || !load_button_->isEnabled()) return Done();
  const std::string symbol = ticker.toStdString();
  // A known instrument needs no search, so it works without a connection.
  if (core::Instruments::Find(symbol)) {
    services_.ShowSymbol(symbol);
    box_->clear();
    return Done();
  }
  // The function itself is tested first, because calling an empty std::function throws.
  if (!services_.CanSearch || !services_.CanSearch()) {
    services_.ShowNotice(
        ticker + QStringLiteral(" no está en la lista: conecta con IBKR para buscarlo"),
        kNoticeDuration);
    return Done();
  }
  SetSearching(true);
  QFuture<std::vector<core::AssetMatch>> search;
  // A search that throws before returning a future becomes a failed future, so FinishSearch
  // reports it and enables the controls again as for a late failure.
  try {
    search = services_.Search(symbol);
  } catch (...) {
    search =
        QtFuture::makeExceptionalFuture<std::vector<core::AssetMatch>>(std::current_exception());
  }
  return core::ContinueOn(this, std::move(search),
                          [this, ticker](QFuture<std::vector<core::AssetMatch>> done) {
                            FinishSearch(ticker, std::move(done));
                          });
}

void TickerBox::FinishSearch(const QString& ticker, QFuture<std::vector<core::AssetMatch>> done) {
  try {
    // Rethrows the exception of a failed search, which the handler below turns into a notice.
    const std::vector<core::AssetMatch> matches = done.result();
    const core::AssetMatch* found = nullptr;
    for (const core::AssetMatch& match : matches) {
      // The whole symbol has to match, ignoring case: for "ES", a result "ESTC" is passed over
      // even if it comes first.
      if (QString::fromStdString(match.Symbol).compare(ticker, Qt::CaseInsensitive) == 0) {
        found = &match;
        break;
      }
    }
    // The instrument is registered before its symbol is shown. A refused registration ends in the
    // same notice as no match, and the box keeps its text for correction.
    if (found != nullptr && core::Instruments::TryRegister(
                                std::make_shared<const core::Instrument>(found->ToInstrument()))) {
      services_.ShowSymbol(found->Symbol);
      box_->clear();
    } else {
      services_.ShowNotice(QStringLiteral("IBKR no encuentra un activo con el ticker ") + ticker,
                           kNoticeDuration);
    }
  } catch (const std::exception& error) {
    services_.ShowNotice(QStringLiteral("No se pudo buscar ") + ticker + QStringLiteral(": ") +
                             QString::fromUtf8(error.what()),
                         kNoticeDuration);
  }
  SetSearching(false);
}

// The button's enabled state doubles as the mark of a running search that LoadTickerAsync tests,
// so it must not be changed for other reasons.
void TickerBox::SetSearching(bool searching) {
  load_button_->setEnabled(!searching);
  box_->setEnabled(!searching);
  ButtonIcons::SetText(load_button_, searching ? SearchingText() : LoadText());
}

}  // namespace vc::app
