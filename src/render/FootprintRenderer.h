#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRgb>
#include <QStringView>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/chart/ChartRect.h"
#include "core/chart/FootprintLayout.h"
#include "core/chart/OverlayProjection.h"
#include "core/drawings/Drawing.h"
#include "core/drawings/DrawingStyle.h"
#include "core/drawings/ScreenPoint.h"
#include "core/marketdata/CandleList.h"
#include "core/marketdata/ChartSnapshot.h"
#include "core/settings/ChartStyle.h"
#include "core/structure/HudRow.h"
#include "core/trading/TradingLine.h"
#include "render/ColumnPictureCache.h"
#include "render/DashEffect.h"
#include "render/FrameInputs.h"
#include "render/GlyphFont.h"
#include "render/RangeBoxes.h"
#include "render/TextLayouts.h"

namespace vc::core {
struct GammaBasis;
struct GammaLevelsSettings;
struct GammaSnapshot;
}  // namespace vc::core

namespace vc::render {

// Draws complete frames of one footprint chart on any QPainter: the chart control's, a QImage
// of the PNG mode or a benchmark's. It keeps no chart data between frames, only drawing
// resources and caches: pictures of closed candle columns, parsed colour texts and fallback
// fonts. One frame at a time, on one thread at a time (the thread that paints: the UI thread for
// the chart control); ClearCache and the three switches may be used from another thread
// meanwhile.
class FootprintRenderer {
 public:
  // Columns taller than this are drawn afresh in every frame instead of being recorded.
  static constexpr double MaxRecordedColumnHeight = 4000;
  static constexpr int FixedFontSizes[] = {9, 11, 13, 16};
  static constexpr double CellFontShare = 0.68;  // of the row height
  static constexpr double MinCellFontSize = 6;
  static constexpr double MaxCellFontSize = 16;
  static constexpr int GammaFontSlots = 4;

  // Needs a QGuiApplication for its fonts.
  FootprintRenderer();
  ~FootprintRenderer();
  FootprintRenderer(const FootprintRenderer&) = delete;
  FootprintRenderer& operator=(const FootprintRenderer&) = delete;

  // How candles are drawn; set by the chart window, read once per column or frame.
  std::atomic<core::ChartStyle> Style{core::ChartStyle::Candles};
  // Footprint cells are drawn inside the candle columns.
  std::atomic<bool> FootprintMode{true};
  // Without cells, a candle's point of control is marked beside its body.
  std::atomic<bool> ShowCandlePointOfControl{false};

  // One frame, in chart pixels from the painter's origin. The painter's state is the same
  // afterwards. An exception of a step ends the frame and propagates.
  void Render(QPainter& painter, const core::ChartSnapshot& snapshot,
              const core::FootprintLayout& layout, const FrameInputs& inputs = {});

  // The current UTC time in Unix seconds, milliseconds included, as the bar timer reads it;
  // the system clock unless set. Set it before frames are drawn (tests and the PNG mode fix it).
  void SetClock(std::function<double()> clock);
  // The clock's time, read once per frame by the steps that need it.
  double Now() const;

  // One label of a frame and the box it covers, in chart pixels.
  struct DrawnText {
    QRectF Box;
    QString Text;
  };
  // Test hook: while set, each frame puts here the labels it draws of the price axis, the
  // currency, the HUD (its header, and its trend box as one), the countdown, the trading lines
  // and the statistics and times under the candles; a single step drawn alone adds its own.
  // Drawing thread only.
  void RecordTextsInto(std::vector<DrawnText>* texts) { recorded_texts_ = texts; }

  // Drops every recorded column picture; for a chart attached to another engine.
  void ClearCache();
  size_t CachedPictureCount() const { return pictures_.Count(); }
  int64_t RecordedPictureCount() const { return pictures_.Recorded(); }

  // The colour of a colour text, parsed once per text. A missing or invalid text gives opaque
  // magenta, so the fault shows on the chart. Drawing thread only.
  QColor ColorOf(std::string_view text);
  size_t CachedColorCount() const { return colors_.size(); }

  // The dash pattern of a drawing's line style: Dashed 4 on 3 off, Dotted 1.5 on 3 off, none
  // for anything else.
  static std::optional<DashEffect> EffectFor(core::DrawingLineStyle style);

  // The size of the cell numbers for a row height: 68 % of it, kept within 6 … 16 px.
  static double CellFontSize(double row_height);

  // The regular typeface has a glyph for every character of the text.
  bool RegularTypefaceCovers(QStringView text) const;
  // A font of the size whose typeface has the first character of the text that the regular
  // typeface lacks (the regular typeface when no installed font has it); made once per
  // (character, whole pixel size). Drawing thread only.
  QFont FallbackFont(QStringView text, double size);

  // The font of a gamma slot (0 … 3), made on first use on the bold or regular typeface.
  QFont GammaFont(int slot, double size, bool bold);
  void DisposeGammaFonts();

  // Candle columns and cells. x is a column's left edge; top_row the price in ticks at y = 0.
  void DrawClosedColumn(QPainter& painter, const core::FrozenCandlePtr& candle, double x,
                        const core::FootprintLayout& layout, const GlyphFont& cell_font);
  void DrawCandleColumn(QPainter& painter, const core::FrozenCandle& candle, double x,
                        const core::FootprintLayout& layout, const GlyphFont& cell_font,
                        int32_t top_row);
  // The newest candle's column, which changes with every trade and is never kept. It is drawn
  // through a layer like a recorded picture: Qt blends text onto opaque pixels with gamma
  // correction and onto transparent ones without, so drawn straight onto the frame its numbers
  // would change weight the moment the candle closes.
  void DrawNewestColumn(QPainter& painter, const core::FrozenCandle& candle, double x,
                        const core::FootprintLayout& layout, const GlyphFont& cell_font);
  void DrawCandlePointOfControl(QPainter& painter, double x, double body_width, double y);
  // The first candle given to the Heikin-Ashi computation for a first visible candle: up to 100
  // earlier, so the bars have settled by the time they are shown.
  static int32_t HeikinAshiFirstIndex(int32_t start_index);
  // The visible candles in the Line or Heikin-Ashi style.
  void DrawStyledCandles(QPainter& painter, const core::CandleList& candles,
                         const core::FootprintLayout& layout);

  // The remaining steps of a frame, in their order; each returns early when it has nothing to
  // draw.
  void DrawPriceAxis(QPainter& painter, const core::FootprintLayout& layout, int decimals);
  void DrawCurrencyLabel(QPainter& painter, const core::FootprintLayout& layout,
                         const std::string& currency);
  void DrawIndicatorOverlays(QPainter& painter, const core::ChartSnapshot& snapshot,
                             const core::FootprintLayout& layout);
  // The zones, histograms, segments and markers of one overlay, in that order.
  void DrawOverlay(QPainter& painter, const core::Overlay& overlay,
                   const core::OverlayProjection& projection, const core::FootprintLayout& layout);
  void DrawZone(QPainter& painter, const core::Zone& zone,
                const core::OverlayProjection& projection, const core::FootprintLayout& layout);
  void DrawHistogram(QPainter& painter, const core::Histogram& histogram,
                     const core::OverlayProjection& projection,
                     const core::FootprintLayout& layout);
  void DrawSegment(QPainter& painter, const core::Segment& segment,
                   const core::OverlayProjection& projection, const core::FootprintLayout& layout);
  void DrawMarker(QPainter& painter, const core::Marker& marker,
                  const core::OverlayProjection& projection, const core::FootprintLayout& layout);
  // A filled triangle with its tip at (x, y), hanging above it when pointing down.
  void DrawArrow(QPainter& painter, double x, double y, const QColor& color, bool points_down,
                 double size);
  void DrawRangeProfiles(QPainter& painter, const core::ChartSnapshot& snapshot,
                         const core::FootprintLayout& layout);
  void DrawPendingRange(QPainter& painter, const core::ChartSnapshot& snapshot,
                        const core::FootprintLayout& layout, const PendingRange* pending);
  // One range's box, bars, single prints and levels, prices printed with the decimals.
  void DrawRangeProfile(QPainter& painter, const core::RangeProfileResult& range,
                        const RangeRect& rect, const core::FootprintLayout& layout, int decimals);
  void DrawRangeSinglePrint(QPainter& painter, const core::MarkedSinglePrint& print,
                            const RangeRect& rect, const core::FootprintLayout& layout);
  void DrawRangeLevel(QPainter& painter, int32_t ticks, const QColor& color, double width,
                      QStringView label, const RangeRect& rect, const core::FootprintLayout& layout,
                      int decimals);
  void DrawRangeVwap(QPainter& painter, const core::RangeProfileResult& range,
                     const core::OverlayProjection& projection, const core::FootprintLayout& layout,
                     int decimals);
  void DrawRangeCloseButton(QPainter& painter, const RangeRect& button);
  void DrawDrawings(QPainter& painter, const core::ChartSnapshot& snapshot,
                    const core::FootprintLayout& layout, const core::DrawingsOverlay* overlay);
  void DrawMacroEvents(QPainter& painter, const core::ChartSnapshot& snapshot,
                       const core::FootprintLayout& layout,
                       const std::vector<core::MacroEvent>* events);
  void DrawTrades(QPainter& painter, const core::TradesOverlay* overlay);
  void DrawQuoteLines(QPainter& painter, const core::ChartSnapshot& snapshot,
                      const core::FootprintLayout& layout);
  // A 1 px line across the price area through the middle of the price's row.
  void DrawQuoteLine(QPainter& painter, std::optional<double> price, const QColor& color,
                     const core::FootprintLayout& layout);
  void DrawLastPriceLine(QPainter& painter, const core::ChartSnapshot& snapshot,
                         const core::FootprintLayout& layout);
  void DrawTradingLines(QPainter& painter, const core::FootprintLayout& layout,
                        const core::TradingOverlay* overlay);
  // Where the drawn trading lines' labels and chips lie.
  static std::vector<core::ChartRect> TradingLabelBoxes(const core::FootprintLayout& layout,
                                                        const core::TradingOverlay* overlay);
  // One leg chip of a trading line.
  void DrawChip(QPainter& painter, const core::ChartRect& box, const core::TradingChip& chip);
  // The close button of a trading line's label: a dark square with a cross, centred in the
  // close box.
  void DrawCloseButton(QPainter& painter, const core::ChartRect& close_box,
                       const core::ChartRect& label);
  void DrawCrt(QPainter& painter, const core::ChartSnapshot& snapshot,
               const core::FootprintLayout& layout, const core::CrtSettings& settings);
  // A round badge of radius 8 with a check mark (win) or a cross, at the alpha.
  void DrawOutcomeBadge(QPainter& painter, double x, double y, bool win, int alpha);
  void DrawGamma(QPainter& painter, const core::ChartSnapshot& snapshot,
                 const core::FootprintLayout& layout, const core::GammaOverlay* gamma);
  // One level across the price area with its label at the axis, the label no higher than the
  // previous label's bottom; returns the bottom for the next label.
  double DrawGammaLevel(QPainter& painter, const core::FootprintLayout& layout,
                        const core::GammaLevelsSettings& settings, const std::string& label,
                        double index_level, double basis_points, const QColor& color,
                        double previous_bottom);
  void DrawGammaStrikeProfile(QPainter& painter, const core::FootprintLayout& layout,
                              const core::GammaSnapshot& snapshot,
                              const core::GammaLevelsSettings& settings, double basis_points);
  void DrawGammaProfileBar(QPainter& painter, double x, double y, double thickness, double length,
                           bool right, double value, const QFont& font, bool label);
  void DrawGammaInfoBox(QPainter& painter, const core::ChartSnapshot& snapshot,
                        const core::FootprintLayout& layout, const core::GammaOverlay& gamma,
                        const core::GammaBasis& basis, double now);
  void DrawCrosshairLines(QPainter& painter, const core::CrosshairInfo& crosshair,
                          const core::FootprintLayout& layout);
  void DrawBarTimer(QPainter& painter, const core::ChartSnapshot& snapshot,
                    const core::FootprintLayout& layout, const core::BarTimerSettings& settings,
                    bool no_live_data);
  void DrawVolumePanel(QPainter& painter, const core::CandleList& candles,
                       const core::FootprintLayout& layout);
  void DrawIndicatorPanelBars(QPainter& painter, const core::ChartSnapshot& snapshot,
                              const core::FootprintLayout& layout);
  // The panel bars of one overlay around the baseline, which is drawn once per frame: the first
  // overlay with bars draws it and sets the flag.
  void DrawPanelBars(QPainter& painter, const core::Overlay& overlay,
                     const core::OverlayProjection& projection, const core::FootprintLayout& layout,
                     double baseline, bool& baseline_drawn);
  void DrawOscillatorPanels(QPainter& painter, const core::ChartSnapshot& snapshot,
                            const core::FootprintLayout& layout);
  void DrawSummaries(QPainter& painter, const core::CandleList& candles,
                     const core::FootprintLayout& layout);
  // The delta and volume of one candle centred on x, in the pen colour already set; a text that
  // does not fit the column's width shortens or is left out.
  void DrawBarStats(QPainter& painter, double delta, double volume, double pitch,
                    double column_width, double x, double y);
  void DrawCrosshairLabel(QPainter& painter, const core::CrosshairInfo& crosshair,
                          const core::FootprintLayout& layout, const core::ChartSnapshot& snapshot);
  // `keep_clear`: what the HUD must not cover, such as the trading lines' labels and the areas
  // of the chart that widgets cover.
  void DrawHud(QPainter& painter, const core::ChartSnapshot& snapshot,
               const core::FootprintLayout& layout, const core::CrosshairInfo* crosshair,
               std::span<const core::ChartRect> keep_clear = {});
  // The HUD's first line, its last fields left out where it would reach the price axis or what
  // it must keep clear of.
  void DrawHudHeader(QPainter& painter, QString header, const core::FootprintLayout& layout,
                     std::span<const core::ChartRect> keep_clear);
  // The boxed trend rows of the HUD, the first baseline at `top`, the box ending at `right`. It
  // moves down below what it must keep clear of and leaves out the rows that would reach below
  // `bottom`; a row too wide for the room leaves out its last segments.
  void DrawHudRows(QPainter& painter, std::vector<core::HudRow> rows, double top, double right,
                   std::span<const core::ChartRect> keep_clear = {},
                   double bottom = std::numeric_limits<double>::infinity());
  void DrawCrtStatistics(QPainter& painter, const core::FootprintLayout& layout,
                         const core::CrtStatsHud& statistics);

 private:
  // The switches a column is drawn with, read once so a picture matches its key.
  struct ColumnSwitches {
    bool FootprintMode = true;
    bool ShowCandlePointOfControl = false;
  };

  struct TransparentHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const noexcept {
      return std::hash<std::string_view>()(text);
    }
  };

  ColumnSwitches Switches() const;
  // The font a HUD cell's text is drawn with: large or not, or the fallback for its characters.
  QFont HudCellFont(const core::HudCell& cell, const QString& text);
  // Adds a drawn label to the recorded texts, when they are recorded.
  void NoteText(const QRectF& box, const QString& text);
  // The box of a text drawn with the glyph font at x (aligned) on the baseline y.
  static QRectF TextBox(const GlyphFont& font, double x, double y, QStringView text,
                        TextAlign align);
  void DrawCandles(QPainter& painter, const core::CandleList& candles,
                   const core::FootprintLayout& layout, const GlyphFont& cell_font);
  void DrawColumn(QPainter& painter, const core::FrozenCandle& candle, double x,
                  const core::FootprintLayout& layout, const GlyphFont& cell_font, int32_t top_row,
                  ColumnSwitches switches);
  static double ColumnHeight(const core::FrozenCandle& candle, const core::FootprintLayout& layout);
  // Draws the column onto the layer, which is made or resized to fit it at the scale.
  void DrawOnLayer(QImage& layer, const core::FrozenCandle& candle,
                   const core::FootprintLayout& layout, const GlyphFont& cell_font, double height,
                   double scale, QPointF phase, ColumnSwitches switches);
  void DrawCells(QPainter& painter, const core::FrozenCandle& candle, double x,
                 const core::FootprintLayout& layout, const GlyphFont& cell_font, int32_t top_row);

  // The pieces of DrawDrawings. `right` is the x where the price axis starts, `decimals` those
  // of the instrument's tick; `points` are a drawing's anchor points mapped to the screen.
  void DrawOneDrawing(QPainter& painter, const core::Drawing& drawing,
                      const core::OverlayProjection& projection, double right, bool preview,
                      bool selected, int decimals, const core::ChartSnapshot& snapshot);
  void DrawFibonacci(QPainter& painter, const core::Drawing& drawing,
                     std::span<const core::ScreenPoint> points,
                     const core::OverlayProjection& projection, double right, bool preview,
                     double width, int decimals);
  void DrawDrawingText(QPainter& painter, const core::Drawing& drawing,
                       std::span<const core::ScreenPoint> points, double right);
  void DrawHandles(QPainter& painter, const core::Drawing& drawing,
                   const core::OverlayProjection& projection);
  void DrawLockMark(QPainter& painter, const core::Drawing& drawing,
                    const core::OverlayProjection& projection);
  // A long or short position with at least two points; `width` includes the selection's extra.
  void DrawPosition(QPainter& painter, const core::Drawing& drawing,
                    std::span<const core::ScreenPoint> points, bool preview, double width,
                    int decimals, double tick_size, const core::ChartSnapshot& snapshot,
                    const core::OverlayProjection& projection);
  // The measurement of the measuring tool, drawn before the drawings.
  void DrawMeasure(QPainter& painter, const core::MeasureView& view,
                   const core::OverlayProjection& projection, const core::FootprintLayout& layout);
  // A label in the 11-pixel font (the 9-pixel one when small), its baseline at y, drawn as a
  // glyph run: the frame has hundreds of them. Leaves the pen in the colour.
  void DrawLabel(QPainter& painter, double x, double y, QStringView text, const QColor& color,
                 TextAlign align = TextAlign::Left, bool small = false);
  // The same for a text that may hold characters the regular typeface lacks, which is then
  // drawn in their fallback font.
  void DrawAnyLabel(QPainter& painter, double x, double y, const QString& text, const QColor& color,
                    TextAlign align);
  // The glyph fonts of the labels, made again when another thread draws.
  const GlyphFont& LabelGlyphs(bool small);
  // The glyph fonts of the cell numbers at a size (positive), regular or bold, kept from frame
  // to frame while the size stays and the same thread draws.
  const GlyphFont& CellGlyphs(double pixel_size, bool bold);
  void DropGlyphsOfAnotherThread();
  // The 9-pixel font of the bar statistics of narrow columns.
  const QFont& SmallFont() const { return fonts_[0]; }
  // The 11-pixel text font of the drawings, the measurement, the crosshair and the HUD.
  const QFont& LabelFont() const { return fonts_[1]; }
  // The 13-pixel font of the trading-line labels and chips.
  const QFont& TradingFont() const { return fonts_[2]; }
  // The 16-pixel font of the HUD's large cells.
  const QFont& LargeFont() const { return fonts_[3]; }

  QFont regular_;
  QFont bold_;
  std::array<QFont, std::size(FixedFontSizes)> fonts_;  // 9, 11, 13 and 16 px
  // Pens of the cell numbers, made once: a pen made from a colour per text would allocate.
  QPen text_pen_;
  QPen muted_pen_;
  QPen up_pen_;
  QPen down_pen_;
  QPen sell_imbalance_pen_;

  ColumnPictureCache pictures_;
  QImage newest_layer_;  // drawing thread only
  std::unordered_map<std::string, QRgb, TransparentHash, std::equal_to<>> colors_;
  std::map<std::pair<char32_t, int>, QFont> fallback_fonts_;  // by (character, pixel size)
  std::array<std::optional<QFont>, GammaFontSlots> gamma_fonts_;
  TextLayouts texts_;  // drawing thread only
  std::function<double()> clock_;
  // Raw fonts belong to the thread that made them.
  std::optional<GlyphFont> label_glyphs_;
  std::optional<GlyphFont> small_glyphs_;
  std::optional<GlyphFont> cell_glyphs_;
  std::optional<GlyphFont> bold_cell_glyphs_;
  std::thread::id glyphs_thread_;
  std::vector<DrawnText>* recorded_texts_ = nullptr;
};

}  // namespace vc::render
