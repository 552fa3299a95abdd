/*
 * Drives FavoritesDialog through its own widgets while a fake TWS plays the broker, and checks
 * status texts, list rows, button states, the favourites file and the requests that reached the
 * fake. A test usually writes the file and connects, then calls Open, which builds the quotes
 * service over that file and the dialog on top of it. Searches are then answered from samples and
 * contract details that the test has scripted. Results arrive asynchronously, so the tests run the
 * Qt event loop until a condition holds. The last two tests go through ChartWindow instead of
 * Open.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/market/QuotesService.h"
#include "VelmorinCharts.App/quotes/FavoritesDialog.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "VelmorinCharts.App/window/WindowMenu.h"
#include "support/FakeTws.h"
#include "support/FutureWait.h"
#include "support/TwsMessages.h"

namespace vc::app {
namespace {

using namespace std::chrono_literals;
using vc::test::TwsFields;
using vc::test::TwsMessages;
using vc::test::TwsRequest;
using Sample = TwsMessages::SymbolSampleFields;
using Details = TwsMessages::DetailsFields;

// Request ids of the TWS protocol, used both to register answers on the fake and to look up the
// requests it has recorded.
constexpr int kReqMktData = 1;
constexpr int kReqContractData = 9;
constexpr int kReqMarketDataType = 59;
constexpr int kStartApi = 71;
constexpr int kReqMatchingSymbols = 81;
// The other connections count up from this id: 1231 is a search and 1232 the quotes service. That
// is how a test tells whose request it sees on the one fake.
constexpr int kMainClientId = 1230;

// The event is sent, not posted, and needs no focus, so whatever the dialog does directly on Enter
// has happened when this returns.
void PressEnter(QWidget* target) {
  QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

// LongName ends up as the description in the list rows, as in "TSLA · TESLA INC".
Details Stock(std::string symbol, std::string long_name) {
  return Details{.Contract = {.Symbol = std::move(symbol), .SecType = "STK", .Exchange = "SMART"},
                 .MinTick = 0.01,
                 .LongName = std::move(long_name)};
}

std::vector<std::string> Rows(const QListWidget* list) {
  std::vector<std::string> rows;
  for (int i = 0; i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
  return rows;
}

// Matches on the symbol kept in the item's user data, because the visible text also holds the
// description. A missing symbol marks the test as failed but lets it run on with the selection
// unchanged.
void Select(QListWidget* list, const std::string& symbol) {
  for (int i = 0; i < list->count(); ++i) {
    if (list->item(i)->data(Qt::UserRole).toString().toStdString() == symbol) {
      list->setCurrentRow(i);
      return;
    }
  }
  ADD_FAILURE() << symbol << " no está en la lista";
}

// A dialog over a favourites file of the test, a quotes service and an IBKR connection to a
// fake TWS that answers symbol searches and contract details as each test scripts them.
class FavoritesDialogTest : public ::testing::Test {
 protected:
  FavoritesDialogTest() {
    // Every contract request gets the listed details of "SYMBOL SECTYPE", else none.
    tws_.OnRequest(kReqContractData, [this](const TwsRequest& request) {
      // The layout differs by request: here the request id is field 1, while a symbol search
      // carries it in field 0.
      const int id = std::stoi(request.Fields[1]);
      std::vector<TwsFields> answer;
      std::lock_guard lock(details_mutex_);
      // Fields 3 and 4 are the symbol and the security type, so a request for the TSLA stock looks
      // up "TSLA STK", the key format that List expects.
      const auto found = details_.find(request.Fields[3] + " " + request.Fields[4]);
      if (found != details_.end()) answer.push_back(TwsMessages::ContractData(id, found->second));
      // The end marker goes out even when nothing was found. It is what tells the client that no
      // more details follow, so an unlisted contract gives an empty answer instead of a wait.
      answer.push_back(TwsMessages::ContractDataEnd(id));
      return answer;
    });
  }
  // Users go before what they use: dialog and window hold the service and the connection, and the
  // service holds the connection. Deferred deletions are flushed in between, while both still
  // exist. Either pointer may be null here, which delete accepts.
  ~FavoritesDialogTest() override {
    delete dialog_.data();
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    quotes_.reset();
    ibkr_.reset();
  }

  // WriteOnly truncates, so a second call replaces the whole file. The QFile closes on return,
  // which flushes the text before anything reads it.
  void WriteFavorites(const std::string& json) {
    QFile file(QString::fromStdString(FavoritesFile()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json.c_str());
  }
  std::string FavoritesFile() const {
    return dir_.filePath(QStringLiteral("favorites.json")).toStdString();
  }
  // Gives an empty string when the file cannot be opened, so a search for a symbol in it simply
  // fails.
  std::string FavoritesText() const {
    QFile file(QString::fromStdString(FavoritesFile()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll().toStdString();
  }

  // Waits for the main connection to finish. The future carries an optional error text, so nullopt
  // means success. A failed ASSERT leaves only this helper, not the calling test.
  void Connect() {
    QFuture<std::optional<std::string>> connected = ibkr_->ConnectAsync(
        ibkr::TwsConnectionSettings{"127.0.0.1", tws_.Port(), kMainClientId, "", ""});
    ASSERT_TRUE(vc::test::WaitFinished(connected));
    ASSERT_EQ(connected.result(), std::nullopt);
  }

  // A second call replaces quotes_ and destroys the previous service, so a dialog built on that
  // one must be deleted first. The dialog is told that ES is the symbol on show, which the removal
  // tests rely on.
  FavoritesDialog& Open(ibkr::AssetSearchWaits waits = {}) {
    quotes_ = std::make_unique<QuotesService>(*ibkr_, core::FavoritesStore(FavoritesFile()));
    dialog_ =
        new FavoritesDialog(quotes_->Favorites(), *quotes_, ibkr_.get(), "ES", nullptr, waits);
    return *dialog_;
  }

  // The samples are captured by value because the handler outlives this call. A later call takes
  // over from an earlier one. Tests that need to look at a search in progress skip this helper and
  // send the reply by hand.
  void AnswerSymbols(std::vector<Sample> samples) {
    tws_.OnRequest(kReqMatchingSymbols, [samples](const TwsRequest& request) {
      return std::vector<TwsFields>{
          TwsMessages::SymbolSamples(std::stoi(request.Fields[0]), samples)};
    });
  }

  // Searches the text and waits for the search to end.
  void Search(const QString& text) {
    // Also fits searches that are refused or time out, since it waits only for Searching to turn
    // false and leaves the outcome to the caller.
    dialog_->SearchBox()->setText(text);
    PressEnter(dialog_->SearchBox());
    ASSERT_TRUE(vc::test::RunEventsUntil([&] { return !dialog_->Searching(); }));
  }

  // A search that lists the stock TSLA alone.
  void FindTesla() {
    // Both answers are scripted before the search starts, because the fake replies as soon as it
    // is asked. The one result is left selected so that the caller can click an add button
    // straight away.
    AnswerSymbols(
        {{.Symbol = "TSLA", .SecType = "STK", .PrimaryExch = "NASDAQ", .Currency = "USD"}});
    List("TSLA STK", Stock("TSLA", "TESLA INC"));
    Search(QStringLiteral("tsla"));
    ASSERT_EQ(dialog_->Results()->count(), 1);
    dialog_->Results()->setCurrentRow(0);
  }

  // The search connections the fake has seen: those on the main client id plus 1.
  size_t SearchConnections() const {
    size_t count = 0;
    // A client sends this request once when its connection starts, so the count is of connections
    // opened, whether or not they are still up.
    for (const TwsRequest& start : tws_.RequestsWithId(kStartApi)) {
      if (start.Fields[1] == std::to_string(kMainClientId + 1)) ++count;
    }
    return count;
  }

  // Lists the details of "SYMBOL SECTYPE" for the fake's answers.
  void List(const std::string& key, Details details) {
    // The lock lets a test list details while a search is already running. An existing key is
    // overwritten.
    std::lock_guard lock(details_mutex_);
    details_[key] = std::move(details);
  }

  QTemporaryDir dir_;
  // Read by the fake's thread.
  std::mutex details_mutex_;
  std::map<std::string, Details> details_;
  // Declared after the details and their mutex, so it is destroyed before them and its handler
  // cannot run on dead members.
  vc::test::FakeTws tws_;
  std::unique_ptr<IbkrConnection> ibkr_ = std::make_unique<IbkrConnection>(std::nullopt);
  std::unique_ptr<QuotesService> quotes_;
  // Turns null when the dialog is deleted elsewhere, for example on close, so the destructor does
  // not delete it twice and a test can check that it is gone.
  QPointer<FavoritesDialog> dialog_;
  QPointer<ChartWindow> window_;
};

TEST_F(FavoritesDialogTest, OpensWithBothListsAndNothingToAdd) {
  WriteFavorites(R"({"favorites": ["ES", "CL"], "watchlist": ["NQ", "GC"]})");
  FavoritesDialog& dialog = Open();
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Activos favoritos"));
  EXPECT_EQ(dialog.width(), FavoritesDialog::Width);
  EXPECT_EQ(Rows(dialog.FavoritesList()),
            (std::vector<std::string>{"ES · " + core::Instruments::Get("ES")->Description,
                                      "CL · " + core::Instruments::Get("CL")->Description}));
  EXPECT_EQ(dialog.WatchlistList()->count(), 2);
  // No search has been made and no row picked, so none of the four buttons has anything to act on.
  for (QPushButton* button : {dialog.AddToFavoritesButton(), dialog.AddToWatchlistButton(),
                              dialog.RemoveFavoriteButton(), dialog.RemoveFromWatchlistButton()}) {
    EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
  }
}

TEST_F(FavoritesDialogTest, WithoutIbkrEveryAttemptSaysToConnect) {
  FavoritesDialog& dialog = Open();
  const QString message = QStringLiteral("Para buscar hace falta estar conectado a IBKR.");
  EXPECT_EQ(dialog.Status()->text(), message);
  // Cleared so that the second check proves that Enter writes the message again, rather than
  // finding the one from opening.
  dialog.Status()->clear();
  dialog.SearchBox()->setText(QStringLiteral("ES"));
  PressEnter(dialog.SearchBox());
  EXPECT_EQ(dialog.Status()->text(), message);
  EXPECT_FALSE(dialog.Searching());
  EXPECT_EQ(tws_.ClientsSeen(), 0);
}

TEST_F(FavoritesDialogTest, BlankTextDoesNothingAndEnterTwiceSearchesOnce) {
  Connect();
  FavoritesDialog& dialog = Open();
  EXPECT_EQ(dialog.Status()->text(), QString());
  dialog.SearchBox()->setText(QStringLiteral("   "));
  PressEnter(dialog.SearchBox());
  EXPECT_FALSE(dialog.Searching());
  EXPECT_EQ(dialog.Status()->text(), QString());

  List("ES STK", Stock("ES", "EVERSOURCE ENERGY"));
  // The expiry lies in 2099, so the contract does not lapse as the years pass.
  List("ES FUT", {.Contract = {.Symbol = "ES",
                               .SecType = "FUT",
                               .LastTradeDateOrContractMonth = "20990619",
                               .Multiplier = "50",
                               .Exchange = "CME",
                               .Currency = "USD"},
                  .MinTick = 0.25,
                  .LongName = "E-mini S&P 500"});
  List("ESL STK", Stock("ESL", "ESL"));
  // The spaces around the text are dropped: the status below quotes «ES» without them.
  dialog.SearchBox()->setText(QStringLiteral(" ES "));
  PressEnter(dialog.SearchBox());
  EXPECT_TRUE(dialog.Searching());
  EXPECT_FALSE(dialog.SearchButton()->isEnabled());
  EXPECT_EQ(dialog.Status()->text(), QStringLiteral("Buscando «ES» en IBKR…"));
  // The second Enter falls while the first search is still unanswered. The single symbol request
  // and single search connection counted at the end show that it started nothing.
  PressEnter(dialog.SearchBox());
  const std::optional<TwsRequest> asked = tws_.WaitForRequest(kReqMatchingSymbols);
  ASSERT_TRUE(asked.has_value());
  // Sent by hand, since no symbol answer is scripted: that kept the search open long enough to
  // check its busy state. The reply must repeat the request's id and go to the client that asked.
  // The index sample names FUT as a derivative type, and the details for it are listed under "ES
  // FUT".
  tws_.SendTo(asked->ClientId,
              TwsMessages::SymbolSamples(
                  std::stoi(asked->Fields[0]),
                  {{.Symbol = "ES", .SecType = "STK", .PrimaryExch = "NYSE", .Currency = "USD"},
                   {.Symbol = "ES",
                    .SecType = "IND",
                    .PrimaryExch = "GLOBEX",
                    .Currency = "USD",
                    .DerivativeSecTypes = {"FUT"}},
                   {.Symbol = "ESL", .SecType = "STK", .PrimaryExch = "LSE", .Currency = "GBP"}}));
  ASSERT_TRUE(vc::test::RunEventsUntil([&] { return !dialog.Searching(); }));

  EXPECT_EQ(dialog.Status()->text(), QStringLiteral("3 resultado(s)."));
  std::vector<std::string> labels;
  // Rows and matches must agree in order as well as in text, so that a row number also finds its
  // match.
  for (const core::AssetMatch& match : dialog.Matches()) labels.push_back(match.Label());
  EXPECT_EQ(Rows(dialog.Results()), labels);
  EXPECT_EQ(labels.size(), 3u);
  EXPECT_TRUE(dialog.SearchButton()->isEnabled());
  EXPECT_EQ(tws_.RequestsWithId(kReqMatchingSymbols).size(), 1u);
  EXPECT_EQ(SearchConnections(), 1u);

  dialog.Results()->setCurrentRow(1);
  EXPECT_TRUE(dialog.AddToFavoritesButton()->isEnabled());
  EXPECT_TRUE(dialog.AddToWatchlistButton()->isEnabled());
}

TEST_F(FavoritesDialogTest, ASearchThatFindsNothingLeavesNothingToAdd) {
  Connect();
  FavoritesDialog& dialog = Open();
  // The first search leaves a selected result behind, so the checks below show that an empty
  // answer clears the list and disables both add buttons.
  FindTesla();
  AnswerSymbols({});
  Search(QStringLiteral("QQQQ"));
  EXPECT_EQ(dialog.Status()->text(), QStringLiteral("Sin resultados para ese ticker."));
  EXPECT_EQ(dialog.Results()->count(), 0);
  EXPECT_FALSE(dialog.AddToFavoritesButton()->isEnabled());
  EXPECT_FALSE(dialog.AddToWatchlistButton()->isEnabled());
}

TEST_F(FavoritesDialogTest, ASearchConnectionThatNeverComesUpIsToldAndTheButtonComesBack) {
  Connect();
  // Set after Connect, so the main connection is already up and only connections opened from here
  // on get no handshake. The 200 ms wait keeps the timeout short.
  tws_.SetHandshakeSilent(true);
  FavoritesDialog& dialog = Open({.Connect = 200ms});
  Search(QStringLiteral("ES"));
  EXPECT_EQ(dialog.Status()->text(),
            QStringLiteral("No se pudo buscar: el Gateway no respondió a la conexión de búsqueda; "
                           "¿está su clientId en uso?"));
  EXPECT_TRUE(dialog.SearchButton()->isEnabled());
  EXPECT_EQ(dialog.Results()->count(), 0);
}

TEST_F(FavoritesDialogTest, TextIbkrCannotCarryIsRefusedWithWhatToTypeInstead) {
  Connect();
  FavoritesDialog& dialog = Open();
  // The ó alone is enough for a refusal. The message quotes the word as typed, and the search
  // button is available again for another try.
  Search(QStringLiteral("Telefónica"));
  EXPECT_EQ(dialog.Status()->text(),
            QStringLiteral("No se pudo buscar: IBKR no admite acentos, eñes ni otros caracteres "
                           "especiales en la búsqueda: escriba «Telefónica» sin ellos"));
  EXPECT_TRUE(dialog.SearchButton()->isEnabled());
}

TEST_F(FavoritesDialogTest, AddingAFavouriteWritesTheFileAndTellsEvenWhenAlreadyListed) {
  Connect();
  WriteFavorites(R"({"favorites": ["ES", "NQ"]})");
  FavoritesDialog& dialog = Open();
  QSignalSpy changed(&dialog, &FavoritesDialog::FavoritesChanged);
  FindTesla();
  dialog.AddToFavoritesButton()->click();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_NE(FavoritesText().find(R"("TSLA")"), std::string::npos);
  const std::vector<std::string> rows = Rows(dialog.FavoritesList());
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[2], "TSLA · TESLA INC");

  // The same result is added again: the signal still fires, bringing the count to 2, but the rows
  // stay as they were, with no duplicate.
  dialog.Results()->setCurrentRow(0);
  dialog.AddToFavoritesButton()->click();
  EXPECT_EQ(changed.count(), 2);
  EXPECT_EQ(Rows(dialog.FavoritesList()), rows);
}

TEST_F(FavoritesDialogTest, AddingToTheWatchListSubscribesAtOnceAndLeavesTheFavouritesAlone) {
  Connect();
  WriteFavorites(R"({"watchlist": ["ES"]})");
  FavoritesDialog& dialog = Open();
  QSignalSpy changed(&dialog, &FavoritesDialog::FavoritesChanged);
  FindTesla();
  // The quotes service's own connection is up before the add.
  ASSERT_TRUE(vc::test::RunEventsUntil([&] {
    // Without this wait, the TSLA subscription checked below could come from the service's
    // connection starting up with TSLA already listed, and not from the add itself.
    for (const TwsRequest& request : tws_.RequestsOfClient(kMainClientId + 2)) {
      if (request.Id == kReqMarketDataType) return true;
    }
    return false;
  }));
  dialog.AddToWatchlistButton()->click();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(Rows(dialog.WatchlistList()).back(), "TSLA · TESLA INC");
  ASSERT_TRUE(vc::test::RunEventsUntil([&] {
    for (const TwsRequest& request : tws_.RequestsWithId(kReqMktData)) {
      // Field 3 of a market data request is the symbol. The size check keeps the index in range
      // for shorter requests.
      if (request.Fields.size() > 3 && request.Fields[3] == "TSLA") return true;
    }
    return false;
  }));
}

TEST_F(FavoritesDialogTest, AStockNamedLikeARegisteredFutureIsRefused) {
  Connect();
  FavoritesDialog& dialog = Open();
  QSignalSpy changed(&dialog, &FavoritesDialog::FavoritesChanged);
  // ES is already registered as a future and assets are told apart by symbol, so a stock of the
  // same name cannot join it. The rows are copied before the click to show that the refusal
  // changes nothing.
  AnswerSymbols({{.Symbol = "ES", .SecType = "STK", .PrimaryExch = "NYSE", .Currency = "USD"}});
  List("ES STK", Stock("ES", "EVERSOURCE ENERGY"));
  Search(QStringLiteral("ES"));
  ASSERT_EQ(dialog.Results()->count(), 1);
  const std::vector<std::string> favorites = Rows(dialog.FavoritesList());
  dialog.Results()->setCurrentRow(0);
  dialog.AddToFavoritesButton()->click();
  EXPECT_EQ(dialog.Status()->text(),
            QStringLiteral("Ya existe otro activo con el símbolo ES: no se puede añadir."));
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(Rows(dialog.FavoritesList()), favorites);
}

// Two separate rules give the same tooltip. ES is blocked because it is on show, though NQ is
// listed too; later GC is blocked because it is the only favourite, though it is not on show.
TEST_F(FavoritesDialogTest, TheShownSymbolAndTheLastFavouriteCannotBeRemoved) {
  WriteFavorites(R"({"favorites": ["ES", "NQ"]})");
  FavoritesDialog& dialog = Open();
  QSignalSpy changed(&dialog, &FavoritesDialog::FavoritesChanged);
  const QString why =
      QStringLiteral("No se puede quitar el activo que estás viendo ni el último favorito");
  Select(dialog.FavoritesList(), "ES");
  EXPECT_FALSE(dialog.RemoveFavoriteButton()->isEnabled());
  EXPECT_EQ(dialog.RemoveFavoriteButton()->toolTip(), why);
  Select(dialog.FavoritesList(), "NQ");
  EXPECT_TRUE(dialog.RemoveFavoriteButton()->isEnabled());
  EXPECT_EQ(dialog.RemoveFavoriteButton()->toolTip(), QString());
  dialog.RemoveFavoriteButton()->click();
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(dialog.FavoritesList()->count(), 1);

  WriteFavorites(R"({"favorites": ["GC"]})");
  // Open is about to replace the quotes service this dialog refers to, so the dialog goes first.
  // The earlier reference is dead from here on.
  delete dialog_.data();
  FavoritesDialog& alone = Open();
  Select(alone.FavoritesList(), "GC");
  EXPECT_FALSE(alone.RemoveFavoriteButton()->isEnabled());
  EXPECT_EQ(alone.RemoveFavoriteButton()->toolTip(), why);
}

TEST_F(FavoritesDialogTest, RemovingFromTheWatchListNeverTouchesTheFavourites) {
  // GC is in both lists, so removing it from the watch list would show up in the favourites if the
  // two were mixed up.
  WriteFavorites(R"({"favorites": ["ES", "GC"], "watchlist": ["NQ", "GC"]})");
  FavoritesDialog& dialog = Open();
  QSignalSpy changed(&dialog, &FavoritesDialog::FavoritesChanged);
  Select(dialog.WatchlistList(), "GC");
  ASSERT_TRUE(dialog.RemoveFromWatchlistButton()->isEnabled());
  dialog.RemoveFromWatchlistButton()->click();
  EXPECT_EQ(changed.count(), 0);
  EXPECT_EQ(dialog.WatchlistList()->count(), 1);
  EXPECT_EQ(dialog.FavoritesList()->count(), 2);
  // The removed row was the selected one, so the button has nothing left to act on.
  EXPECT_FALSE(dialog.RemoveFromWatchlistButton()->isEnabled());
}

TEST_F(FavoritesDialogTest, ASearchThatEndsAfterTheDialogClosedChangesNothing) {
  Connect();
  FavoritesDialog& dialog = Open();
  dialog.setAttribute(Qt::WA_DeleteOnClose);
  dialog.SearchBox()->setText(QStringLiteral("TSLA"));
  PressEnter(dialog.SearchBox());
  // Waiting for the request makes sure that the search is under way, and still unanswered, when
  // the dialog closes.
  const std::optional<TwsRequest> asked = tws_.WaitForRequest(kReqMatchingSymbols);
  ASSERT_TRUE(asked.has_value());
  dialog.CloseButton()->click();
  // WA_DeleteOnClose only schedules the deletion. Sending the deferred deletes carries it out now,
  // before the reply goes out.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(dialog_.isNull());

  List("TSLA STK", Stock("TSLA", "TESLA INC"));
  tws_.SendTo(
      asked->ClientId,
      TwsMessages::SymbolSamples(
          std::stoi(asked->Fields[0]),
          {{.Symbol = "TSLA", .SecType = "STK", .PrimaryExch = "NASDAQ", .Currency = "USD"}}));
  // The search ends by closing its own connection; its late result finds no dialog.
  ASSERT_TRUE(vc::test::RunEventsUntil([&] {
    for (int id : tws_.ConnectedClientIds()) {
      if (id == kMainClientId + 1) return false;
    }
    return true;
  }));
  // Gives a result that is still queued the chance to arrive, which must do no harm with the
  // dialog gone.
  QCoreApplication::processEvents();
}

TEST_F(FavoritesDialogTest, AFavouriteAddedFromTheWindowShowsInItsSelector) {
  Connect();
  quotes_ = std::make_unique<QuotesService>(*ibkr_, core::FavoritesStore(FavoritesFile()));
  ChartWindowInputs inputs;
  inputs.Symbol = "ES";
  inputs.SimulatedSeed = 4;
  inputs.Ibkr = ibkr_.get();
  inputs.Quotes = quotes_.get();
  window_ = new ChartWindow(std::move(inputs));
  QAction* entry = nullptr;
  for (QAction* action : window_->Menu()->SettingsMenu()->actions()) {
    if (action->text() == QStringLiteral("Activos favoritos…")) entry = action;
  }
  ASSERT_NE(entry, nullptr);
  entry->trigger();
  // The window created this dialog, not Open. Storing it in dialog_ lets FindTesla and Search work
  // on it.
  dialog_ = window_->findChild<FavoritesDialog*>();
  ASSERT_TRUE(dialog_);
  EXPECT_TRUE(dialog_->isModal());
  EXPECT_EQ(dialog_->parentWidget(), window_.data());
  FindTesla();
  dialog_->AddToFavoritesButton()->click();
  QComboBox* selector = window_->TickerCombo();
  // The selector keeps symbols as item data, and findData gives -1 when there is none. The chart
  // itself stays on ES: adding a favourite does not switch to it.
  EXPECT_NE(selector->findData(QStringLiteral("TSLA")), -1);
  EXPECT_EQ(window_->Instrument()->Symbol, "ES");
}

// With no Quotes in the inputs, both ways in are closed: the direct call returns null and the
// settings menu has no entry.
TEST_F(FavoritesDialogTest, AWindowWithoutQuotesOpensNoFavourites) {
  ChartWindowInputs inputs;
  inputs.Symbol = "ES";
  inputs.SimulatedSeed = 4;
  window_ = new ChartWindow(std::move(inputs));
  EXPECT_EQ(window_->OpenFavorites(), nullptr);
  for (const QAction* action : window_->Menu()->SettingsMenu()->actions()) {
    EXPECT_NE(action->text(), QStringLiteral("Activos favoritos…"));
  }
}

}  // namespace
}  // namespace vc::app
