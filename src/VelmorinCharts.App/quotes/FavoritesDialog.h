#pragma once

#include <QDialog>
#include <QFuture>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <string>
#include <vector>

#include "core/market/AssetMatch.h"
#include "core/market/FavoritesStore.h"
#include "ibkr/search/AssetSearcher.h"

namespace vc::app {

class IbkrConnection;
class QuotesService;

// Searches IBKR for futures and stocks and manages the two symbol lists of the favourites store:
// the favourites, which the chart window's selector offers, and the watch list, whose quotes the
// left panel shows. The lists are read when the dialog opens and after each of its own changes.
// The search runs off the UI thread; one that ends after the dialog has gone changes nothing.
// UI thread.
class FavoritesDialog : public QDialog {
  Q_OBJECT

 public:
  static constexpr int Width = 760;
  static constexpr int Height = 860;

  // The store, the quotes service and the connection outlive the dialog; the connection may be
  // absent. current_symbol is the one the chart window shows: it cannot be taken out of the
  // favourites here.
  FavoritesDialog(const core::FavoritesStore& favorites, QuotesService& quotes,
                  IbkrConnection* ibkr, std::string current_symbol, QWidget* parent = nullptr,
                  ibkr::AssetSearchWaits waits = {});

  QLineEdit* SearchBox() const { return search_box_; }
  QPushButton* SearchButton() const { return search_button_; }
  QLabel* Status() const { return status_; }
  QListWidget* Results() const { return results_; }
  QPushButton* AddToWatchlistButton() const { return add_to_watchlist_; }
  QPushButton* AddToFavoritesButton() const { return add_to_favorites_; }
  QListWidget* FavoritesList() const { return favorites_list_; }
  QPushButton* RemoveFavoriteButton() const { return remove_favorite_; }
  QListWidget* WatchlistList() const { return watchlist_list_; }
  QPushButton* RemoveFromWatchlistButton() const { return remove_from_watchlist_; }
  QPushButton* CloseButton() const { return close_; }
  // The matches of the last search that ended with an answer, as listed.
  const std::vector<core::AssetMatch>& Matches() const { return matches_; }
  bool Searching() const { return busy_; }

  // Searches the box's text; the future ends when the search has ended and been shown.
  QFuture<void> SearchAsync();

 signals:
  // A favourite was added or removed.
  void FavoritesChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildSearchSection();
  QWidget* BuildFavoritesSection();
  QWidget* BuildWatchlistSection();
  bool Connected() const;
  void ShowMatches(QFuture<std::vector<core::AssetMatch>> done);
  void AddSelected(bool as_favorite);
  void RemoveSelectedFavorite();
  void RemoveSelectedFromWatchlist();
  void RefreshLists();
  void RefreshRemoveFavorite();
  // Runs a change of the lists; a failed write is shown in the status line.
  template <typename Change>
  void Guarded(Change change);

  const core::FavoritesStore& favorites_;
  QuotesService& quotes_;
  IbkrConnection* ibkr_;
  const std::string current_symbol_;
  const ibkr::AssetSearchWaits waits_;
  std::vector<core::AssetMatch> matches_;
  bool busy_ = false;

  QLineEdit* search_box_ = nullptr;
  QPushButton* search_button_ = nullptr;
  QLabel* status_ = nullptr;
  QListWidget* results_ = nullptr;
  QPushButton* add_to_watchlist_ = nullptr;
  QPushButton* add_to_favorites_ = nullptr;
  QListWidget* favorites_list_ = nullptr;
  QPushButton* remove_favorite_ = nullptr;
  QListWidget* watchlist_list_ = nullptr;
  QPushButton* remove_from_watchlist_ = nullptr;
  QPushButton* close_ = nullptr;
};

}  // namespace vc::app
