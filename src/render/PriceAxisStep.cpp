// The price axis with its grid and currency, and the bid, ask and last-price lines across the
// price area.
#include <QString>
#include <algorithm>

#include "core/marketdata/PriceMath.h"
#include "core/util/NumberFormat.h"
#include "core/util/Rounding.h"
#include "render/ChartPalette.h"
#include "render/FootprintRenderer.h"
#include "render/PixelShapes.h"

namespace vc::render {
namespace {

// A target rather than a fixed distance, since labels can only stand on whole rows.
constexpr double LabelSpacing = 28;  // pixels between neighbouring price labels
constexpr double TextInset = 6;      // from the axis' left edge
constexpr double CurrencyBandHeight = 18;
constexpr double CurrencyBaseline = 13;
constexpr int QuoteLineAlpha = 110;
constexpr int LastPriceAlpha = 140;

}  // namespace

// Walks down from the highest ticks in whole steps, drawing a grid line for each step and a label
// where it fits. Labels therefore hang on the top row and shift with it, not on round prices.
void FootprintRenderer::DrawPriceAxis(QPainter& painter, const core::FootprintLayout& layout,
                                      int decimals) {
  // The negated test also turns away a NaN row height, before it is used as a divisor.
  if (!(layout.RowHeight > 0) || layout.HighestTicks < layout.LowestTicks) return;
  // Rows of 10 px give 2.8, rounded to 3, so labels stand 30 px apart. Rows of 100 px give 0.28,
  // rounded to 0; the minimum of 1 then keeps the loop moving.
  const int32_t step = std::max<int32_t>(
      1, core::SaturatingToInt32(core::RoundHalfEven(LabelSpacing / layout.RowHeight)));
  const int tick_decimals = core::PriceMath::DecimalsOf(layout.TickSize);
  const QColor grid = ChartPalette::Color(ChartPalette::Grid);
  const QColor muted = ChartPalette::Color(ChartPalette::MutedText);
  const GlyphFont& font = LabelGlyphs(false);
  // Added to a row's middle, this puts the baseline where the ascent above it and the descent
  // below it are centred on the row.
  const double centring = (font.Ascent() - font.Descent()) / 2;
  // Counted in 64 bits: a step below the lowest price of the grid must not wrap around.
  for (int64_t t = layout.HighestTicks; t >= layout.LowestTicks; t -= step) {
    const auto ticks = static_cast<int32_t>(t);
    const double y = layout.TicksToTop(ticks);
    // The line runs along the bottom edge of the row, while the label sits at its middle.
    PixelShapes::StrokeHorizontal(painter, y + layout.RowHeight, 0, layout.AxisLeft, grid);
    // Multiplying by the tick size leaves binary noise, such as 3 × 0.1 = 0.30000000000000004;
    // rounding to the tick's own decimals removes it before the text is made with the caller's
    // decimals.
    const double price =
        core::RoundAwayFromZero(static_cast<double>(ticks) * layout.TickSize, tick_decimals);
    const QString label = QString::fromStdString(core::NumberFormat::Fixed(price, decimals));
    const double baseline = y + layout.RowHeight / 2 + centring;
    // The same box decides whether the label fits and is handed to NoteText, so a skipped label is
    // not noted either.
    const QRectF box = TextBox(font, layout.AxisLeft + TextInset, baseline, label, TextAlign::Left);
    // A label under the currency or past the bottom of the price area would be cut: it is left
    // out, its grid line stays.
    if (box.top() < CurrencyBandHeight || box.bottom() > layout.PlotHeight) continue;
    DrawLabel(painter, layout.AxisLeft + TextInset, baseline, label, muted);
    NoteText(box, label);
  }
  painter.setPen(text_pen_);
}

void FootprintRenderer::DrawCurrencyLabel(QPainter& painter, const core::FootprintLayout& layout,
                                          const std::string& currency) {
  // The background fill clears the corner first, so this must run after anything the band should
  // cover. DrawPriceAxis leaves out labels reaching into the same height.
  PixelShapes::Fill(painter,
                    QRectF(QPointF(layout.AxisLeft, 0), QPointF(layout.Width, CurrencyBandHeight)),
                    ChartPalette::Color(ChartPalette::Background));
  const QString text = QString::fromStdString(currency);
  DrawLabel(painter, layout.AxisLeft + TextInset, CurrencyBaseline, text,
            ChartPalette::Color(ChartPalette::MutedText));
  // An empty currency still clears the band but notes no text.
  if (!text.isEmpty()) {
    NoteText(TextBox(LabelGlyphs(false), layout.AxisLeft + TextInset, CurrencyBaseline, text,
                     TextAlign::Left),
             text);
  }
  painter.setPen(text_pen_);
}

// Bid and ask are independent: DrawQuoteLine returns early for an absent price, so one line can
// show without the other.
void FootprintRenderer::DrawQuoteLines(QPainter& painter, const core::ChartSnapshot& snapshot,
                                       const core::FootprintLayout& layout) {
  DrawQuoteLine(painter, snapshot.Bid, ChartPalette::Color(ChartPalette::Up), layout);
  DrawQuoteLine(painter, snapshot.Ask, ChartPalette::Color(ChartPalette::Down), layout);
}

void FootprintRenderer::DrawQuoteLine(QPainter& painter, std::optional<double> price,
                                      const QColor& color, const core::FootprintLayout& layout) {
  if (!price) return;
  QColor faint = color;
  faint.setAlpha(QuoteLineAlpha);
  // Half a row is added to what PriceToTop returns, to run the line through the middle of the
  // price's row rather than along its edge.
  const double y = layout.PriceToTop(*price) + layout.RowHeight / 2;
  PixelShapes::StrokeHorizontal(painter, y, 0, layout.AxisLeft, faint);
}

void FootprintRenderer::DrawLastPriceLine(QPainter& painter, const core::ChartSnapshot& snapshot,
                                          const core::FootprintLayout& layout) {
  if (!snapshot.LastPrice) return;
  // Placed by the same half-row rule as the quote lines, so a last price equal to the bid or ask
  // falls on the same y, and the line drawn later lies on top.
  const double y = layout.PriceToTop(*snapshot.LastPrice) + layout.RowHeight / 2;
  PixelShapes::StrokeHorizontal(
      painter, y, 0, layout.AxisLeft,
      ChartPalette::WithAlpha(ChartPalette::PointOfControl, LastPriceAlpha));
}

}  // namespace vc::render
