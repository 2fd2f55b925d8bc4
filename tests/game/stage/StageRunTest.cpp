// Whole runs of the fixture stage tests/fixtures/stage/run (two Tiled maps of 40 × 30 tiles of
// 32 pixels): flat ground with its top at 96 points, an enemy at x = 200 and a deadly block at
// x = 420 of the first section, the goal at x = 202 of the second (842 in stage-layer space).
// At scale 1.25 the player starts at (40, 40) and settles 3 deep in the ground at y = 43.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "StageWorld.h"
#include "TestSupport.h"
#include "actors/GamePlayer.h"
#include "stage/GameMapLayer.h"

namespace {

using stagetest::StageWorld;

constexpr float RUN_Y = 43.0f;
constexpr float PLAYER_STEP = 200.0f / 60.0f;

struct Frame {
    float x, y;
    GamePlayer::Status status;
};

// Plays the run frame by frame, tapping before the frames listed, until "gameEnd" (or a limit).
std::vector<Frame> play(StageWorld& world, const std::vector<int>& tapsBefore, int limit = 400) {
    std::vector<Frame> frames;
    world.startRun();
    for (int frame = 1; frame <= limit && world.gameEnds.empty(); ++frame) {
        for (int tap : tapsBefore)
            if (tap == frame) {
                world.touchBegan();
                world.touchEnded();
            }
        world.step(1);
        GamePlayer* player = world.player();
        frames.push_back({player->getPositionX(), player->getPositionY(), player->getStatus()});
    }
    return frames;
}

// The height a jump has reached k frames after it started (k = 1 is its first frame): the
// speed starts at 100 and loses 100/15 a frame, each frame moving by speed/15.
float jumpHeight(int k) {
    float height = 0;
    for (int i = 0; i < k; ++i) height += (100.0f - 100.0f / 15.0f * i) / 15.0f;
    return height;
}

TEST(StageRun, TwoJumpsClearTheStage) {
    StageWorld world("run");
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    ASSERT_EQ(stage->getGoalPos().x, 842);
    // Over the enemy (it hits from x = 192) and over the deadly block (from x = 408).
    const std::vector<Frame> frames = play(world, {40, 103});

    ASSERT_EQ(world.gameEnds, std::vector<bool>{true});
    // The view's centre, 128 − x ÷ 1.25 for the layer at x, runs 88 ahead of the player: it reaches
    // the goal first, and the scroll stops after the move of frame 216 (layer at −900). The player
    // runs on across the screen, reaches the goal (x ≥ 842) on frame 241 and from then on runs
    // 6.67 a frame, until its left edge −900 + 1.25 × (x − 20) passes 320: x > 996, on frame 264.
    ASSERT_EQ(frames.size(), 264u);
    EXPECT_NEAR(stage->getPositionX(), -900, 0.01f);
    for (size_t i = 0; i < 241; ++i) EXPECT_NEAR(frames[i].x, 40 + PLAYER_STEP * (i + 1), 0.01f) << "frame " << i + 1;
    EXPECT_LT(frames[239].x, 842);
    EXPECT_GE(frames[240].x, 842);
    for (size_t i = 241; i < frames.size(); ++i) EXPECT_NEAR(frames[i].x - frames[i - 1].x, 2 * PLAYER_STEP, 0.01f);
    EXPECT_NEAR(frames.back().x, 996.67f, 0.01f);

    // Jumps: 15 frames up to 53.3 above the ground line, then down again and running.
    for (int tap : {40, 103}) {
        SCOPED_TRACE(tap);
        const size_t first = static_cast<size_t>(tap - 1);
        EXPECT_EQ(frames[first - 1].status, GamePlayer::Run);
        for (int k = 1; k <= 15; ++k) {
            EXPECT_EQ(frames[first + k - 1].status, GamePlayer::Jump);
            EXPECT_NEAR(frames[first + k - 1].y, RUN_Y + jumpHeight(k), 0.01f);
        }
        EXPECT_NEAR(frames[first + 14].y - RUN_Y, 53.333f, 0.01f);
        EXPECT_EQ(frames[first + 40].status, GamePlayer::Run);
        EXPECT_FLOAT_EQ(frames[first + 40].y, RUN_Y);
    }
    // On the ground everywhere else.
    for (size_t i = 0; i < frames.size(); ++i) {
        const bool jumping = (i >= 39 && i < 39 + 32) || (i >= 102 && i < 102 + 32);
        if (!jumping) {
            EXPECT_FLOAT_EQ(frames[i].y, RUN_Y) << "frame " << i + 1;
        }
    }

    // Progress: the share of 802 from the start, every frame to the goal, then 10000 once.
    ASSERT_EQ(world.scores.size(), 241u);
    for (size_t i = 0; i < 240; ++i)
        EXPECT_EQ(world.scores[i], static_cast<int>((frames[i].x - 40) / 802 * 10000)) << "frame " << i + 1;
    EXPECT_EQ(world.scores.back(), 10000);
    EXPECT_EQ(world.soundCount("Jingle_HighScore.mp3"), 1);
}

TEST(StageRun, RunningIntoTheEnemyLosesTheRun) {
    StageWorld world("run");
    GameMapLayer* stage = world.createStage(1);
    ASSERT_NE(stage, nullptr);
    const std::vector<Frame> frames = play(world, {});
    // The enemy's hit box is 8 × 8 about (208, 104) in the section: 204 to 212. B60's right edge,
    // floor(x − 12) + 24, reaches 204 once x ≥ 192: on frame 46 (x = 193.3).
    ASSERT_EQ(world.gameEnds, std::vector<bool>{false});
    ASSERT_EQ(frames.size(), 46u);
    for (size_t i = 0; i < frames.size(); ++i) {
        EXPECT_NEAR(frames[i].x, 40 + PLAYER_STEP * (i + 1), 0.01f);
        EXPECT_FLOAT_EQ(frames[i].y, RUN_Y);
    }
    EXPECT_EQ(frames.back().status, GamePlayer::Die);
    EXPECT_EQ(world.scores.size(), 46u);            // the step that ended the run still reports its progress
    EXPECT_EQ(world.soundCount("SE_Dead.mp3"), 0);  // the death hop's sound comes with its first frame

    // The death hop runs on; the stage's step does not.
    const float layerX = stage->getPositionX();
    world.step(20);
    EXPECT_EQ(world.soundCount("SE_Dead.mp3"), 1);
    EXPECT_GT(world.player()->getPositionY(), RUN_Y + 40);
    EXPECT_FLOAT_EQ(stage->getPositionX(), layerX);
    EXPECT_EQ(world.gameEnds.size(), 1u);
}

TEST(StageRun, JumpingTheEnemyButNotTheBlockLosesOnTheBlock) {
    StageWorld world("run");
    ASSERT_NE(world.createStage(1), nullptr);
    const std::vector<Frame> frames = play(world, {40});
    ASSERT_EQ(world.gameEnds, std::vector<bool>{false});
    // B60's right edge reaches the block's left side (420) once x ≥ 408: frame 111 (x = 410).
    EXPECT_EQ(frames.size(), 111u);
}

}  // namespace

namespace {

// The player's height on each of `frames` frames of a run without taps.
std::vector<float> heights(StageWorld& world, int frames) {
    std::vector<float> out;
    for (const Frame& frame : play(world, {}, frames)) out.push_back(frame.y);
    return out;
}

testsupport::StageMap highGround(int widthTiles) {
    testsupport::StageMap map;
    map.widthTiles = widthTiles;
    const float width = static_cast<float>(widthTiles) * 16.0f;
    for (float x = 0; x < width; x += 160) map.ground(x, 0, std::min(160.0f, width - x), 144);
    return map;
}

}  // namespace

// Where two sections in play both hold the player up, it lands once: the second section sees
// the box the first one corrected. A short first section puts the junction under the player
// from the start; the run must stay level with one long section of the same ground.
TEST(StageRun, TheGroundAtASectionJunctionHoldsThePlayerAsOneSectionDoes) {
    auto run = [](const std::vector<testsupport::StageMap>& sections) {
        StageWorld world("", 384.0f);
        for (size_t i = 0; i < sections.size(); ++i) world.writeSection(1, static_cast<int>(i) + 1, sections[i]);
        EXPECT_NE(world.createStage(1), nullptr);
        std::vector<float> out = heights(world, 90);
        EXPECT_TRUE(world.gameEnds.empty());
        EXPECT_EQ(world.player()->getStatus(), GamePlayer::Run);
        return out;
    };
    testsupport::StageMap first = highGround(4);
    first.trigger("Player", 48, 160, 16, 16);
    testsupport::StageMap whole = highGround(204);
    whole.trigger("Player", 48, 160, 16, 16);
    whole.trigger("Goal", 3000, 144);
    testsupport::StageMap second = highGround(200);
    second.trigger("Goal", 2936, 144);
    const std::vector<float> expected = run({whole});
    const std::vector<float> actual = run({first, second});
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) EXPECT_FLOAT_EQ(actual[i], expected[i]) << "frame " << i + 1;
}

// A tile layer is drawn and nothing else, whatever its name: named like the deadly rectangles,
// the ground or a trigger line, it neither ends the run, nor holds the player, nor fires.
TEST(StageRun, TileLayersTakeNoPartInPlayWhateverTheirName) {
    for (const char* name : {"ng", "collision", "item_jet_line_on", "item_doubleJump", "BatchNodeForEnemy"}) {
        SCOPED_TRACE(name);
        StageWorld world;
        std::filesystem::copy_file(testsupport::fixturePath("stage/run/stage_tiles.png"),
                                   world.tempFolder() + "/stage_tiles.png");
        testsupport::StageMap map = stagetest::flatSection(200);
        map.tilesetImage = "stage_tiles.png";
        map.groundRows = 6;
        map.tileLayerName = name;
        map.trigger("Goal", 3000, 96);
        world.writeSection(1, 1, map);
        ASSERT_NE(world.createStage(1), nullptr);
        const std::vector<Frame> frames = play(world, {}, 60);
        EXPECT_TRUE(world.gameEnds.empty());
        EXPECT_TRUE(world.help3.empty());
        ASSERT_EQ(frames.size(), 60u);
        for (const Frame& frame : frames) {
            EXPECT_FLOAT_EQ(frame.y, RUN_Y);
            EXPECT_EQ(frame.status, GamePlayer::Run);
        }
    }
}

// Jet mode has no terminal falling speed, so a long glide without thrust reaches any speed; the
// ground must still catch it, and stop the fall as it does outside jet mode.
TEST(StageRun, AJetGlideLandsOnTheGroundAtAnySpeed) {
    StageWorld world;
    testsupport::StageMap map = stagetest::flatSection(200);
    map.trigger("JetTrigger_Line_On", 100, 96, 8, 300);
    map.trigger("Goal", 3100, 96);
    world.writeSection(1, 1, map);
    ASSERT_NE(world.createStage(1), nullptr);
    const std::vector<Frame> frames = play(world, {}, 900);
    EXPECT_TRUE(world.gameEnds.empty());
    ASSERT_EQ(frames.size(), 900u);
    EXPECT_EQ(frames.back().status, GamePlayer::Jet);
    for (size_t i = 100; i < frames.size(); ++i) EXPECT_GE(frames[i].y, RUN_Y - 3) << "frame " << i + 1;
    EXPECT_GT(world.player()->getJetSpeedY(), -50.0f);
}
