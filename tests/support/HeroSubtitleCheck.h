#pragma once

#include <gtest/gtest.h>

#include <QLabel>
#include <QRect>
#include <QWidget>

namespace vc::test {

// Every wrapped line of a dialog's header subtitle gets its height, and none reaches past the
// header's edges.
inline void ExpectHeroSubtitleWhole(const QWidget& window) {
  const auto* hero = window.findChild<QWidget*>("DialogHero");
  const auto* subtitle = window.findChild<QLabel*>("HeroSubtitle");
  ASSERT_NE(hero, nullptr);
  ASSERT_NE(subtitle, nullptr);
  EXPECT_GE(subtitle->height(), subtitle->heightForWidth(subtitle->width()));
  const QRect placed(subtitle->mapTo(hero, QPoint()), subtitle->size());
  EXPECT_TRUE(hero->rect().contains(placed))
      << placed.y() << "+" << placed.height() << " in " << hero->height();
}

}  // namespace vc::test
