// Scripted objects: the action-info parser, the motions, the Rolling circle, the vertical
// wrap-around and the approach sound.
#include <engine/Node.h>
#include <engine/Scene.h>
#include <gtest/gtest.h>

#include <cmath>

#include "StageWorld.h"
#include "actors/GameEnemy.h"

namespace {

using engine::Vec2;
using stagetest::StageWorld;

// Makes an enemy from a frame name. The check here only records a failure, because a gtest ASSERT
// cannot be used in a function that returns a value, so a null pointer still reaches the caller;
// tests that need to stop must assert it themselves.
GameEnemy* makeEnemy(const char* frame = "main_enemy_walk_1.png") {
    GameEnemy* enemy = GameEnemy::createGameEnemyWithName(frame);
    EXPECT_NE(enemy, nullptr);
    return enemy;
}

TEST(GameEnemyCreation, ShowsItsFrameWithDefaults) {
    StageWorld world;
    GameEnemy* enemy = makeEnemy();
    ASSERT_NE(enemy, nullptr);
    EXPECT_EQ(enemy->getEnemyType(), 0);
    EXPECT_EQ(enemy->getActionType(), GameObject::None);
    EXPECT_EQ(enemy->getActionRollingInc(), 1);
    EXPECT_EQ(enemy->getStringActionInfo(), "");
    // Creation attaches the enemy to nothing, so whoever creates it has to add it to a layer.
    EXPECT_EQ(enemy->getParent(), nullptr);
    EXPECT_EQ(enemy->getContentSize(), engine::Size(16, 16));
    // A name without a frame and a null name both end in nullptr rather than in an enemy without a
    // picture.
    EXPECT_EQ(GameEnemy::createGameEnemyWithName("no_such_frame.png"), nullptr);
    EXPECT_EQ(GameEnemy::createGameEnemyWithName(nullptr), nullptr);
}

// The text reads as duration, "s", delay, "s", x, comma, y and, for Rolling, a comma and a step.
// "3s0s0,120,-5" gives 3 s, no delay, the offset (0, 120) halved to (0, 60) and a step of -5.
// Spaces around the numbers and text after the last one are tolerated; a missing or zero step
// becomes 1.
TEST(ActionInfo, ParsesTheExamplesAndRefusesBrokenText) {
    StageWorld world;  // content scale factor 2: map pixels are halved into points
    const struct {
        GameObject::ActionType type;
        const char* text;
        bool ok;
        float duration, delay;
        Vec2 pos;
        int step;
    } cases[] = {
        {GameObject::MoveOnce, "2s0.5s0,-320", true, 2, 0.5f, {0, -160}, 1},
        {GameObject::Rolling, "3s0s0,120,-5", true, 3, 0, {0, 60}, -5},
        {GameObject::Rolling, "2s0s0,50", true, 2, 0, {0, 25}, 1},
        {GameObject::Rolling, "2s0s0,50,0", true, 2, 0, {0, 25}, 1},
        {GameObject::Rolling, "2s0s0,50,-10", true, 2, 0, {0, 25}, -10},
        {GameObject::Rolling, "2s0s0,50,x", true, 2, 0, {0, 25}, 1},
        {GameObject::BackAndForth, "2s0s0,50,-10", true, 2, 0, {0, 25}, 1},  // the step is for Rolling only
        {GameObject::BackAndForth, " 1.5 s 0s 10 , 20xyz", true, 1.5f, 0, {5, 10}, 1},
        {GameObject::MoveLoop, "1s2s", false, 1, 2, {0, 0}, 1},   // no offset
        {GameObject::MoveLoop, "1s0s5", false, 1, 0, {0, 0}, 1},  // no second offset number
        {GameObject::MoveLoop, "1s0s5,", false, 1, 0, {0, 0}, 1},
        {GameObject::MoveLoop, "1ss1,1", false, 1, 0, {0, 0}, 1},  // an empty delay
        {GameObject::MoveLoop, "s0s1,1", false, 0, 0, {0, 0}, 1},
        {GameObject::MoveLoop, "", false, 0, 0, {0, 0}, 1},
        {GameObject::MoveLoop, "nans0s1,1", false, 0, 0, {0, 0}, 1},
        {GameObject::MoveLoop, "1s0s1,abc", false, 1, 0, {0, 0}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case needs a new enemy. A refused text leaves the fields it had already filled, so
        // "1s2s" would pass its duration 1 and delay 2 on to the next case.
        GameEnemy* enemy = makeEnemy();
        // The type goes in before the text because the third offset number counts for Rolling
        // alone: the same "2s0s0,50,-10" gives step -10 there and 1 for BackAndForth.
        enemy->setActionType(c.type);
        enemy->setStringActionInfo(c.text);
        // A refused text is not stored, and since this enemy never had an earlier one, the getter
        // stays empty.
        EXPECT_EQ(enemy->getStringActionInfo(), c.ok ? c.text : "");
        EXPECT_FLOAT_EQ(enemy->getActionDuration(), c.duration);
        EXPECT_FLOAT_EQ(enemy->getActionDelayTime(), c.delay);
        EXPECT_EQ(enemy->getActionPos(), c.pos);
        EXPECT_EQ(enemy->getActionRollingInc(), c.step);
    }
}

TEST(ActionInfo, AFailedParseKeepsTheLastGoodString) {
    StageWorld world;
    GameEnemy* enemy = makeEnemy();
    enemy->setActionType(GameObject::MoveLoop);
    enemy->setStringActionInfo("1s0s10,10");
    enemy->setStringActionInfo("3s4s");
    // After a refusal the stored string no longer describes the fields: it still says 1 s and no
    // delay while they hold 3 and 4.
    EXPECT_EQ(enemy->getStringActionInfo(), "1s0s10,10");
    // The fields read before the fault keep their new values.
    EXPECT_FLOAT_EQ(enemy->getActionDuration(), 3);
    EXPECT_FLOAT_EQ(enemy->getActionDelayTime(), 4);
    // "3s4s" ends before any offset, so the halved (10, 10) of the first text is still in place.
    EXPECT_EQ(enemy->getActionPos(), Vec2(5, 5));
}

// 1e300 is far beyond the largest float, about 3.4e38, so a plain conversion would give infinity
// and then spread into the points of the circle. The text itself is accepted and stored unchanged.
TEST(ActionInfo, HugeNumbersStayFinite) {
    StageWorld world;
    GameEnemy* enemy = makeEnemy();
    enemy->setActionType(GameObject::Rolling);
    enemy->setStringActionInfo("1e300s0s1e300,-1e300,1");
    ASSERT_EQ(enemy->getStringActionInfo(), "1e300s0s1e300,-1e300,1");
    EXPECT_TRUE(std::isfinite(enemy->getActionDuration()));
    for (const Vec2& p : enemy->createRollingPointArray()) {
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    }
}

// An enemy inside a stand-in section (a node 480 points tall) and its enemy layer, in a running
// scene, as the stage places them.
class MotionTest : public ::testing::Test {
protected:
    // Builds scene, section, layer and enemy from the outside in. The section's height of 480 is
    // the distance a wrapping enemy is moved by, and the layer is the parent whose scale shortens
    // the first delay.
    void SetUp() override {
        section = engine::Node::create();
        section->setContentSize(engine::Size(320, 480));
        layer = engine::Node::create();
        section->addChild(layer);
        world.runEmptyScene()->addChild(section);
        enemy = makeEnemy();
        ASSERT_NE(enemy, nullptr);
        enemy->setPosition(100, 200);
        layer->addChild(enemy);
    }
    // Sets type and text in the order the parser needs and checks that the text was accepted. The
    // ASSERT leaves only this helper, so after a refused text the test body carries on with the
    // failure recorded.
    void script(GameObject::ActionType type, const char* info) {
        enemy->setActionType(type);
        enemy->setStringActionInfo(info);
        ASSERT_EQ(enemy->getStringActionInfo(), info);
    }
    // Turns seconds into whole frames of 1/60 s. Rounding matters: a difference such as 1.0 - 0.1
    // may land just under 54 frames, and cutting it off would lose one.
    void stepSeconds(float seconds) { world.step(static_cast<int>(std::lround(seconds * 60.0f))); }

    StageWorld world;
    // The fixture borrows these pointers and never deletes the nodes.
    engine::Node* section = nullptr;
    engine::Node* layer = nullptr;
    GameEnemy* enemy = nullptr;
};

// One cycle takes 3 s: 1 s out from 100 to 150 (100 map pixels are 50 points), 0.5 s of waiting, 1
// s back and 0.5 s of waiting at the start. The points at 3.5 s and 4 s repeat those at 0.5 s and
// 1 s, which proves the second cycle.
TEST_F(MotionTest, BackAndForthMovesWaitsAndReturns) {
    enemy->setActionWait2DelayTime(0.5f);
    enemy->setActionEndDelayTime(0.5f);
    script(GameObject::BackAndForth, "1s0s100,0");
    enemy->doAction();
    const struct {
        float at, x;
    } timeline[] = {{0.5f, 125}, {1.0f, 150}, {1.5f, 150}, {2.0f, 125},
                    {2.5f, 100}, {3.0f, 100}, {3.5f, 125}, {4.0f, 150}};
    float now = 0;
    for (const auto& point : timeline) {
        // The timeline holds absolute times, so only the part since the last point is stepped.
        stepSeconds(point.at - now);
        now = point.at;
        // Within one frame: the first step of an action counts as time zero.
        EXPECT_NEAR(enemy->getPositionX(), point.x, 0.9f) << "at " << point.at << " s";
        EXPECT_FLOAT_EQ(enemy->getPositionY(), 200);
    }
    // The tagged action is still there after 4 s because this motion repeats without end.
    ASSERT_NE(enemy->getActionByTag(GameObject::ACTION_TAG), nullptr);
}

// The delay lasts until 0.5 s and the move of 50 points until 1.5 s. The checks at 2 s and 4 s see
// the same place, and the tagged action is gone, unlike with the repeating motions.
TEST_F(MotionTest, MoveOnceStopsWhereItEnds) {
    script(GameObject::MoveOnce, "1s0.5s0,-100");
    enemy->doAction();
    stepSeconds(0.5f);
    EXPECT_NEAR(enemy->getPositionY(), 200, 0.5f);
    stepSeconds(1.5f);
    EXPECT_NEAR(enemy->getPositionY(), 150, 1e-3);
    stepSeconds(2.0f);
    EXPECT_NEAR(enemy->getPositionY(), 150, 1e-3);
    EXPECT_EQ(enemy->getActionByTag(GameObject::ACTION_TAG), nullptr);
}

TEST_F(MotionTest, TheFirstDelayIsScaledByTheParent) {
    const struct { float parentScale, startsAfter; } cases[] = {{0.5f, 1.0f}, {1.0f, 2.0f}};
    for (const auto& c : cases) {
        layer->setScale(c.parentScale);
        enemy->setPosition(100, 200);
        enemy->setActionFirstDelayTime(2.0f);
        script(GameObject::MoveLoop, "10s0s0,-10");
        enemy->doAction();
        stepSeconds(c.startsAfter - 0.1f);
        EXPECT_EQ(enemy->getActionByTag(GameObject::ACTION_TAG), nullptr) << c.parentScale;
        stepSeconds(0.2f);
        EXPECT_NE(enemy->getActionByTag(GameObject::ACTION_TAG), nullptr) << c.parentScale;
        // The next case uses the same enemy, so both the running motion and anything still
        // scheduled must go, or its check for "not started yet" would find the old motion.
        enemy->stopAllActions();
        enemy->unscheduleAllCallbacks();
    }
}

TEST_F(MotionTest, DoActionAgainRestartsFromWhereTheObjectIs) {
    script(GameObject::MoveOnce, "1s0s100,0");
    enemy->doAction();
    stepSeconds(0.5f);
    const float halfway = enemy->getPositionX();
    EXPECT_NEAR(halfway, 125, 0.9f);
    enemy->doAction();
    // The second call replaces the first motion instead of adding to it. The full offset then
    // counts from the present place, so the enemy ends near 175 and not at 150.
    EXPECT_EQ(enemy->getNumberOfRunningActions(), 1u);
    stepSeconds(1.5f);
    EXPECT_NEAR(enemy->getPositionX(), halfway + 50, 0.5f);
}

// The text is a valid one for a moving type, so it is the type alone that keeps the enemy still.
TEST_F(MotionTest, NoneAndUnknownTypesDoNotMove) {
    for (int type : {0, 3, 16}) {
        enemy->setActionType(static_cast<GameObject::ActionType>(type));
        enemy->setStringActionInfo("1s0s100,100");
        enemy->doAction();
        stepSeconds(1.0f);
        EXPECT_EQ(enemy->getPosition(), Vec2(100, 200)) << type;
        EXPECT_EQ(enemy->getActionByTag(GameObject::ACTION_TAG), nullptr);
    }
}

// The centre is the position plus the halved offset, (100, 200) + (0, 25), and the radius is the
// offset's length, 25. The number of points is 360 divided by the size of the step, rounded up: a
// step of 7 gives 51.4 and so 52, and one of 500 still gives a single point. The step's sign sets
// the direction.
TEST_F(MotionTest, RollingCircleStartsBelowItsCentreForAnUpwardOffset) {
    const struct {
        const char* info;
        size_t points;
        bool counterClockwise;
    } cases[] = {
        {"2s0s0,50", 360, true}, {"2s0s0,50,-10", 36, false}, {"2s0s0,50,7", 52, true}, {"2s0s0,50,500", 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.info);
        script(GameObject::Rolling, c.info);
        const std::vector<Vec2> points = enemy->createRollingPointArray();
        ASSERT_EQ(points.size(), c.points);
        const Vec2 centre(100, 225);
        EXPECT_NEAR(points[0].x, 100, 1e-3);
        EXPECT_NEAR(points[0].y, 200, 1e-3);
        for (const Vec2& p : points) EXPECT_NEAR(p.distance(centre), 25, 1e-3);
        // Below the centre a counter-clockwise turn heads right.
        if (points.size() > 1) {
            EXPECT_EQ(points[1].x > 100, c.counterClockwise);
        }
    }
    // A sideways offset starts the circle on its far side.
    script(GameObject::Rolling, "2s0s50,0");
    const std::vector<Vec2> sideways = enemy->createRollingPointArray();
    // The halved offset of 25 puts the centre at (125, 200), and the first point is opposite the
    // enemy, at 150 rather than 100.
    EXPECT_NEAR(sideways[0].x, 150, 1e-3);
    EXPECT_NEAR(sideways[0].y, 200, 1e-3);
}

// 120 frames are the whole 2 s, so the enemy passes both the lowest point, 225 - 25, and the
// highest, 225 + 25. With points 10 degrees apart, a straight line between two of them comes only
// about 0.1 inside the circle, well within the tolerance.
TEST_F(MotionTest, RollingGoesRoundTheCircle) {
    script(GameObject::Rolling, "2s0s0,50,-10");
    enemy->doAction();
    const Vec2 centre(100, 225);
    float lowest = 1e9f, highest = -1e9f;
    for (int frame = 0; frame < 120; ++frame) {
        world.step(1);
        EXPECT_NEAR(enemy->getPosition().distance(centre), 25, 0.5f) << frame;
        lowest = std::min(lowest, enemy->getPositionY());
        highest = std::max(highest, enemy->getPositionY());
    }
    EXPECT_NEAR(lowest, 200, 0.5f);
    EXPECT_NEAR(highest, 250, 0.5f);
}

TEST_F(MotionTest, MoveLoopWrapsAroundTheSection) {
    // Down 480 points a second; the enemy is 16 tall, so its top meets the bottom at y = -8.
    script(GameObject::MoveLoop, "1s0s0,-960");
    // At 8 points a frame, 90 frames cover 720 points, more than one section height, and run past
    // the 1 s of a single pass, so the motion must repeat as well as wrap.
    enemy->doAction();
    bool wrapped = false;
    float previous = enemy->getPositionY();
    for (int frame = 0; frame < 90; ++frame) {
        world.step(1);
        const float y = enemy->getPositionY();
        if (y > previous) {
            wrapped = true;
            // Its top was within this frame's move (8 points) of the section's bottom, and it
            // went one section height up, less that move.
            EXPECT_LE(previous + 8, 8.0f + 1e-3f);
            // The frame's own move of 8 points still applies when the enemy wraps, so the jump is
            // 472 and no distance is lost.
            EXPECT_NEAR(y - previous, 480 - 8, 0.01f);
        }
        // Holds on every frame, wrapped or not: the enemy is never left wholly below the section.
        EXPECT_GT(enemy->getBoundingBox().getMaxY(), 0.0f);
        previous = y;
    }
    EXPECT_TRUE(wrapped);
}

// The mirror case: going up, the wrap comes once the bottom edge, y - 8, has reached 480. From y =
// 400 that takes about 11 frames of 8 points.
TEST_F(MotionTest, MoveLoopUpwardWrapsDownAndFlatMovesNever) {
    enemy->setPosition(100, 400);
    script(GameObject::MoveLoop, "1s0s0,960");
    enemy->doAction();
    bool wrapped = false;
    float previous = enemy->getPositionY();
    for (int frame = 0; frame < 60; ++frame) {
        world.step(1);
        if (enemy->getPositionY() < previous) {
            wrapped = true;
            EXPECT_GE(previous - 8, 480.0f - 8.0f - 1e-3f);  // its bottom had reached the top
            EXPECT_NEAR(enemy->getPositionY() - previous, 8 - 480, 0.01f);
        }
        EXPECT_LT(enemy->getBoundingBox().getMinY(), 480.0f);
        previous = enemy->getPositionY();
    }
    EXPECT_TRUE(wrapped);

    enemy->setPosition(100, -100);  // far outside, but a level move never wraps
    script(GameObject::MoveLoop, "1s0s10,0");
    enemy->doAction();
    world.step(30);
    EXPECT_FLOAT_EQ(enemy->getPositionY(), -100);
}

TEST_F(MotionTest, MoveOnceSoundsOnceWhenItComesNearTheScreen) {
    // The right edge of the view is at 320; the sound plays once the enemy's left edge is
    // within 0.2 of a view width of it (x ≤ 384).
    enemy->setPosition(500, 200);
    script(GameObject::MoveOnce, "1s0s-480,0");  // 240 points in 1 s: 4 a frame
    enemy->doAction();
    int frameOfSound = -1;
    // Stops at the first sound. If none comes, frameOfSound stays -1 and the check below fails.
    for (int frame = 1; frame <= 60 && frameOfSound < 0; ++frame) {
        world.step(1);
        if (world.soundCount("SE_Missile.mp3") == 1) frameOfSound = frame;
    }
    // The left edge starts at 492 and reaches 384 after 27 frames (the first step is time zero).
    EXPECT_NEAR(frameOfSound, 28, 1);
    EXPECT_TRUE(enemy->getFlagSound());
    // The flag outlives the motion: starting again moves the enemy for another second close to the
    // view, yet the count stays at 1.
    enemy->doAction();
    world.step(60);
    EXPECT_EQ(world.soundCount("SE_Missile.mp3"), 1);
}

}  // namespace
