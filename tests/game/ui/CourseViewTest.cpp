// The course at every portrait shape from 3:4 to 9:21: the stage runs exactly as on the reference
// screen (scale, start point, motion), and its view shows the whole band of 24 tile rows, with the
// player, on the screen.
#include <engine/Director.h>
#include <engine/Layer.h>
#include <engine/View.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "PlayWorld.h"
#include "actors/GamePlayer.h"
#include "play/GameLayer.h"
#include "play/GameScene.h"
#include "stage/GameMapLayer.h"
#include "ui/CourseView.h"
#include "ui/GameViewHelper.h"

using engine::Rect;
using engine::Size;
using engine::Vec2;
using playtest::PlayWorld;

namespace {

constexpr int SHIPPED_STAGE = 1;
constexpr float ROW_POINTS = 16.0f;  // the shipped maps' tiles

const Size SHAPES[] = {{640, 1136},  {320, 480},   {768, 1024}, {1536, 2048}, {1080, 1920},
                       {1080, 2160}, {1080, 2340}, {720, 1600}, {1440, 3200}};

struct Seen {
    float scale = 0;
    Vec2 start, afterOneSecond;
    int statusAfterOneSecond = 0;
};

// Where a point of the stage layer is drawn on the screen.
Vec2 drawnAt(const GameMapLayer* stage, const Vec2& point) {
    return stage->getViewTransform().apply(stage->convertToWorldSpace(point));
}

bool nearlySame(const Rect& a, const Rect& b) {
    constexpr float E = 1e-3f;
    return std::fabs(a.getMinX() - b.getMinX()) < E && std::fabs(a.getMinY() - b.getMinY()) < E &&
           std::fabs(a.getMaxX() - b.getMaxX()) < E && std::fabs(a.getMaxY() - b.getMaxY()) < E;
}

}  // namespace

TEST(CourseView, EveryShapeRunsTheReferenceCourseAndShowsItsWholeBand) {
    Seen reference;
    for (const Size& frame : SHAPES) {
        SCOPED_TRACE(testing::Message() << frame.width << " x " << frame.height);
        PlayWorld world(frame);
        GameScene* scene = world.runGameScene(SHIPPED_STAGE);
        ASSERT_NE(scene, nullptr);
        GameMapLayer* stage = scene->getGameLayer()->getGameMapLayer();
        ASSERT_NE(stage, nullptr);
        GamePlayer* player = stage->getPlayer();
        ASSERT_NE(player, nullptr);

        Seen seen;
        seen.scale = stage->getScale();
        seen.start = player->getPosition();
        EXPECT_EQ(stage->getStartPos(), seen.start);

        // The band of 24 rows, from the stage layer's origin up, fills the visible height.
        const Size shown = GameViewHelper::getShownVisibleSize();
        const float pixel = 1.0f / engine::Director::getInstance()->getOpenGLView()->getScale();
        const float bandTop = GameMapLayer::TILEDMAP_VISIBLE_HEIGHT * ROW_POINTS;
        EXPECT_NEAR(drawnAt(stage, Vec2(0, 0)).y, 0.0f, 1e-3f);
        EXPECT_NEAR(drawnAt(stage, Vec2(0, bandTop)).y, shown.height, 1.0f);
        // The course window's left edge is on the screen, and so is the player.
        const float left = stage->getViewTransform().apply(Vec2(0, 0)).x;
        EXPECT_GE(left, -pixel);
        EXPECT_LT(left, shown.width * 0.25f);
        const Rect box = player->getBoundingBox();
        const Vec2 low = drawnAt(stage, box.origin);
        const Vec2 high = drawnAt(stage, Vec2(box.getMaxX(), box.getMaxY()));
        EXPECT_TRUE(low.x >= 0 && low.y >= 0 && high.x <= shown.width && high.y <= shown.height)
            << "player drawn at (" << low.x << ", " << low.y << ") - (" << high.x << ", " << high.y << ")";

        world.tap(Vec2(160, 200));
        world.stepSeconds(1.0f);
        seen.afterOneSecond = player->getPosition();
        seen.statusAfterOneSecond = player->getStatus();
        EXPECT_EQ(seen.statusAfterOneSecond, GamePlayer::Run) << "on its feet a second into the run";

        if (frame == SHAPES[0]) {
            // The reference screen: the course window is the visible area and the view draws it as it is.
            EXPECT_EQ(stage->getCourseWindow(), engine::Director::getInstance()->getVisibleSize());
            EXPECT_FLOAT_EQ(seen.scale, 568.0f / (24 * ROW_POINTS));
            reference = seen;
            continue;
        }
        EXPECT_EQ(seen.scale, reference.scale);
        EXPECT_EQ(seen.start, reference.start);
        EXPECT_EQ(seen.afterOneSecond, reference.afterOneSecond);
    }
}

TEST(CourseView, ShorterScreensFrameTheWindowBetweenTwoBars) {
    struct Case {
        Size frame;
        size_t bars;
    };
    for (const Case& c : {Case{{640, 1136}, 0}, Case{{1080, 2340}, 0}, Case{{768, 1024}, 2}, Case{{320, 480}, 2}}) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        PlayWorld world(c.frame);
        GameScene* scene = world.runGameScene(SHIPPED_STAGE);
        ASSERT_NE(scene, nullptr);
        const std::vector<Rect> bars = CourseView::barsFor(CourseView::referenceWindow());
        ASSERT_EQ(bars.size(), c.bars);
        if (bars.empty()) continue;
        const Size visible = engine::Director::getInstance()->getVisibleSize();
        const float shownWidth = CourseView::referenceWindow().width * visible.height / 568.0f;
        // Equal bars, the window between them, each covered by a layer over the stage.
        EXPECT_FLOAT_EQ(bars[0].size.width, bars[1].size.width);
        EXPECT_FLOAT_EQ(bars[0].size.width * 2 + shownWidth, visible.width);
        EXPECT_FLOAT_EQ(bars[1].getMinX(), bars[0].getMaxX() + shownWidth);
        int covers = 0;
        for (const engine::Node* node : scene->getGameLayer()->getChildren()) {
            auto* layer = dynamic_cast<const engine::LayerColor*>(node);
            if (!layer || node->getLocalZOrder() < GameLayer::TAG_STAGE) continue;
            for (const Rect& bar : bars) covers += nearlySame(layer->getBoundingBox(), bar) ? 1 : 0;
        }
        EXPECT_EQ(covers, 2);
    }
}
