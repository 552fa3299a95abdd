/*
 * Checks the strategy catalogue, the help texts looked up by field label, and the tooltip that
 * shows them. A label goes through StrategyHelp::For to find its text, Explain attaches that text
 * and a HelpToolTip to a widget, and the tooltip wraps it to a pixel width before showing it. The
 * last test follows that whole path by hovering over a field in a shown window.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCursor>
#include <QDeadlineTimer>
#include <QEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStringList>
#include <QToolTip>

#include "VelmorinCharts.App/strategies/HelpToolTip.h"
#include "VelmorinCharts.App/strategies/StrategyCatalog.h"
#include "VelmorinCharts.App/strategies/StrategyHelp.h"

namespace vc::app {
namespace {

using namespace Qt::StringLiterals;

TEST(StrategyCatalogTest, ListsStrongObThenRanges) {
  const auto& all = StrategyCatalog::All();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].Key, "strongob");
  EXPECT_EQ(all[0].Name, "Strong OB");
  EXPECT_EQ(all[1].Key, "rangos");
  EXPECT_EQ(all[1].Name, "Rangos y rupturas");
  EXPECT_NE(all[0], all[1]);
  EXPECT_EQ(ToString(StrategyEntry{"k", "N", "D"}),
            "StrategyEntry { Key = k, Name = N, Description = D }");
}

TEST(StrategyHelpTest, FindsTheFirstPairWhoseStartBeginsTheLabel) {
  EXPECT_EQ(StrategyHelp::All().size(), 24u);
  // Starts holds the opening words of the expected text, or nullopt where the label must find
  // none. A label cut short finds nothing: "Horario por tramos (hora de Madrid)" has a text,
  // "Horari" has not.
  const struct {
    QString Label;
    std::optional<QString> Starts;
  } cases[] = {
      {u"Órdenes vivas máx."_s, u"Tope de órdenes de entrada pendientes"_s},
      {u"Horario por tramos (hora de Madrid)"_s, u"Tramos del día, en hora de Madrid"_s},
      {u"objetivo (r, medido desde la entrada)"_s, u"Distancia del objetivo"_s},
      {u"Velas máx. sin ejecutar"_s, u"Si el límite no se ejecuta"_s},
      {u"Velas de"_s, u"Temporalidad de las velas"_s},
      {u"Toques mínimos en el mismo lado"_s, std::nullopt},
      {u"Operar el rango (límites en ambos bordes)"_s, std::nullopt},
      {u"Horari"_s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Label.toStdString());
    const std::optional<QString> text = StrategyHelp::For(c.Label);
    // Stops the test on a mismatch, since *c.Starts below would otherwise read an empty optional.
    ASSERT_EQ(text.has_value(), c.Starts.has_value());
    if (text) {
      EXPECT_TRUE(text->startsWith(*c.Starts));
    }
  }
}

TEST(StrategyHelpTest, ExplainGivesATooltipOnlyWhereThereIsAText) {
  QLineEdit explained;
  EXPECT_EQ(StrategyHelp::Explain(&explained, u"Órdenes vivas máx."), &explained);
  // A string equals an optional only when the optional holds a value, so this also proves that the
  // label has a text.
  EXPECT_EQ(explained.toolTip(), StrategyHelp::For(u"Órdenes vivas máx."));
  // Being a child of the field, the helper is deleted along with it by Qt.
  auto* tip = explained.findChild<HelpToolTip*>();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(tip->Timer().interval(), 250);
  EXPECT_EQ(tip->Width(), 340);

  QLineEdit unexplained;
  EXPECT_EQ(StrategyHelp::Explain(&unexplained, u"Toques mínimos en el mismo lado"), &unexplained);
  EXPECT_TRUE(unexplained.toolTip().isEmpty());
  EXPECT_EQ(unexplained.findChild<HelpToolTip*>(), nullptr);
}

TEST(StrategyHelpTest, WrappedLinesFitTheWidthAndKeepEveryWord) {
  const QFontMetrics metrics{QFont()};
  const QString text = *StrategyHelp::For(u"Margen por contrato");
  const QString wrapped = HelpToolTip::Wrapped(text, metrics, 200);
  const QStringList lines = wrapped.split(u'\n');
  EXPECT_GT(lines.size(), 2);
  for (const QString& line : lines)
    EXPECT_LE(metrics.horizontalAdvance(line), 200) << line.toStdString();
  // Wrapping may only turn spaces into line breaks, so turning them back must give the original
  // text exactly. The copy is needed because replace() changes the string in place.
  EXPECT_EQ(QString(wrapped).replace(u'\n', u' '), text);
  // A word wider than the block stays whole on its own line.
  EXPECT_EQ(HelpToolTip::Wrapped(u"a INSTRUMENTO_aaaammdd.bin b"_s, metrics, 10),
            u"a\nINSTRUMENTO_aaaammdd.bin\nb"_s);
}

TEST(StrategyHelpTest, HoveringShowsTheWrappedTextInsteadOfTheUsualTooltip) {
  QWidget window;
  window.resize(300, 100);
  // Explain returns the widget it was given, which lets the field be created, explained and kept
  // in one expression; the window owns it.
  auto* field = StrategyHelp::Explain(new QLineEdit(&window), u"Capital inicial");
  field->setGeometry(10, 10, 200, 30);
  window.show();
  QCursor::setPos(field->mapToGlobal(field->rect().center()));
  // The Enter event is sent by hand, so the test does not wait for the platform to report the
  // pointer's arrival.
  QEvent enter(QEvent::Enter);
  QCoreApplication::sendEvent(field, &enter);
  // The tip appears only after a timer, so events must be processed meanwhile; the 30 s limit
  // turns a missing tip into a failure instead of an endless loop.
  const QDeadlineTimer deadline(30000);
  while (!QToolTip::isVisible() && !deadline.hasExpired()) QCoreApplication::processEvents();
  ASSERT_TRUE(QToolTip::isVisible());
  const QString text = *StrategyHelp::For(u"Capital inicial");
  // The text has 340 - 14 = 326 pixels to fit in, measured with the tooltip's own font rather than
  // the field's.
  EXPECT_EQ(QToolTip::text(), HelpToolTip::Wrapped(text, QFontMetrics(QToolTip::font()), 340 - 14));
  EXPECT_TRUE(QToolTip::text().contains(u'\n'));
  QToolTip::hideText();
}

}  // namespace
}  // namespace vc::app
