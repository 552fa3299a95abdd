/*
 * Checks the texts, colours and enabled states that a trading panel shows, together with its rules
 * for arming and for reporting failures. The functions turn plain facts into display values, so
 * most tests are tables of inputs and expected results. Numbers must come out the same whatever
 * the default locale is, which is why some tests install a Spanish one first.
 */
#include <gtest/gtest.h>

#include <QLocale>
#include <memory>
#include <stdexcept>

#include "core/marketdata/Money.h"
#include "core/trading/ActionMessages.h"
#include "core/trading/ArmingRules.h"
#include "core/trading/OrderRefusedException.h"
#include "core/trading/PanelEnabling.h"
#include "core/trading/TradingPanelDisplay.h"
#include "support/LocaleGuard.h"

namespace vc::core {
namespace {

TradingSnapshot Position(int32_t quantity, double average) {
  return {quantity, average, 0, EmptyOrderList()};
}

TEST(TradingPanelDisplayTest, TheBadgeSaysWhereOrdersGo) {
  struct Case {
    BadgeFacts facts;
    PanelBadge expected;
  };
  // The facts are weighed in order. Without a session nothing else counts; a simulated session
  // says that nothing reaches the broker, and replay only changes its leading word. What is
  // neither simulated nor real is labelled PAPER, so that is the fallback when IsReal isn't set.
  const Case cases[] = {
      {{}, {"Sin sesión de operativa", PanelColours::NoSession}},
      {{.HasSession = true, .IsSimulated = true, .Account = "SIMULADO", .ContractLabel = "MES"},
       {"SIMULADO · MES · no sale nada al broker", PanelColours::Simulated}},
      {{.HasSession = true,
        .IsSimulated = true,
        .IsReplay = true,
        .Account = "Replay",
        .ContractLabel = "MES"},
       {"REPLAY · MES · no sale nada al broker", PanelColours::Simulated}},
      {{.HasSession = true, .IsReal = true, .Account = "U1234567", .ContractLabel = "MESZ5"},
       {"REAL · U1234567 · MESZ5", PanelColours::RealAccount}},
      {{.HasSession = true, .Account = "DU99", .ContractLabel = "MESZ5"},
       {"PAPER · DU99 · MESZ5", PanelColours::PaperAccount}},
  };
  for (const Case& c : cases) EXPECT_EQ(TradingPanelDisplay::Badge(c.facts), c.expected);
}

TEST(TradingPanelDisplayTest, PositionLinesKeepAPointWhateverTheLanguage) {
  // Spanish formatting would write 5012,50. The expected texts keep the point and two decimals, so
  // formatting through the default locale would fail here.
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  EXPECT_EQ(TradingPanelDisplay::PositionLine(std::nullopt, {}), "Posición: —");
  EXPECT_EQ(TradingPanelDisplay::PositionLine(Position(0, 0), {}), "Posición: plana");
  EXPECT_EQ(TradingPanelDisplay::PositionLine(Position(-2, 5012.5), {}), "Posición: -2 @ 5012.50");
  EXPECT_EQ(TradingPanelDisplay::PositionLine(Position(3, 21034.25), {}),
            "Posición: +3 @ 21034.25");
  // Mismatches go on a second line, joined with "; ". An empty list adds no line at all.
  EXPECT_EQ(TradingPanelDisplay::PositionLine(Position(3, 5000), {"B", "C"}),
            "Posición: +3 @ 5000.00\nDescuadre: B; C");
}

TEST(TradingPanelDisplayTest, TheOpenResultIsValuedAtThePriceThePositionWouldExitAt) {
  test::LocaleGuard spanish(QLocale(QLocale::Spanish, QLocale::Spain));
  struct Case {
    std::optional<TradingSnapshot> snapshot;
    std::optional<double> bid, ask;
    OpenResultLine expected;
  };
  // A long exits at the bid and a short at the ask. For +2 from 5000 with bid 5002.5 that is 2.5 /
  // 0.25 = 10 ticks and 2.5 * 2 * 5 = 25. If the side needed is missing, the result is empty even
  // though the other side is quoted. Flat and absent snapshots are empty too, while a zero result
  // has text and the neutral colour.
  const Case cases[] = {
      {Position(2, 5000), 5002.5, 5002.75, {"Abierto: +10 ticks · +$25.00", PanelColours::Profit}},
      {Position(-2, 5000), 5002.25, 5002.5, {"Abierto: -10 ticks · -$25.00", PanelColours::Loss}},
      {Position(-1, 5000),
       3999.75,
       4000,
       {"Abierto: +4000 ticks · +$5,000.00", PanelColours::Profit}},
      {Position(1, 5000), 5000, 5000.25, {"Abierto: +0 ticks · +$0.00", PanelColours::Neutral}},
      {Position(1, 5000), std::nullopt, 5000.25, {}},
      {Position(-1, 5000), 5000, std::nullopt, {}},
      {Position(0, 0), 5000, 5000.25, {}},
      {std::nullopt, 5000, 5000.25, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TradingPanelDisplay::OpenResult(c.snapshot, c.bid, c.ask, 0.25, 5), c.expected);
  }
  Money::SetHidden(true);
  EXPECT_EQ(TradingPanelDisplay::OpenResult(Position(2, 5000), 5002.5, 5002.75, 0.25, 5).Text,
            "Abierto: +10 ticks · ••••");
  // The setting is shared by the whole process and this test has no fixture to restore it. The
  // check above is an EXPECT, so a mismatch there doesn't skip this line.
  Money::SetHidden(false);
}

TEST(PanelEnablingTest, NothingSendsWithoutSessionWhileDisarmedOrBusy) {
  struct Case {
    const char* name;
    std::optional<int32_t> max;
    bool armed, busy, offset_error;
    PanelEnabling expected;
  };
  // A missing maximum stands for no session, and the quantity limit then falls back to 5. Busy
  // switches off all three flags even when armed, whereas an offset error clears only the middle
  // one.
  const Case cases[] = {
      {"no session", std::nullopt, false, false, false, {false, false, false, 5}},
      {"disarmed", 50, false, false, false, {true, false, false, 50}},
      {"armed", 5, true, false, false, {true, true, true, 5}},
      {"busy", 5, true, true, false, {false, false, false, 5}},
      {"offset error", 5, true, false, true, {true, false, true, 5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PanelEnabling::For(c.max, c.armed, c.busy, c.offset_error), c.expected) << c.name;
  }
}

TEST(ArmingRulesTest, ANewSessionIsArmedOnlyWhenWantedAndSafe) {
  using enum ArmingRules::OnOpen;
  // When arming isn't wanted, the other two facts don't matter. When it is wanted, either of them
  // is enough to arm; with neither, the wish itself is dropped rather than kept for a later
  // session.
  EXPECT_EQ(ArmingRules::ForNewSession(false, true, true), Nothing);
  EXPECT_EQ(ArmingRules::ForNewSession(false, false, false), Nothing);
  EXPECT_EQ(ArmingRules::ForNewSession(true, true, false), Arm);
  EXPECT_EQ(ArmingRules::ForNewSession(true, false, true), Arm);
  EXPECT_EQ(ArmingRules::ForNewSession(true, false, false), ForgetWanted);
}

TEST(ArmingRulesTest, TheQuestionsNameTheAccountAndItsContract) {
  EXPECT_EQ(ArmingRules::RiskAccount("U1234567", "MESZ5"), "U1234567 (MESZ5)");
  EXPECT_EQ(ArmingRules::Confirmation(true, "U1234567", "MESZ5"),
            "Vas a permitir que esta ventana envíe órdenes REALES a la cuenta U1234567 (MESZ5). "
            "Cada pulsación de Comprar, Vender, BE o Close llegará al broker.");
  // The question differs from the real one only by the missing word REALES; the warning about each
  // button press is the same.
  EXPECT_EQ(ArmingRules::Confirmation(false, "DU99", "MESZ5"),
            "Vas a permitir que esta ventana envíe órdenes a la cuenta DU99 (MESZ5). "
            "Cada pulsación de Comprar, Vender, BE o Close llegará al broker.");
  EXPECT_EQ(ArmingRules::ArmedOnOpen("U1", "MES"),
            "Envio de ordenes activado al abrir la sesion U1 MES");
  EXPECT_EQ(ArmingRules::ArmOnOpenFailed("U1", "caído"),
            "No se pudo activar el envio al abrir la sesion U1: caído");
}

TEST(ActionMessagesTest, RefusalsKeepTheirTextOtherFailuresSaySo) {
  // A refusal already carries a text meant for the user, so it is shown as it is. Other exceptions
  // get a prefix, because their message alone wouldn't say that the action failed.
  EXPECT_EQ(ActionMessages::ForFailure(std::make_exception_ptr(
                OrderRefusedException("Cantidad no permitida: el máximo por orden es 5"))),
            "Cantidad no permitida: el máximo por orden es 5");
  EXPECT_EQ(ActionMessages::ForFailure(std::make_exception_ptr(std::runtime_error("caído"))),
            "No se pudo: caído");
}

}  // namespace
}  // namespace vc::core
