// A running stage without obstacles: scrolling, chaining, retiring, pruning, the best-score
// marker, progress, the goal and the fall-out tests. The view is 320 × 480 points and the
// stage scale 1.25, so a 1/60 s frame scrolls the layer 200 ÷ 60 × 1.25 ≈ 4.17 world units.
#include <engine/Sprite.h>
#include <engine/TMXTiledMap.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "StageWorld.h"
#include "TestSupport.h"
#include "actors/GamePlayer.h"
#include "services/PrivateUserDefault.h"
#include "stage/GameMapLayer.h"

namespace {

using engine::Vec2;
using stagetest::flatSection;
using stagetest::StageWorld;
using testsupport::StageMap;

constexpr float LAYER_STEP = 200.0f / 60.0f * 1.25f;  // world units a frame
constexpr float PLAYER_STEP = 200.0f / 60.0f;         // stage-layer units a frame

// A stage of `sections` flat sections with the goal far beyond them, so it never ends by itself.
GameMapLayer* endlessStage(StageWorld& world, int sections, int stageNumber = 1, int widthTiles = 40) {
    for (int i = 1; i <= sections; ++i) {
        StageMap map = flatSection(widthTiles);
        if (i > 1) map.group("trigger").clear();
        if (i == 1) map.trigger("Goal", 100000, 96);
        world.writeSection(stageNumber, i, map);
    }
    return world.createStage(stageNumber);
}

TEST(StageScroll, NothingMovesBeforeTheRunStarts) {
    StageWorld world;
    GameMapLayer* stage = endlessStage(world, 1);
    ASSERT_NE(stage, nullptr);
    world.step(10);
    EXPECT_FLOAT_EQ(stage->getPositionX(), 0);
    EXPECT_TRUE(world.scores.empty());
    world.startRun();
    EXPECT_EQ(world.player()->getStatus(), GamePlayer::Run);
    EXPECT_FLOAT_EQ(world.player()->getRunSpeed(), 1.0f);
    world.step(1);
    EXPECT_EQ(world.scores.size(), 1u);
}

TEST(StageScroll, OneFrameScrollsByTheClampedFrameTime) {
    const struct {
        float dt, layer, player;
    } cases[] = {
        {1.0f / 60.0f, LAYER_STEP, PLAYER_STEP},
        {0.1f, 0.025f * 200 * 1.25f, 5.0f},  // a slow frame counts as 1/40 s
        {0.001f, LAYER_STEP, PLAYER_STEP},   // a fast one as 1/60 s
        {0.02f, 0.02f * 200 * 1.25f, 4.0f},
    };
    for (const auto& c : cases) {
        StageWorld world;
        GameMapLayer* stage = endlessStage(world, 1);
        ASSERT_NE(stage, nullptr);
        world.startRun();
        const float playerX = world.player()->getPositionX();
        world.step(1, c.dt);
        EXPECT_NEAR(stage->getPositionX(), -c.layer, 1e-4) << c.dt;
        EXPECT_NEAR(world.player()->getPositionX() - playerX, c.player, 1e-4) << c.dt;
        // The player keeps its place on the screen.
        EXPECT_NEAR(stage->convertToWorldSpace(world.player()->getPosition()).x, 1.25f * playerX, 1e-3) << c.dt;
    }
}

TEST(StageScroll, ChainsAndRetiresSectionsByTheirEdges) {
    StageWorld world;
    GameMapLayer* stage = endlessStage(world, 3);
    ASSERT_NE(stage, nullptr);
    world.startRun();
    // Section 1 is 640 points, 800 world units: the next one is attached once its right edge
    // is within 320 + 320 × (1.25 − 0.7) = 496 of the left: after 304 ÷ 4.1667 → 73 frames.
    world.step(72);
    EXPECT_EQ(stage->getStageCurrent(), -1);
    world.step(1);
    ASSERT_EQ(stage->getStageCurrent(), 2);
    engine::TMXTiledMap* second = world.section(2);
    EXPECT_EQ(second->getParent(), stage);
    EXPECT_EQ(second->getTag(), 2);
    EXPECT_EQ(second->getLocalZOrder(), 2);
    EXPECT_NEAR(second->getPositionX(), 640, 1e-3);  // its lower-left corner on section 1's lower-right
    EXPECT_NEAR(second->getPositionY(), -80, 1e-3);

    // Retired once its right edge is 5 % of its width (40) past the left: 840 ÷ 4.1667 → 202 frames.
    world.step(201 - 73);
    EXPECT_EQ(stage->getStagePre(), 1);
    world.step(1);
    EXPECT_EQ(stage->getStagePre(), 2);
    EXPECT_EQ(stage->getStageCurrent(), -1);
    EXPECT_EQ(stage->getStageOld(), 1);
    EXPECT_EQ(world.section(1)->getParent(), stage);  // removed one second later
    world.step(59);
    EXPECT_EQ(world.section(1)->getParent(), stage);
    world.step(3);  // a second's wait, give or take the frame its first step counts as time zero
    EXPECT_EQ(world.section(1)->getParent(), nullptr);
    EXPECT_EQ(stage->getStageOld(), -1);
    // Section 3 follows section 2 once its right edge 1600 + x ≤ 496: on frame 265.
    EXPECT_EQ(stage->getStageCurrent(), -1);
    world.step(1);
    EXPECT_EQ(stage->getStageCurrent(), 3);
    EXPECT_NEAR(world.section(3)->getPositionX(), 1280, 1e-3);
}

TEST(StageScroll, ChainingBeyondTheLoadedSectionsAttachesNothing) {
    StageWorld world;
    GameMapLayer* stage = endlessStage(world, 2);
    ASSERT_NE(stage, nullptr);
    world.startRun();
    world.step(300);  // section 2 is in front; position 3 does not exist
    EXPECT_EQ(stage->getStagePre(), 2);
    EXPECT_EQ(stage->getStageCurrent(), -1);
    EXPECT_EQ(world.section(1)->getParent(), nullptr);
}

TEST(StageScroll, TenSectionsWrapBackToTheFirst) {
    StageWorld world;
    GameMapLayer* stage = endlessStage(world, 10, 1, 20);  // 320-point sections
    ASSERT_NE(stage, nullptr);
    world.startRun();
    int frames = 0;
    while (!(stage->getStagePre() == 10 && stage->getStageCurrent() == 1) && frames < 2000) {
        world.step(1);
        ++frames;
    }
    ASSERT_EQ(stage->getStagePre(), 10);
    ASSERT_EQ(stage->getStageCurrent(), 1);
    engine::TMXTiledMap* first = world.section(1);
    EXPECT_EQ(first->getParent(), stage);
    EXPECT_NEAR(first->getPositionX(), 3200, 1e-2);  // after the tenth, which ends at 10 × 320
    EXPECT_NEAR(first->getPositionY(), -80, 1e-3);
    EXPECT_TRUE(world.gameEnds.empty());
}

TEST(StageScroll, PrunesObjectsFarBehindByStage) {
    // Enemies high above the player, 16 wide at x = 300 of the first section: their right edge
    // in world units is 375 + 16 + the layer's x. Other children go at −0.1 × 320; enemies at
    // −320 × the stage's factor; nothing goes before the section starts 320 left of the screen.
    const struct {
        int stage;
        int enemyGoneAt;  // frame
    } cases[] = {{1, 114}, {2, 152}, {3, 133}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stage);
        StageWorld world;
        StageMap map = flatSection();
        map.trigger("Goal", 100000, 96);
        map.enemy("main_rock_1.png", "0", 300, 300, 16, 16);
        map.deadly(0, 300, 16, 16);    // gone at the first pruning frame, 77
        map.deadly(400, 300, 16, 16);  // right edge 516 + x < −32: frame 132
        world.writeSection(c.stage, 1, map);
        world.writeSection(c.stage, 2, flatSection());
        GameMapLayer* stage = world.createStage(c.stage);
        ASSERT_NE(stage, nullptr);
        engine::TMXTiledMap* first = world.section(1);
        engine::Node* batch = first->getChildByName("BatchNodeForEnemy");
        auto countNamed = [](engine::Node* parent, const char* name) {
            int count = 0;
            for (engine::Node* child : parent->getChildren()) count += child->getName() == name ? 1 : 0;
            return count;
        };
        world.startRun();
        int deadlyAt76 = 0, deadlyAt77 = 0, deadlyAt131 = 0, deadlyAt132 = 0, enemyBefore = 0, enemyAfter = 0;
        for (int frame = 1; frame <= 160; ++frame) {
            world.step(1);
            if (frame == 76) deadlyAt76 = countNamed(first, "ng");
            if (frame == 77) deadlyAt77 = countNamed(first, "ng");
            if (frame == 131) deadlyAt131 = countNamed(first, "ng");
            if (frame == 132) deadlyAt132 = countNamed(first, "ng");
            if (frame == c.enemyGoneAt - 1) enemyBefore = countNamed(batch, "enemy");
            if (frame == c.enemyGoneAt) enemyAfter = countNamed(batch, "enemy");
        }
        EXPECT_EQ(deadlyAt76, 2);
        EXPECT_EQ(deadlyAt77, 1);
        EXPECT_EQ(deadlyAt131, 1);
        EXPECT_EQ(deadlyAt132, 0);
        EXPECT_EQ(enemyBefore, 1);
        EXPECT_EQ(enemyAfter, 0);
        EXPECT_EQ(first->getChildByName("BatchNodeForEnemy"), batch);  // the batch itself stays
    }
}

TEST(StageScroll, TileLayersStayWhileTheirSectionShows) {
    // The tile layer is as wide as the section (640 points, 800 world units). By the pruning rule
    // for objects it would go once 640 + x < −32 (frame 162), while the section's right edge is
    // still 128 world units inside the view; it is the ground the player sees, so it stays.
    StageWorld world;
    std::filesystem::copy_file(testsupport::fixturePath("stage/run/stage_tiles.png"),
                               world.tempFolder() + "/stage_tiles.png");
    StageMap map = flatSection();
    map.trigger("Goal", 100000, 96);
    map.tilesetImage = "stage_tiles.png";
    map.groundRows = 6;
    world.writeSection(1, 1, map);
    world.writeSection(1, 2, flatSection());
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    engine::TMXTiledMap* first = world.section(1);
    const engine::RefPtr<engine::TMXLayer> ground(first->getLayer("ground"));
    ASSERT_TRUE(ground);
    world.startRun();
    int frame = 0;
    while (first->getParent() == stage && stage->getStagePre() == 1) {
        world.step(1);
        ++frame;
        const float right = stage->convertToWorldSpace(first->getPosition()).x + 800.0f;
        if (right > 0) {
            ASSERT_EQ(ground->getParent(), first) << "frame " << frame;
        }
    }
    EXPECT_GT(frame, 162);
}

// --- progress -----------------------------------------------------------------------------------

// startPos.x = 100 (the trigger at x = 104 gives 1.25 · 112 − 40) and the goal at 1100.
GameMapLayer* progressStage(StageWorld& world) {
    StageMap map = flatSection(100);
    map.group("trigger").clear();
    map.trigger("Player", 104, 152, 16, 16);
    map.trigger("Goal", 1100, 96);
    world.writeSection(1, 1, map);
    return world.createStage(1);
}

TEST(StageProgress, HundredthsOfAPercentFromStartToGoal) {
    StageWorld world;
    GameMapLayer* stage = progressStage(world);
    ASSERT_NE(stage, nullptr);
    ASSERT_FLOAT_EQ(stage->getStartPos().x, 100);
    ASSERT_EQ(stage->getGoalPos(), Vec2(1100, 96));
    world.startRun();
    world.step(1);
    EXPECT_EQ(world.scores.back(), 33);  // 3.33 of 1000
    // The player is put somewhere ahead and the next frame (which first adds 200 ÷ 60) reports it.
    // The course has scrolled on far enough that the player stays on the screen (a player put
    // past the screen's right edge would count as having run out after the goal).
    const struct {
        int scrollFrames;
        float xBeforeFrame;
        int score;
    } cases[] = {
        {0, 203.33333f - 3.3333335f, 1033},
        {100, 350.0f - 3.3333335f, 2500},  // (1000 − 750) ÷ 1000 × 10000
        {150, 1099.0f - 3.3333335f, 9990},
        {0, 0.0f, -966},  // left of the start: negative, truncated toward zero
    };
    for (const auto& c : cases) {
        world.step(c.scrollFrames);
        world.player()->setPositionX(c.xBeforeFrame);
        world.step(1);
        EXPECT_EQ(world.scores.back(), c.score) << c.xBeforeFrame;
    }
    EXPECT_TRUE(world.gameEnds.empty());
}

// Scrolls 250 frames, then puts the player just short of the goal, still on the screen.
void runToJustBeforeTheGoal(StageWorld& world) {
    world.startRun();
    world.step(250);
    world.player()->setPositionX(1099);
}

TEST(StageProgress, TheGoalIsReportedOnceWithTenThousand) {
    StageWorld world;
    GameMapLayer* stage = progressStage(world);
    ASSERT_NE(stage, nullptr);
    runToJustBeforeTheGoal(world);
    world.step(1);
    EXPECT_TRUE(stage->getFlagGoal());
    EXPECT_EQ(world.scores.back(), 10000);
    EXPECT_FLOAT_EQ(world.player()->getRunSpeed(), 2.0f);
    EXPECT_EQ(world.soundCount("Jingle_HighScore.mp3"), 1);
    const size_t reported = world.scores.size();
    const float layerX = stage->getPositionX();
    world.step(1);
    EXPECT_EQ(world.scores.size(), reported);  // nothing after the goal
    // The view's centre (layer x ÷ −1.25 + 128) is short of the goal: it scrolls on, twice as fast.
    EXPECT_NEAR(stage->getPositionX() - layerX, -2 * LAYER_STEP, 1e-3);
    EXPECT_EQ(world.soundCount("Jingle_HighScore.mp3"), 1);
}

TEST(StageProgress, AfterTheGoalTheViewStopsAndThePlayerRunsOffTheScreen) {
    StageWorld world;
    GameMapLayer* stage = progressStage(world);
    ASSERT_NE(stage, nullptr);
    runToJustBeforeTheGoal(world);
    world.step(1);
    ASSERT_TRUE(stage->getFlagGoal());
    int frames = 0;
    while (stage->getFlagStageScroll() && frames < 200) {
        world.step(1);
        ++frames;
    }
    // It stops on the first frame whose view, taken before that frame's (doubled) move, is
    // centred on the goal or past it.
    const float viewCentre = -stage->getPositionX() / 1.25f + 128;
    EXPECT_GE(viewCentre - 2 * PLAYER_STEP, 1100 - 1e-3);
    EXPECT_LT(viewCentre - 4 * PLAYER_STEP, 1100);
    const float stoppedAt = stage->getPositionX();
    while (world.gameEnds.empty() && frames < 400) {
        world.step(1);
        ++frames;
    }
    EXPECT_FLOAT_EQ(stage->getPositionX(), stoppedAt);
    ASSERT_EQ(world.gameEnds, std::vector<bool>{true});
    const engine::Rect box = world.player()->getBoundingBox();
    EXPECT_GT(stage->convertToWorldSpace(box.origin).x, 320);
    EXPECT_LE(stage->convertToWorldSpace(box.origin).x - 1.25f * 2 * PLAYER_STEP, 320);
    EXPECT_EQ(world.player()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(world.player()->getStatus(), GamePlayer::Run);  // a cleared run keeps its player alive
    world.step(10);
    EXPECT_EQ(world.gameEnds.size(), 1u);
}

TEST(StageProgress, AStageWithoutAGoalIsClearedByRunningOffTheScreen) {
    StageWorld world;
    world.writeSection(1, 1, flatSection());
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    world.startRun();
    world.step(1);
    // The goal at x = 0 counts as passed on the first frame, and the view stops there.
    EXPECT_EQ(world.scores, std::vector<int>{10000});
    EXPECT_TRUE(stage->getFlagGoal());
    EXPECT_FALSE(stage->getFlagStageScroll());
    EXPECT_NEAR(stage->getPositionX(), -LAYER_STEP, 1e-4);
    // Then the player runs 6.67 a frame from x = 43.33 until its left edge passes 320 in world
    // units: −4.17 + 1.25 × (x − 20) > 320 for x > 279.33, 36 frames later.
    int frames = 1;
    while (world.gameEnds.empty() && frames < 100) {
        world.step(1);
        ++frames;
    }
    EXPECT_EQ(frames, 37);
    EXPECT_EQ(world.gameEnds, std::vector<bool>{true});
    EXPECT_EQ(world.scores, std::vector<int>{10000});
}

// --- the best-score marker ----------------------------------------------------------------------

TEST(BestScoreMarker, PlacedAtTheBestShareOfTheCourse) {
    const struct {
        int64_t best;
        bool placed;
        float x;
    } cases[] = {{0, false, 0},     {10000, false, 0}, {-1, false, 0},       {10001, false, 0},
                 {5000, true, 600}, {1, true, 100.1f}, {9999, true, 1099.9f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.best);
        StageWorld world;
        PrivateUserDefault::setNormalStageBestScore(1, 1, c.best);
        PrivateUserDefault::setPremiumStageBestScore(1, 1, 7000);  // the marker reads the normal mode only
        GameMapLayer* stage = progressStage(world);
        ASSERT_NE(stage, nullptr);
        int markers = 0;
        for (engine::Node* child : stage->getChildren()) markers += child->getLocalZOrder() == GameMapLayer::ZBestLine;
        auto* line = dynamic_cast<engine::Sprite*>(stage->getChildByName("bestScoreLine"));
        if (!c.placed) {
            EXPECT_EQ(markers, 0);
            EXPECT_EQ(line, nullptr);
            continue;
        }
        ASSERT_EQ(markers, 3);
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->getPositionX(), c.x, 1e-3);
        EXPECT_FLOAT_EQ(line->getPositionY(), 24 * 16 - 100);
        EXPECT_EQ(line->getAnchorPoint(), Vec2(0.5f, 1));
        EXPECT_EQ(line->getOpacity(), 64);
        // The foot stands on the line's point, the pulsing head 22.5 above it.
        std::vector<engine::Node*> others;
        for (engine::Node* child : stage->getChildren())
            if (child->getLocalZOrder() == GameMapLayer::ZBestLine && child != line) others.push_back(child);
        ASSERT_EQ(others.size(), 2u);
        EXPECT_EQ(others[0]->getAnchorPoint(), Vec2(0.5f, 0));
        EXPECT_EQ(others[0]->getPosition(), line->getPosition());
        EXPECT_EQ(others[0]->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(others[1]->getPosition(), line->getPosition() + Vec2(0, 22.5f));
        EXPECT_EQ(others[1]->getNumberOfRunningActions(), 1u);
    }
}

TEST(BestScoreMarker, CrossingItPlaysItsSoundOnce) {
    StageWorld world;
    PrivateUserDefault::setNormalStageBestScore(1, 1, 100);  // x = 110
    GameMapLayer* stage = progressStage(world);
    ASSERT_NE(stage, nullptr);
    world.startRun();
    // The player starts at 100 and is at 100 + 3 × 3.33 = 110 after three frames.
    world.step(2);
    EXPECT_FALSE(stage->getFlagBest());
    world.step(1);
    EXPECT_TRUE(stage->getFlagBest());
    EXPECT_EQ(world.soundCount("SE_Bestscore.mp3"), 1);
    world.player()->setPositionX(0);  // back before it: still once per play
    world.step(30);
    EXPECT_EQ(world.soundCount("SE_Bestscore.mp3"), 1);
}

// --- leaving the view -----------------------------------------------------------------------------

TEST(StageFallOut, LeavingTheViewUpOrDownLosesTheRun) {
    // The view is 0 to 384 in stage-layer space; the player's centre is its position.
    const struct {
        float y;
        bool lost;
    } cases[] = {{384.5f, true}, {384.0f, false}, {-0.5f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.y);
        StageWorld world;
        GameMapLayer* stage = endlessStage(world, 1);
        ASSERT_NE(stage, nullptr);
        world.startRun();
        world.player()->setPositionY(c.y);
        world.step(1);
        EXPECT_EQ(world.gameEnds, c.lost ? std::vector<bool>{false} : std::vector<bool>{});
        EXPECT_EQ(world.player()->getStatus() == GamePlayer::Die, c.lost);
    }
}

TEST(StageFallOut, ADeadPlayerIsNotTestedAgain) {
    StageWorld world;
    GameMapLayer* stage = endlessStage(world, 1);
    ASSERT_NE(stage, nullptr);
    world.startRun();
    world.player()->setStatus(GamePlayer::Die);
    world.player()->setPositionY(1000);
    world.step(5);
    EXPECT_TRUE(world.gameEnds.empty());
}

TEST(StageLifecycle, LeavingTheSceneStopsTheStep) {
    StageWorld world;
    GameMapLayer* stage = endlessStage(world, 1);
    ASSERT_NE(stage, nullptr);
    world.startRun();
    world.step(2);
    stage->onExitTransitionDidStart();
    const size_t reported = world.scores.size();
    world.step(5);
    EXPECT_EQ(world.scores.size(), reported);
}

}  // namespace
