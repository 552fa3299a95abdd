/*
 * Lays out the top row and turns a chosen symbol into a change of instrument. A pick in the
 * selector reaches ChangeInstrument through its index signal, and ShowSymbol, used by the ticker
 * entry, takes the same path by selecting the item. Refills go through Fill, which blocks that
 * signal. BuildTopRow only places the notice and the gamma badge, so both must exist before it is
 * called.
 */
#include <QComboBox>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/quotes/FavoritesDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/TopRowLabels.h"
#include "core/util/AppLog.h"
#include "ibkr/search/AssetSearcher.h"

// The top row of the window: the instrument selector, the ticker entry, the notice line and the
// gamma badge.
namespace vc::app {

namespace {

constexpr int kRowSpacing = 12;
constexpr int kRowMarginX = 10;
constexpr int kRowMarginY = 6;
constexpr int kSelectorMinWidth = 200;

// Puts the symbols in the selector and selects one, without reporting the change.
void Fill(QComboBox* combo, const std::vector<std::string>& symbols, const std::string& selected) {
  // Clearing a combo box and adding its first item both move the current index. Unblocked, each
  // refill would look like a pick and could change the instrument.
  const QSignalBlocker refilling(combo);
  combo->clear();
  for (const std::string& symbol : symbols) {
    combo->addItem(SymbolLabel(symbol), QString::fromStdString(symbol));
  }
  // The lookup uses the item's data, the plain symbol, and not the label shown. A symbol that is
  // not listed gives -1, which leaves nothing selected.
  combo->setCurrentIndex(combo->findData(QString::fromStdString(selected)));
}

}  // namespace

QLayout* ChartWindow::BuildTopRow() {
  BuildSymbolSelector();
  ticker_box_ = BuildTickerBox();
  auto* row = new QHBoxLayout;
  row->setContentsMargins(kRowMarginX, kRowMarginY, kRowMarginX, kRowMarginY);
  row->setSpacing(kRowSpacing);
  row->addWidget(Labeled(QStringLiteral("Activo"), ticker_combo_), 0, Qt::AlignVCenter);
  row->addWidget(ticker_box_, 0, Qt::AlignVCenter);
  // The only stretching item: it takes the spare width and pushes the badge to the right edge.
  row->addWidget(notice_, 1);
  row->addWidget(gamma_badge_, 0, Qt::AlignVCenter);
  return row;
}

void ChartWindow::BuildSymbolSelector() {
  ticker_combo_ = new QComboBox(this);
  ticker_combo_->setMinimumWidth(kSelectorMinWidth);
  Fill(ticker_combo_, SymbolChoices(Symbol()), Symbol());
  connect(ticker_combo_, &QComboBox::currentIndexChanged, this, [this](int index) {
    const std::string chosen = ticker_combo_->itemData(index).toString().toStdString();
    // An index of -1 yields an empty string and is ignored. Picking the symbol already shown is
    // ignored too, so the chart is not loaded again for nothing.
    if (!chosen.empty() && chosen != Symbol()) ChangeInstrument(chosen);
  });
}

// The search runs on IBKR's own search connection, off the UI thread.
TickerBox* ChartWindow::BuildTickerBox() {
  return new TickerBox(
      {.CanSearch =
           [this] {
             return ibkr_ != nullptr && ibkr_->State() == ibkr::TwsConnectionState::Connected;
           },
       .Search =
           [this](std::string ticker) {
             // Uses the connection without a null check, so CanSearch has to have returned true
             // first.
             return ibkr::AssetSearcher::SearchAsync(ibkr_->Settings(), std::move(ticker));
           },
       .ShowSymbol = [this](const std::string& symbol) { ShowSymbol(symbol); },
       .ShowNotice = [this](const QString& text,
                            std::chrono::milliseconds duration) { ShowNotice(text, duration); }},
      this);
}

// Favourites keep their order and the current symbol is appended only if absent. Favourites ES and
// NQ with CL current give ES, NQ, CL; with NQ current the list stays ES, NQ.
std::vector<std::string> ChartWindow::SymbolChoices(const std::string& current) const {
  std::vector<std::string> choices;
  try {
    for (const core::InstrumentPtr& favorite : favorites_->Favorites()) {
      choices.push_back(favorite->Symbol);
    }
  } catch (const std::exception&) {
    // The favourites file cannot be read: the selector still offers the current symbol.
    core::AppLog::Warning("No se pudieron leer los favoritos", std::current_exception());
  }
  if (std::find(choices.begin(), choices.end(), current) == choices.end()) {
    choices.push_back(current);
  }
  return choices;
}

// A current symbol just removed from the favourites stays selected, because SymbolChoices adds it
// back.
void ChartWindow::RefreshSymbolChoices() { Fill(ticker_combo_, SymbolChoices(Symbol()), Symbol()); }

FavoritesDialog* ChartWindow::OpenFavorites() {
  if (quotes_ == nullptr) return nullptr;
  auto* dialog = new FavoritesDialog(*favorites_, *quotes_, ibkr_, Symbol(), this);
  // The dialog deletes itself when closed, so the returned pointer must not be kept beyond that.
  // The open call below returns at once.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  connect(dialog, &FavoritesDialog::FavoritesChanged, this, &ChartWindow::RefreshSymbolChoices);
  dialog->open();
  return dialog;
}

// Unknown symbols are ignored. The list is first refilled with the present symbol selected, so
// that choosing the new one is a real index change and emits the signal. If the symbol is already
// the present one, the index stays put and nothing happens.
void ChartWindow::ShowSymbol(const std::string& symbol) {
  if (!core::Instruments::Find(symbol)) return;
  std::vector<std::string> choices = SymbolChoices(Symbol());
  if (std::find(choices.begin(), choices.end(), symbol) == choices.end()) {
    choices.push_back(symbol);
  }
  Fill(ticker_combo_, choices, Symbol());
  // Reported: the selector's change moves the window to the symbol.
  ticker_combo_->setCurrentIndex(ticker_combo_->findData(QString::fromStdString(symbol)));
}

}  // namespace vc::app
