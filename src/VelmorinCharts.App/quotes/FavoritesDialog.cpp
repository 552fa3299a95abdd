/*
 * Runs the dialog that searches IBKR for assets and edits two lists, the favourites in their store
 * and the watchlist in the quotes service. SearchAsync starts a search and ShowMatches receives
 * its result, filling matches_ and the visible rows in the same order, so that AddSelected can use
 * the row number as an index. Adding and removing go through Guarded, which turns an exception
 * into a status text, and RefreshLists then reads both lists again. busy_ allows one search at a
 * time, and FavoritesChanged tells listeners that the favourites were changed.
 */
#include "VelmorinCharts.App/quotes/FavoritesDialog.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <exception>
#include <utility>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"

namespace vc::app {

namespace {

constexpr auto kSearchIcon =
    "M7,2.5 A4.5,4.5 0 1 0 7,11.5 A4.5,4.5 0 1 0 7,2.5 Z M10.3,10.3 L14,14";
constexpr auto kStarIcon =
    "M8,2 L9.9,6 L14.2,6.5 L11,9.4 L11.9,13.7 L8,11.5 L4.1,13.7 L5,9.4 L1.8,6.5 L6.1,6 Z";
constexpr auto kListPlusIcon = "M2.5,4 H9 M2.5,8 H9 M2.5,12 H7 M12,9 V15 M9,12 H15";
constexpr auto kListMinusIcon = "M2.5,4 H9 M2.5,8 H9 M2.5,12 H7 M9,12 H15";
constexpr auto kMinusIcon = "M3,8 H13";
constexpr auto kCloseIcon = "M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
constexpr QRgb kStatusGrey = 0x808080;
constexpr int kRowSpacing = 12;

// The icon paths are plain ASCII, so reading them as Latin-1 loses nothing.
QString Icon(const char* path) { return QString::fromLatin1(path); }

QString NotConnected() { return QStringLiteral("Para buscar hace falta estar conectado a IBKR."); }

QListWidget* List(int min_height, int max_height) {
  auto* list = new QListWidget;
  list->setMinimumHeight(min_height);
  list->setMaximumHeight(max_height);
  // The handlers act on one row at a time, so a list must not offer a wider selection.
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  return list;
}

// Buttons side by side at the right.
QWidget* ButtonRow(const QList<QWidget*>& buttons) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowSpacing);
  layout->addStretch(1);
  for (QWidget* button : buttons) layout->addWidget(button);
  return row;
}

// The list's rows: "ES · E-mini S&P 500", each tagged with its symbol.
void Fill(QListWidget* list, const std::vector<core::InstrumentPtr>& instruments) {
  // Clearing also drops the selection, which is why RefreshLists sets the remove buttons after
  // filling.
  list->clear();
  for (const core::InstrumentPtr& instrument : instruments) {
    auto* item = new QListWidgetItem(
        QString::fromStdString(instrument->Symbol + " · " + instrument->Description));
    // Removal reads the symbol from here, so the visible text can change without affecting it.
    item->setData(Qt::UserRole, QString::fromStdString(instrument->Symbol));
    list->addItem(item);
  }
}

// The symbol of the selected row; empty without one.
std::string SelectedSymbol(const QListWidget* list) {
  // Asks for the selection and not the current row, since a row can be current without being
  // selected.
  const QList<QListWidgetItem*> selected = list->selectedItems();
  if (selected.isEmpty()) return {};
  return selected.front()->data(Qt::UserRole).toString().toStdString();
}

}  // namespace

FavoritesDialog::FavoritesDialog(const core::FavoritesStore& favorites, QuotesService& quotes,
                                 IbkrConnection* ibkr, std::string current_symbol, QWidget* parent,
                                 ibkr::AssetSearchWaits waits)
    : QDialog(parent),
      favorites_(favorites),
      quotes_(quotes),
      ibkr_(ibkr),
      current_symbol_(std::move(current_symbol)),
      waits_(waits) {
  setWindowTitle(QStringLiteral("Activos favoritos"));
  // The three builders create the widgets that the rest of the constructor uses, among them
  // status_, which Guarded also writes to. They must run before the connection check and
  // RefreshLists.
  QWidget* page =
      DialogKit::Page({BuildSearchSection(), BuildFavoritesSection(), BuildWatchlistSection()});
  close_ = DialogKit::Action(QStringLiteral("Cerrar"), Icon(kCloseIcon), true, 112);
  DialogKit::Frame(this, Icon(kStarIcon), QStringLiteral("Activos favoritos"),
                   QStringLiteral("Busca futuros y acciones en IBKR y gestiona tus listas"),
                   DialogKit::AccentAmber, page, nullptr, {close_});
  connect(close_, &QPushButton::clicked, this, &QDialog::reject);
  resize(Width, std::min(Height, DialogKit::MaxDialogHeight()));
  // Without a connection the dialog still opens, and both lists can be edited; only searching
  // needs IBKR.
  if (!Connected()) status_->setText(NotConnected());
  RefreshLists();
}

QWidget* FavoritesDialog::BuildSearchSection() {
  search_box_ = new QLineEdit;
  search_box_->setMinimumWidth(320);
  search_box_->setPlaceholderText(QStringLiteral("Ticker, por ejemplo TSLA, MSFT, CL, RTY…"));
  // Sends the box's key presses through eventFilter, which starts a search on Enter.
  search_box_->installEventFilter(this);
  search_button_ = DialogKit::Action(QStringLiteral("Buscar"), Icon(kSearchIcon), true, 110);
  connect(search_button_, &QPushButton::clicked, this, [this] { SearchAsync(); });
  auto* search_row = new QWidget;
  auto* row = new QHBoxLayout(search_row);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(kRowSpacing);
  row->addWidget(search_box_, 1);
  row->addWidget(search_button_);

  status_ = KitLabel(QString(), 0, QColor(kStatusGrey), QFont::Normal, true);
  results_ = List(90, 200);
  add_to_watchlist_ = DialogKit::Action(QStringLiteral("Añadir a la lista de seguimiento"),
                                        Icon(kListPlusIcon), false, 250);
  add_to_favorites_ =
      DialogKit::Action(QStringLiteral("Añadir a favoritos"), Icon(kStarIcon), false, 190);
  // Nothing is selected yet, so both buttons start disabled and the selection handler below
  // enables them.
  add_to_watchlist_->setEnabled(false);
  add_to_favorites_->setEnabled(false);
  connect(results_, &QListWidget::itemSelectionChanged, this, [this] {
    const bool selected = !results_->selectedItems().isEmpty();
    add_to_watchlist_->setEnabled(selected);
    add_to_favorites_->setEnabled(selected);
  });
  // The flag picks the target: true for the favourites, false for the watchlist.
  connect(add_to_favorites_, &QPushButton::clicked, this, [this] { AddSelected(true); });
  connect(add_to_watchlist_, &QPushButton::clicked, this, [this] { AddSelected(false); });
  return DialogKit::Section(
      Icon(kSearchIcon), QStringLiteral("Buscar futuro o acción en IBKR"), DialogKit::AccentBlue,
      {search_row, status_, results_, ButtonRow({add_to_watchlist_, add_to_favorites_})});
}

QWidget* FavoritesDialog::BuildFavoritesSection() {
  favorites_list_ = List(90, 180);
  remove_favorite_ =
      DialogKit::Action(QStringLiteral("Quitar de favoritos"), Icon(kMinusIcon), false, 190);
  remove_favorite_->setEnabled(false);
  // The button depends on more than a selection, so the rule lives in RefreshRemoveFavorite, which
  // RefreshLists calls too.
  connect(favorites_list_, &QListWidget::itemSelectionChanged, this,
          &FavoritesDialog::RefreshRemoveFavorite);
  connect(remove_favorite_, &QPushButton::clicked, this, &FavoritesDialog::RemoveSelectedFavorite);
  return DialogKit::Section(Icon(kStarIcon), QStringLiteral("Favoritos (los del desplegable)"),
                            DialogKit::AccentAmber,
                            {favorites_list_, ButtonRow({remove_favorite_})});
}

QWidget* FavoritesDialog::BuildWatchlistSection() {
  watchlist_list_ = List(90, 180);
  remove_from_watchlist_ = DialogKit::Action(QStringLiteral("Quitar de la lista de seguimiento"),
                                             Icon(kListMinusIcon), false, 250);
  remove_from_watchlist_->setEnabled(false);
  connect(watchlist_list_, &QListWidget::itemSelectionChanged, this, [this] {
    // Unlike a favourite, a watched row can be removed even when it is the last one or the asset
    // on view.
    remove_from_watchlist_->setEnabled(!watchlist_list_->selectedItems().isEmpty());
  });
  connect(remove_from_watchlist_, &QPushButton::clicked, this,
          &FavoritesDialog::RemoveSelectedFromWatchlist);
  return DialogKit::Section(
      Icon(kListPlusIcon),
      QStringLiteral("Lista de seguimiento (cotizaciones del panel izquierdo)"),
      DialogKit::AccentTeal, {watchlist_list_, ButtonRow({remove_from_watchlist_})});
}

bool FavoritesDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == search_box_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Qt reports the main key as Return and the keypad's as Enter, so both are needed.
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Taken here, so that Enter never reaches a default button of the dialog.
      SearchAsync();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

bool FavoritesDialog::Connected() const {
  // A null connection counts as not connected, so code that runs after this check may use ibkr_
  // directly.
  return ibkr_ != nullptr && ibkr_->State() == ibkr::TwsConnectionState::Connected;
}

QFuture<void> FavoritesDialog::SearchAsync() {
  const QString text = search_box_->text().trimmed();
  // Blank text or a running search ends here without a message, and the caller gets a future that
  // is already finished. A missing connection also ends that way, but says so in the status line.
  if (text.isEmpty() || busy_) return QtFuture::makeReadyFuture();
  if (!Connected()) {
    status_->setText(NotConnected());
    return QtFuture::makeReadyFuture();
  }
  // Disabling the button is not enough, because Enter in the search box calls this method
  // directly; busy_ stops that second path. ShowMatches undoes both.
  busy_ = true;
  search_button_->setEnabled(false);
  // matches_ keeps the previous results until the answer arrives, but AddSelected cannot reach
  // them, since the emptied list has no selected row.
  results_->clear();
  status_->setText(QStringLiteral("Buscando «") + text + QStringLiteral("» en IBKR…"));
  QFuture<std::vector<core::AssetMatch>> search =
      ibkr::AssetSearcher::SearchAsync(ibkr_->Settings(), text.toStdString(), waits_);
  // The dialog is the context: once it is gone the result goes nowhere.
  return core::ContinueOn(
      this, std::move(search),
      [this](QFuture<std::vector<core::AssetMatch>> done) { ShowMatches(std::move(done)); });
}

void FavoritesDialog::ShowMatches(QFuture<std::vector<core::AssetMatch>> done) {
  try {
    // result() rethrows the exception of a failed search, so the handlers below deal with those
    // errors. matches_ is replaced only once a result is there.
    std::vector<core::AssetMatch> matches = done.result();
    matches_ = std::move(matches);
    // Rows must follow the order of matches_, without sorting or skipping, because AddSelected
    // maps row 2 to matches_[2].
    for (const core::AssetMatch& match : matches_) {
      results_->addItem(QString::fromStdString(match.Label()));
    }
    status_->setText(matches_.empty()
                         ? QStringLiteral("Sin resultados para ese ticker.")
                         : QString::number(matches_.size()) + QStringLiteral(" resultado(s)."));
  } catch (const core::TimeoutError& error) {
    status_->setText(QStringLiteral("No se pudo buscar: ") + QString::fromUtf8(error.what()));
  } catch (const core::InvalidOperationError& error) {
    status_->setText(QStringLiteral("No se pudo buscar: ") + QString::fromUtf8(error.what()));
  } catch (const core::ArgumentError& error) {
    // The searcher's refusal of text IBKR cannot carry says what to type instead.
    status_->setText(QStringLiteral("No se pudo buscar: ") + QString::fromUtf8(error.what()));
  } catch (...) {
    // An error of any other kind goes to the log, and the "searching" text is removed so that it
    // does not stay on screen.
    status_->clear();
    core::AppLog::Uncaught("hilo de la interfaz", std::current_exception());
  }
  // Reached after a success and after a handled error alike, so a failed search does not block the
  // next one.
  busy_ = false;
  search_button_->setEnabled(true);
}

template <typename Change>
void FavoritesDialog::Guarded(Change change) {
  // An exception skips the rest of the change. AddSelected refreshes inside its change and so
  // leaves the lists alone on failure, while the removals refresh after the guard and do so either
  // way. Only types derived from std::exception are caught.
  try {
    change();
  } catch (const std::exception& error) {
    status_->setText(QStringLiteral("No se pudo: ") + QString::fromUtf8(error.what()));
  }
}

void FavoritesDialog::AddSelected(bool as_favorite) {
  const int row = results_->currentRow();
  // The current row can outlast the selection and is -1 when there is none, so the selection, the
  // sign and the upper bound are all checked before indexing.
  if (results_->selectedItems().isEmpty() || row < 0 ||
      static_cast<size_t>(row) >= matches_.size()) {
    return;
  }
  const core::Instrument instrument = matches_[static_cast<size_t>(row)].ToInstrument();
  Guarded([&] {
    const bool added = as_favorite ? favorites_.AddFavorite(instrument) : quotes_.Add(instrument);
    // Both calls answer false when the asset was not added, and one message serves the two lists;
    // the lists and the signal are then left alone.
    if (!added) {
      status_->setText(QStringLiteral("Ya existe otro activo con el símbolo ") +
                       QString::fromStdString(instrument.Symbol) +
                       QStringLiteral(": no se puede añadir."));
      return;
    }
    // Emitted for favourites only, and after the store has accepted the asset, so a listener that
    // reads the store finds it there.
    if (as_favorite) emit FavoritesChanged();
    RefreshLists();
  });
}

void FavoritesDialog::RemoveSelectedFavorite() {
  // Held as a copy, because RefreshLists deletes the row it came from.
  const std::string symbol = SelectedSymbol(favorites_list_);
  if (symbol.empty()) return;
  Guarded([&] {
    // The signal goes out only when the store reports a removal, not for a symbol it no longer
    // had.
    if (favorites_.RemoveFavorite(symbol)) emit FavoritesChanged();
  });
  // Outside the guard, so that the rows are read again even when the removal failed.
  RefreshLists();
}

void FavoritesDialog::RemoveSelectedFromWatchlist() {
  const std::string symbol = SelectedSymbol(watchlist_list_);
  if (symbol.empty()) return;
  // The watchlist belongs to the quotes service, so FavoritesChanged is not emitted here.
  Guarded([&] { quotes_.Remove(symbol); });
  RefreshLists();
}

void FavoritesDialog::RefreshLists() {
  // The favourites are read before Fill clears the widget, so a failed read leaves the old rows in
  // place and shows its message in the status line.
  Guarded([&] { Fill(favorites_list_, favorites_.Favorites()); });
  Fill(watchlist_list_, quotes_.Watchlist());
  // The refilled lists have no selected row, so this call and the next line turn both remove
  // buttons off.
  RefreshRemoveFavorite();
  remove_from_watchlist_->setEnabled(false);
}

void FavoritesDialog::RefreshRemoveFavorite() {
  const std::string symbol = SelectedSymbol(favorites_list_);
  const bool selected = !symbol.empty();
  // With ES and NQ as favourites and ES on view, NQ can be removed and ES cannot. With a single
  // favourite left, that one stays whatever is on view.
  const bool removable = selected && favorites_list_->count() > 1 && symbol != current_symbol_;
  remove_favorite_->setEnabled(removable);
  // The reason appears only for a selected row that cannot be removed; otherwise the empty text
  // takes away an earlier tooltip.
  remove_favorite_->setToolTip(
      selected && !removable
          ? QStringLiteral("No se puede quitar el activo que estás viendo ni el último favorito")
          : QString());
}

}  // namespace vc::app
