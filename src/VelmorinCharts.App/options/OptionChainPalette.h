#pragma once

#include <QColor>

// The colours of the option chain window: its table and its strategy builder.
namespace vc::app::OptionChainPalette {

inline const QColor Background{QRgb{0x14171c}};
inline const QColor Secondary{QRgb{0x8b95a5}};  // symbol cell, most headers, hints, metric labels
inline const QColor Status{QRgb{0x808080}};
inline const QColor Strike{QRgb{0xe3b341}};  // strike values, "STRIKE", the at-the-money frame
inline const QColor Sell{QRgb{0xff6b6b}};    // "Bid", bid values, sale texts
inline const QColor Buy{QRgb{0x3ddc6f}};     // "Ask", ask values, purchase texts
inline const QColor Call{QRgb{0x4c9aff}};
inline const QColor Put{QRgb{0xf0883e}};
inline const QColor CallsTitleBand{QRgb{0x1d3557}};
inline const QColor PutsTitleBand{QRgb{0x4a2a14}};
inline const QColor HeaderBand{QRgb{0x1c222b}};
inline const QColor StrikeBand{QRgb{0x222a36}};
inline const QColor CallBand{QRgb{0x171f2b}};
inline const QColor CallInTheMoneyBand{QRgb{0x1f3454}};
inline const QColor PutBand{QRgb{0x241c18}};
inline const QColor PutInTheMoneyBand{QRgb{0x4a2d1b}};
inline const QColor Missing{QRgb{0x5b6472}};
inline const QColor Value{Qt::white};
inline const QColor CallSelection{QRgb{0x3a7bd5}};
inline const QColor PutSelection{QRgb{0xd9772f}};
inline const QColor SelectionFrame{QRgb{0xffd700}};
inline const QColor StrategyBackground{QRgb{0x1a2029}};
inline const QColor StrategyBorder{QRgb{0x2b3340}};
inline const QColor Loss{QRgb{0xef5350}};
inline const QColor Profit{QRgb{0x26a69a}};
inline const QColor Note{QRgb{0xd29922}};
inline const QColor SendBackground{QRgb{0x1f6f54}};

}  // namespace vc::app::OptionChainPalette
