#pragma once

#include <QColor>
#include <QRgb>
#include <algorithm>

// The chart's own colours, as 0xAARRGGBB. Colours chosen by users, settings and indicators do
// not belong here: they arrive as texts and go through FootprintRenderer::ColorOf.
namespace vc::render::ChartPalette {

inline constexpr QRgb Background = 0xFF14171C;
inline constexpr QRgb Grid = 0xFF262B33;  // grid lines, separators and borders
inline constexpr QRgb Text = 0xFFC9D1D9;
inline constexpr QRgb MutedText = 0xFF7D8590;
inline constexpr QRgb Up = 0xFF2EA67A;              // bullish, buying, buy imbalance, bid line
inline constexpr QRgb Down = 0xFFD6584F;            // bearish, selling, ask line
inline constexpr QRgb PointOfControl = 0xFFE3B341;  // also the last-price line
inline constexpr QRgb VolumeWithoutDetail = 0xFF8B949E;
inline constexpr QRgb CellVolumeBar = 0x46C9D1D9;
inline constexpr QRgb SellImbalance = 0xFFFF9800;
inline constexpr QRgb CellBackground = 0xFF3C5A8C;  // drawn at an alpha that grows with volume
inline constexpr QRgb StyledLine = 0xFF58A6FF;      // the line of the Line chart style
inline constexpr QRgb CrtStatisticsBox = 0xD714171C;
inline constexpr QRgb CrosshairOrderMode = 0xFFD29922;
inline constexpr QRgb CrosshairLabel = 0xFFF2CC60;
inline constexpr QRgb CrosshairLabelText = 0xFF14171C;
inline constexpr QRgb HudBox = 0xD70D1117;
inline constexpr QRgb HudBorder = 0xFF30363D;
inline constexpr QRgb TradingLabelText = 0xFFFFFFFF;  // also the cross of the close button
inline constexpr QRgb CloseButton = 0x6E000000;
inline constexpr QRgb MeasureUp = 0xFF3FB950;
inline constexpr QRgb MeasureDown = 0xFFF85149;
inline constexpr QRgb PanelBarOutline = 0xC814171C;
inline constexpr QRgb HistogramInsideValueArea = 0x5F5A96FF;
inline constexpr QRgb HistogramOutsideValueArea = 0x3C96A0B4;
inline constexpr QRgb RangeBoxFill = 0x165A8CDC;
inline constexpr QRgb RangeBoxEdge = 0xBE5A8CDC;
inline constexpr QRgb RangePointOfControl = 0xFFFF0000;
inline constexpr QRgb RangeValueArea = 0xFFFFA500;
inline constexpr QRgb RangeVwap = 0xFFFF8C00;
// What a colour text that is missing or no colour draws in, so the fault shows.
inline constexpr QRgb InvalidColor = 0xFFFF00FF;

inline QColor Color(QRgb argb) { return QColor::fromRgba(argb); }

// The colour with its alpha byte replaced (0 transparent … 255 opaque; clamped to that range).
inline QColor WithAlpha(QRgb argb, int alpha) {
  return QColor::fromRgba((argb & 0x00FFFFFFu) |
                          (static_cast<QRgb>(std::clamp(alpha, 0, 255)) << 24));
}

}  // namespace vc::render::ChartPalette
