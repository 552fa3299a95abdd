/*
 * Composes a chart frame and keeps the fonts, pens and caches its steps share. Render paints from
 * back to front: the background, the price area under a clip, then the timer, panels, summaries
 * and HUD outside that clip. Text is drawn with the glyph fonts of LabelGlyphs and CellGlyphs,
 * which are rebuilt when another thread draws, or with FallbackFont for characters the regular
 * typeface lacks. Glyph fonts, parsed colours and fallback fonts are changed without a lock, so
 * only one thread may draw at a time.
 */
#include "render/FootprintRenderer.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QRectF>
#include <QTextLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "core/marketdata/PriceMath.h"
#include "core/util/Errors.h"
#include "core/util/Rounding.h"
#include "render/ChartFonts.h"
#include "render/ChartPalette.h"
#include "render/ColorText.h"
#include "render/PainterSave.h"

namespace vc::render {
namespace {

QPen PenOf(QRgb argb) {
  QPen pen(ChartPalette::Color(argb));
  pen.setWidthF(1);
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}

// The first character of the text the raw font has no glyph for, or none.
std::optional<char32_t> FirstMissing(const QRawFont& raw, QStringView text) {
  // toUcs4 joins surrogate pairs, so a character beyond 16 bits is looked up as one code point and
  // not as two halves.
  for (const char32_t code_point : text.toUcs4()) {
    if (!raw.supportsCharacter(code_point)) return code_point;
  }
  return std::nullopt;
}

}  // namespace

FootprintRenderer::FootprintRenderer()
    : regular_(ChartFonts::Typeface(false)),
      bold_(ChartFonts::Typeface(true)),
      text_pen_(PenOf(ChartPalette::Text)),
      muted_pen_(PenOf(ChartPalette::MutedText)),
      up_pen_(PenOf(ChartPalette::Up)),
      down_pen_(PenOf(ChartPalette::Down)),
      sell_imbalance_pen_(PenOf(ChartPalette::SellImbalance)) {
  // SmallFont, LabelFont, TradingFont and LargeFont pick from this array by position, so the order
  // of FixedFontSizes decides which size each one gets.
  for (size_t i = 0; i < fonts_.size(); ++i) {
    fonts_[i] = ChartFonts::Sized(regular_, FixedFontSizes[i]);
  }
}

FootprintRenderer::~FootprintRenderer() { ClearCache(); }

void FootprintRenderer::Render(QPainter& painter, const core::ChartSnapshot& snapshot,
                               const core::FootprintLayout& layout, const FrameInputs& inputs) {
  PainterSave frame(painter);
  // The list holds one frame at most: without this, labels would pile up from frame to frame.
  if (recorded_texts_ != nullptr) recorded_texts_->clear();
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);

  {
    PainterSave clear(painter);
    // Source mode overwrites the pixels, alpha included, so nothing already there shows through.
    // The block's own save ends the mode before the steps start to blend.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(0, 0, layout.Width, layout.Height),
                     ChartPalette::Color(ChartPalette::Background));
  }
  const GlyphFont& cell_font = CellGlyphs(CellFontSize(layout.RowHeight), false);
  const core::Instrument* instrument = snapshot.Instrument.get();

  {
    PainterSave price_area(painter);
    // Within any clip of the caller's, such as a widget's exposed area.
    painter.setClipRect(QRectF(0, 0, layout.Width, layout.PlotHeight), Qt::IntersectClip);
    DrawPriceAxis(
        painter, layout,
        instrument ? instrument->PriceDecimals() : core::PriceMath::DecimalsOf(layout.TickSize));
    DrawCurrencyLabel(painter, layout, instrument ? instrument->Currency : std::string());
    // The price axis is drawn before this clip, which cuts off what lies right of AxisLeft. Both
    // clips only narrow the area, and leaving the block lifts them.
    painter.setClipRect(QRectF(0, 0, layout.AxisLeft, layout.PlotHeight), Qt::IntersectClip);

    DrawCandles(painter, snapshot.Candles, layout, cell_font);
    DrawIndicatorOverlays(painter, snapshot, layout);
    DrawRangeProfiles(painter, snapshot, layout);
    DrawPendingRange(painter, snapshot, layout,
                     inputs.PendingRange ? &*inputs.PendingRange : nullptr);
    DrawDrawings(painter, snapshot, layout, inputs.Drawings ? &*inputs.Drawings : nullptr);
    DrawMacroEvents(painter, snapshot, layout, inputs.MacroEvents.get());
    DrawTrades(painter, inputs.Trades.get());
    DrawQuoteLines(painter, snapshot, layout);
    DrawLastPriceLine(painter, snapshot, layout);
    DrawTradingLines(painter, layout, inputs.TradingLines.get());
    DrawCrt(painter, snapshot, layout, inputs.Crt ? *inputs.Crt : core::CrtSettings{});
    DrawGamma(painter, snapshot, layout, inputs.Gamma.get());
    if (inputs.Crosshair) DrawCrosshairLines(painter, *inputs.Crosshair, layout);
  }

  if (inputs.BarTimer) DrawBarTimer(painter, snapshot, layout, *inputs.BarTimer, inputs.NoLiveData);
  DrawVolumePanel(painter, snapshot.Candles, layout);
  DrawIndicatorPanelBars(painter, snapshot, layout);
  DrawOscillatorPanels(painter, snapshot, layout);
  DrawSummaries(painter, snapshot.Candles, layout);
  if (inputs.Crosshair) DrawCrosshairLabel(painter, *inputs.Crosshair, layout, snapshot);
  if (layout.ShowHud) {
    // Trading labels and the chart's widgets rank above the HUD: it gives way to them.
    std::vector<core::ChartRect> keep_clear = TradingLabelBoxes(layout, inputs.TradingLines.get());
    keep_clear.insert(keep_clear.end(), inputs.CoveredAreas.begin(), inputs.CoveredAreas.end());
    DrawHud(painter, snapshot, layout, inputs.Crosshair ? &*inputs.Crosshair : nullptr, keep_clear);
  }
  if (inputs.CrtStatistics) DrawCrtStatistics(painter, layout, *inputs.CrtStatistics);
}

void FootprintRenderer::DrawCandles(QPainter& painter, const core::CandleList& candles,
                                    const core::FootprintLayout& layout,
                                    const GlyphFont& cell_font) {
  // This one read decides for the whole frame, so a switch from another thread cannot split its
  // candles between columns and DrawStyledCandles.
  if (Style.load(std::memory_order_relaxed) != core::ChartStyle::Candles) {
    DrawStyledCandles(painter, candles, layout);
    return;
  }
  // A layout made for other candles must not reach past this list.
  const int32_t start = std::max(layout.StartIndex, 0);
  // With 100 candles, a layout for 90 to 120 draws 90 to 99. For an empty list the end is 0 at
  // most, so the loop does not run.
  const int32_t end = std::min(layout.EndIndex, candles.Count());
  // Counted in the whole list, so a chart scrolled back shows closed columns only.
  const int32_t newest = candles.Count() - 1;
  for (int32_t i = start; i < end; ++i) {
    const double x = layout.ColumnLeft(i);
    // The newest candle changes with every trade: recording it would be wasted.
    if (i == newest) {
      DrawNewestColumn(painter, candles[i], x, layout, cell_font);
    } else {
      DrawClosedColumn(painter, candles.At(i), x, layout, cell_font);
    }
  }
}

void FootprintRenderer::SetClock(std::function<double()> clock) { clock_ = std::move(clock); }

// A clock set to an empty function brings the system clock back. Whole milliseconds are turned
// into seconds last, so 1500 gives 1.5.
double FootprintRenderer::Now() const {
  if (clock_) return clock_();
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count()) /
         1000.0;
}

void FootprintRenderer::ClearCache() { pictures_.Clear(); }

QColor FootprintRenderer::ColorOf(std::string_view text) {
  if (text.empty()) return ChartPalette::Color(ChartPalette::InvalidColor);
  // The lookup takes the string_view itself, so a hit makes no string. Texts that fail to parse
  // are stored below as InvalidColor and are not parsed again.
  if (const auto found = colors_.find(text); found != colors_.end()) {
    return QColor::fromRgba(found->second);
  }
  const QRgb parsed = ParseColorText(text).value_or(ChartPalette::InvalidColor);
  colors_.emplace(std::string(text), parsed);
  return QColor::fromRgba(parsed);
}

std::optional<DashEffect> FootprintRenderer::EffectFor(core::DrawingLineStyle style) {
  switch (style) {
    case core::DrawingLineStyle::Dashed:
      return DashedEffect;
    case core::DrawingLineStyle::Dotted:
      return DottedEffect;
    default:
      return std::nullopt;
  }
}

double FootprintRenderer::CellFontSize(double row_height) {
  const double size = row_height * CellFontShare;
  // A NaN row height would give NaN: the smallest size keeps the frame drawable.
  if (!(size >= MinCellFontSize)) return MinCellFontSize;
  return std::min(size, MaxCellFontSize);
}

// The id starts out matching no running thread, so the first call records the caller's. References
// handed out before a change of thread no longer hold.
void FootprintRenderer::DropGlyphsOfAnotherThread() {
  if (glyphs_thread_ == std::this_thread::get_id()) return;
  label_glyphs_.reset();
  small_glyphs_.reset();
  cell_glyphs_.reset();
  bold_cell_glyphs_.reset();
  glyphs_thread_ = std::this_thread::get_id();
}

const GlyphFont& FootprintRenderer::LabelGlyphs(bool small) {
  DropGlyphsOfAnotherThread();
  // Both label fonts are made and dropped together, so testing one is enough.
  if (!label_glyphs_) {
    label_glyphs_.emplace(regular_, LabelFont().pixelSize());
    small_glyphs_.emplace(regular_, SmallFont().pixelSize());
  }
  return small ? *small_glyphs_ : *label_glyphs_;
}

const GlyphFont& FootprintRenderer::CellGlyphs(double pixel_size, bool bold) {
  DropGlyphsOfAnotherThread();
  std::optional<GlyphFont>& glyphs = bold ? bold_cell_glyphs_ : cell_glyphs_;
  // Each weight holds one size at a time: asking for another replaces the font, so a returned
  // reference must not be used after such a call.
  if (!glyphs || glyphs->PixelSize() != pixel_size)
    glyphs.emplace(bold ? bold_ : regular_, pixel_size);
  return *glyphs;
}

void FootprintRenderer::NoteText(const QRectF& box, const QString& text) {
  if (recorded_texts_ != nullptr) recorded_texts_->push_back({box, text});
}

// With a text 40 wide and x at 100, the box starts at 100 for Left, 80 for Center and 60 for
// Right. An ascent of 10 and a descent of 3 around y = 50 make it reach from 40 to 53.
QRectF FootprintRenderer::TextBox(const GlyphFont& font, double x, double y, QStringView text,
                                  TextAlign align) {
  const double width = font.Measure(text);
  const double left = align == TextAlign::Left    ? x
                      : align == TextAlign::Right ? x - width
                                                  : x - width / 2;
  return QRectF(left, y - font.Ascent(), width, font.Ascent() + font.Descent());
}

void FootprintRenderer::DrawLabel(QPainter& painter, double x, double y, QStringView text,
                                  const QColor& color, TextAlign align, bool small) {
  // An empty text leaves the pen as it was, so later drawing cannot count on the colour being set.
  if (text.isEmpty()) return;
  painter.setPen(color);
  LabelGlyphs(small).Draw(painter, x, y, text, align);
}

void FootprintRenderer::DrawAnyLabel(QPainter& painter, double x, double y, const QString& text,
                                     const QColor& color, TextAlign align) {
  // Printable ASCII is in every typeface: the common texts skip the glyph lookup.
  const bool plain = std::all_of(text.begin(), text.end(),
                                 [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
  // The cheap test comes first: RegularTypefaceCovers makes a raw font on each call.
  if (plain || RegularTypefaceCovers(text)) {
    DrawLabel(painter, x, y, text, color, align);
  } else {
    texts_.Draw(painter, FallbackFont(text, LabelFont().pixelSize()), x, y, text, color, align);
  }
}

bool FootprintRenderer::RegularTypefaceCovers(QStringView text) const {
  return !FirstMissing(QRawFont::fromFont(regular_), text).has_value();
}

QFont FootprintRenderer::FallbackFont(QStringView text, double size) {
  const std::optional<char32_t> missing = FirstMissing(QRawFont::fromFont(regular_), text);
  // At least 1, since QFont takes no pixel size of zero or below.
  const int pixel_size = std::max(1, core::SaturatingToInt32(core::RoundAwayFromZero(size)));
  if (!missing) return ChartFonts::Sized(regular_, pixel_size);
  // Keyed by the pixel size the font gets: a size that is not a number would break the map's
  // ordering and answer for every other size of the character.
  const auto key = std::make_pair(*missing, pixel_size);
  if (const auto found = fallback_fonts_.find(key); found != fallback_fonts_.end()) {
    return found->second;
  }
  // Qt's own font fallback knows which installed font has the character: lay the character out
  // and take the font its glyph came from.
  QFont font = ChartFonts::Sized(regular_, pixel_size);
  const QString character = QString::fromUcs4(&*missing, 1);
  QTextLayout probe(character, font);
  probe.beginLayout();
  probe.createLine();
  probe.endLayout();
  for (const QGlyphRun& run : probe.glyphRuns()) {
    const QRawFont raw = run.rawFont();
    // A run may hold a placeholder glyph from a font without the character, so the font is asked
    // first. Only its family name is kept: the raw font itself is tied to this thread.
    if (raw.supportsCharacter(*missing)) {
      QFont found(raw.familyName());
      found.setWeight(QFont::Normal);
      found.setKerning(false);
      font = ChartFonts::Sized(found, pixel_size);
      break;
    }
  }
  fallback_fonts_.emplace(key, font);
  return font;
}

QFont FootprintRenderer::GammaFont(int slot, double size, bool bold) {
  // Checked before the cast below, which would turn -1 into a huge index.
  if (slot < 0 || slot >= GammaFontSlots) {
    throw core::ArgumentOutOfRangeError("slot");
  }
  std::optional<QFont>& font = gamma_fonts_[static_cast<size_t>(slot)];
  // Size and weight count only while the slot is empty: later calls get the same font, whatever
  // they ask for, until DisposeGammaFonts empties the slots.
  if (!font) {
    font = ChartFonts::Sized(bold ? bold_ : regular_,
                             core::SaturatingToInt32(core::RoundAwayFromZero(size)));
  }
  return *font;
}

void FootprintRenderer::DisposeGammaFonts() { gamma_fonts_.fill(std::nullopt); }

}  // namespace vc::render
