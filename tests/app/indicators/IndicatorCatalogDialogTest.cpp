/*
 * Works the indicator catalog dialog through its widgets: search box, cards, add buttons and close
 * button. Open turns an indicator list into one entry per catalog indicator, each with the count
 * already on the chart. A click on a card's button calls back into the fixture, which adds the
 * indicator to its list and returns the new count; the card then updates its label and button from
 * it. The tests compare the cards with that list and expect the dialog to stay open until it is
 * closed.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QStringList>
#include <string>
#include <vector>

#include "VelmorinCharts.App/indicators/IndicatorCatalogDialog.h"
#include "core/indicators/ActiveIndicators.h"
#include "support/StandInIndicators.h"

namespace vc::app {
namespace {

// The dialog over the stand-in catalog for a pane that holds `list`; additions go to the list.
class IndicatorCatalogDialogTest : public testing::Test {
 protected:
  // Has to be called first in each test, since dialog_ is null until then. The counts in the
  // entries are those at opening time; later ones reach the cards through the callback.
  void Open(core::ActiveIndicators list) {
    list_ = std::move(list);
    std::vector<IndicatorCatalogDialog::Entry> entries;
    for (const core::IndicatorPtr& indicator : list_.Catalog()) {
      entries.push_back(
          IndicatorCatalogDialog::EntryFor(*indicator, list_.Count(indicator->Key())));
    }
    dialog_ = std::make_unique<IndicatorCatalogDialog>(std::move(entries),
                                                       [this](const std::string& key) {
                                                         // Add returns the changed list, so the result has to
                                                         // be assigned back.
                                                         list_ = list_.Add(key);
                                                         added_.push_back(key);
                                                         return list_.Count(key);
                                                       });
    // Unlike exec(), open() returns at once, so the test can go on and use the dialog.
    dialog_->open();
  }

  QStringList ShownTitles() const {
    QStringList titles;
    for (IndicatorCard* card : dialog_->ShownCards()) titles.append(card->TitleLabel()->text());
    return titles;
  }

  IndicatorCard* Card(const std::string& key) const {
    for (IndicatorCard* card : dialog_->Cards()) {
      if (card->Entry().Key == key) return card;
    }
    return nullptr;
  }

  // setText sends its change signal before it returns, so the cards can be checked right after.
  void Search(const QString& text) { dialog_->SearchBox()->setText(text); }

  // Declared before dialog_, so it outlives the dialog whose callback changes it.
  core::ActiveIndicators list_{test::StandInCatalog(), {}};
  std::vector<std::string> added_;
  std::unique_ptr<IndicatorCatalogDialog> dialog_;
};

TEST_F(IndicatorCatalogDialogTest, CardsFollowTheCategoryOrderThenTheTitle) {
  Open(list_);
  ASSERT_EQ(dialog_->Cards().size(), 32u);
  // ADR comes after VWAP because it opens the next category; by title alone it would be first.
  EXPECT_EQ(ShownTitles().mid(0, 5),
            (QStringList{"Bandas de Bollinger", "EMA", "SMA", "VWAP", "ADR"}));
  EXPECT_EQ(dialog_->Cards().back()->TitleLabel()->text(), "Trades on Chart");
  EXPECT_EQ(dialog_->windowTitle(), QString::fromUtf8("Catálogo de indicadores"));
  // isHidden reads the label's own flag, so it doesn't depend on whether the dialog is on screen.
  EXPECT_TRUE(dialog_->NoResultText()->isHidden());
  // The dialog's own focus widget is asked for, which works even when its window is not the active
  // one.
  EXPECT_EQ(dialog_->focusWidget(), dialog_->SearchBox());
}

TEST_F(IndicatorCatalogDialogTest, TheSearchIgnoresAccentsCaseAndWordOrder) {
  Open(list_);
  Search("absorcion");
  EXPECT_EQ(ShownTitles(), QStringList{"Absorciones"});

  // The words match the category "Flujo de órdenes" with case, accent, order and spacing all
  // different. Titles such as "Big Trades" hold neither word, so the category must be searched
  // too.
  Search("  ORDENES   flujo ");
  EXPECT_EQ(ShownTitles(), (QStringList{"Absorciones", "Big Trades", "Divergencias de delta",
                                        "Facilidad", "L/C Atrapados", "Stacked Imbalances"}));
  for (IndicatorCard* card : dialog_->ShownCards()) {
    EXPECT_EQ(card->CategoryLabel()->text(), QString::fromUtf8("Flujo de órdenes"));
  }

  Search(QString::fromUtf8("cotización"));
  EXPECT_TRUE(dialog_->ShownCards().empty());
  EXPECT_FALSE(dialog_->NoResultText()->isHidden());
  EXPECT_EQ(dialog_->NoResultText()->text(),
            QString::fromUtf8("Ningún indicador coincide con la búsqueda."));

  Search("");
  EXPECT_EQ(dialog_->ShownCards().size(), 32u);
  EXPECT_TRUE(dialog_->NoResultText()->isHidden());
}

TEST_F(IndicatorCatalogDialogTest, APresentSingleInstanceIndicatorCannotBeAddedAgain) {
  // Opens with the indicator already on the chart, so the card must start out disabled; the timer
  // below gets there by a click.
  Open(list_.Add("crt"));
  IndicatorCard* crt = Card("crt");
  EXPECT_EQ(crt->AddButton()->text().trimmed(), QString::fromUtf8("Ya añadido"));
  EXPECT_FALSE(crt->AddButton()->isEnabled());
  EXPECT_EQ(crt->CountLabel()->text(), QString::fromUtf8("En el gráfico: 1"));

  IndicatorCard* timer = Card("bar_timer");
  EXPECT_EQ(timer->AddButton()->text().trimmed(), QString::fromUtf8("Añadir"));
  EXPECT_TRUE(timer->CountLabel()->text().isEmpty());
  // click() runs the callback before it returns, so the card already shows its new state on the
  // next line.
  timer->AddButton()->click();
  EXPECT_EQ(timer->AddButton()->text().trimmed(), QString::fromUtf8("Ya añadido"));
  EXPECT_FALSE(timer->AddButton()->isEnabled());
  // One entry means that the click called back exactly once.
  EXPECT_EQ(added_, std::vector<std::string>{"bar_timer"});
  EXPECT_TRUE(list_.Contains("bar_timer"));
  EXPECT_TRUE(dialog_->isVisible());
}

TEST_F(IndicatorCatalogDialogTest, AnotherInstanceCountsUpOnItsCard) {
  Open(list_.Add("ema"));
  IndicatorCard* ema = Card("ema");
  EXPECT_EQ(ema->AddButton()->text().trimmed(), QString::fromUtf8("Añadir otro"));
  EXPECT_EQ(ema->CountLabel()->text(), QString::fromUtf8("En el gráfico: 1"));
  ema->AddButton()->click();
  // The 2 is what the callback returned after adding to the list, not the count the card was
  // opened with.
  EXPECT_EQ(ema->CountLabel()->text(), QString::fromUtf8("En el gráfico: 2"));
  EXPECT_TRUE(ema->AddButton()->isEnabled());
  EXPECT_EQ(list_.Count("ema"), 2);
}

TEST_F(IndicatorCatalogDialogTest, EachCardShowsItsDescriptionAndSettingsSummary) {
  Open(list_);
  IndicatorCard* sma = Card("sma");
  EXPECT_TRUE(sma->DetailLabel()->text().startsWith("Media móvil simple del cierre"));
  // The label must show the entry's text unchanged; the next check pins how that text begins.
  EXPECT_EQ(sma->SummaryLabel()->text().toStdString(), sma->Entry().SettingsSummary);
  EXPECT_TRUE(sma->SummaryLabel()->text().startsWith("Ajustes: Periodo"));
  EXPECT_FALSE(sma->SummaryLabel()->isHidden());
}

TEST_F(IndicatorCatalogDialogTest, CerrarClosesTheDialog) {
  Open(list_);
  // The spy has to exist before the click, since it counts just the signals sent after it was
  // made.
  QSignalSpy finished(dialog_.get(), &QDialog::finished);
  dialog_->CloseButton()->click();
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(dialog_->isVisible());
}

}  // namespace
}  // namespace vc::app
