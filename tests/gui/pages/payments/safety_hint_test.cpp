// The payments tab's safety hint: its answer fades in and out, and a tap in the middle of a fade
// turns it back from where it stands instead of jumping to an end.
#include "gui/pages/payments/payments_view.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>

#include <gtest/gtest.h>

namespace kelvaro {
namespace {

TEST(SafetyHint, ATapMidFadeTurnsTheAnswerBackFromWhereItStands) {
    SafetyHintTile tile;
    tile.resize(400, 200);
    tile.show();
    const auto opacity = [&] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(tile.answer()->graphicsEffect());
        return effect ? effect->opacity() : (tile.answer()->isVisible() ? 1.0 : 0.0);
    };
    EXPECT_FALSE(tile.answer()->isVisible());

    tile.toggle();
    ASSERT_NE(tile.fade(), nullptr);
    EXPECT_EQ(tile.fade()->duration(), 200);
    tile.fade()->setCurrentTime(150);
    EXPECT_NEAR(opacity(), 0.75, 0.01);

    // Hidden again three quarters of the way in: it fades out from 0.75, in 150 ms.
    tile.toggle();
    ASSERT_NE(tile.fade(), nullptr);
    EXPECT_NEAR(tile.fade()->startValue().toDouble(), 0.75, 0.01);
    EXPECT_EQ(tile.fade()->endValue().toDouble(), 0.0);
    EXPECT_EQ(tile.fade()->duration(), 150);
    EXPECT_NEAR(opacity(), 0.75, 0.01);
    tile.fade()->setCurrentTime(150);
    EXPECT_FALSE(tile.answer()->isVisible());
    EXPECT_FALSE(tile.expanded());

    // From rest, the whole fade.
    tile.toggle();
    ASSERT_NE(tile.fade(), nullptr);
    EXPECT_EQ(tile.fade()->startValue().toDouble(), 0.0);
    EXPECT_EQ(tile.fade()->duration(), 200);
    tile.fade()->setCurrentTime(200);
    EXPECT_TRUE(tile.answer()->isVisible());
    EXPECT_EQ(opacity(), 1.0);
}

}  // namespace
}  // namespace kelvaro
