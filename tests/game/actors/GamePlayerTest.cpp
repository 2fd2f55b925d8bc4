// The player on its own: statuses, vertical motion, touches (held and one-switch jet),
// animations and sounds.
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Scene.h>
#include <engine/Scheduler.h>
#include <engine/SpriteFrameCache.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "StageWorld.h"
#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "services/PlayOptions.h"

namespace {

using stagetest::StageWorld;
using Status = GamePlayer::Status;

// A player in a running scene, its per-frame step started by "gameStart".
class PlayerTest : public ::testing::Test {
protected:
    // The order matters: the player joins a scene that is already running, and startRun comes last
    // so that the player is there to receive it. Position (100, 100) is the baseline that the
    // height checks below subtract.
    void SetUp() override {
        player = GamePlayer::create();
        ASSERT_NE(player, nullptr);
        player->setPosition(100, 100);
        world.runEmptyScene()->addChild(player, 20000);
        world.startRun();
    }
    // y after each of `frames` frames.
    std::vector<float> heights(int frames, float dt = testsupport::HeadlessDirector::FRAME_DT) {
        // Steps one frame at a time, so ys[i] is the height after frame i + 1: ys[14] belongs to
        // the fifteenth frame.
        std::vector<float> ys;
        for (int i = 0; i < frames; ++i) {
            world.step(1, dt);
            ys.push_back(player->getPositionY());
        }
        return ys;
    }
    // Dereferences the maximum directly, so ys must hold at least one height. The result is an
    // absolute y, from which callers subtract the starting 100.
    static float peakOf(const std::vector<float>& ys) { return *std::max_element(ys.begin(), ys.end()); }
    // Counts the unbroken rise from the first frame and stops at the first one that gains 1e-3 or
    // less. The threshold keeps rounding noise on the motionless top frame from counting as a
    // rise, and a later rise would not be counted either.
    static int risingFrames(const std::vector<float>& ys, float start) {
        int count = 0;
        float previous = start;
        for (float y : ys) {
            if (y > previous + 1e-3f)
                ++count;
            else
                break;
            previous = y;
        }
        return count;
    }

    StageWorld world;
    // A plain pointer that the fixture does not delete; the tests use it while it is a child of
    // the world's scene.
    GamePlayer* player = nullptr;
};

TEST_F(PlayerTest, StartsStandingWithItsDefaults) {
    EXPECT_EQ(player->getStatus(), GamePlayer::Stay);
    EXPECT_FLOAT_EQ(player->getRunSpeed(), 1.0f);
    EXPECT_FLOAT_EQ(player->getJumpAccel(), 0.0f);
    EXPECT_FALSE(player->isJetTouch());
    EXPECT_EQ(player->getContentSize(), engine::Size(40, 60));
}

// Each row goes from one status to a request and checks what that request alone causes. Stored and
// requested status differ in one row: DoubleJump is kept as Jump and is told apart by its speed of
// 150 and its hover of 0.075 s.
TEST_F(PlayerTest, StatusRequestsSetTheirMotionAndAnimation) {
    const struct {
        Status from, request, stored;
        float accel, hover;
        int animationTag;  // 0: the request starts no animation
        const char* sound;
    } cases[] = {
        {GamePlayer::Run, GamePlayer::Stay, GamePlayer::Stay, 0, 0, GamePlayer::TAG_STAY, nullptr},
        {GamePlayer::Stay, GamePlayer::Run, GamePlayer::Run, 0, 0, GamePlayer::TAG_RUN, nullptr},
        {GamePlayer::Stay, GamePlayer::Fall, GamePlayer::Fall, 0, 0, 0, nullptr},
        {GamePlayer::Run, GamePlayer::Jump, GamePlayer::Jump, 100, 0, GamePlayer::TAG_JUMP, "SE_Jump.mp3"},
        {GamePlayer::Jump, GamePlayer::DoubleJump, GamePlayer::Jump, 150, 0.075f, GamePlayer::TAG_JUMP,
         "SE_Superjump.mp3"},
        {GamePlayer::Run, GamePlayer::Kick, GamePlayer::Kick, 150, 0, 0, nullptr},
        {GamePlayer::Stay, GamePlayer::Jet, GamePlayer::Jet, 0, 0, GamePlayer::TAG_RUN, "SE_Jet.mp3"},
        {GamePlayer::Run, GamePlayer::Die, GamePlayer::Die, 100, 0.5f, GamePlayer::TAG_DIE, "SE_Dead.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        player->setStatus(c.from);
        // Entering the starting status may have begun an animation of its own. It has to go, or
        // the rows with tag 0 would count it as a running action, and the other rows could find an
        // old animation under the tag.
        player->stopAllActions();
        world.sounds.clear();
        player->setStatus(c.request);
        EXPECT_EQ(player->getStatus(), c.stored);
        // Read before any frame runs, because the first frame already lowers the speed.
        EXPECT_FLOAT_EQ(player->getJumpAccel(), c.accel);
        EXPECT_FLOAT_EQ(player->getJumpTopAirWalkRestTIme(), c.hover);
        // Animations are looked up by a tag passed as a Status. Jet shares TAG_RUN with Run, so
        // the tag alone does not tell those two apart.
        if (c.animationTag) {
            EXPECT_NE(player->getPlayerAction(static_cast<Status>(c.animationTag)), nullptr);
        } else {
            EXPECT_EQ(player->getNumberOfRunningActions(), 0u);
        }
        world.step();  // sounds that go with an animation play on its first step
        if (c.sound) {
            EXPECT_EQ(world.soundCount(c.sound), 1);
        }
        // Returns to Stay so that the next row's starting status is a fresh request. The row after
        // Jump starts from Jump, and a repeated Jump would be ignored.
        player->setStatus(GamePlayer::Stay);
    }
}

// Lets the speed decay for three frames and asks again. A request that restarts brings back the
// full starting speed, while an ignored one leaves the decayed value.
TEST_F(PlayerTest, RepeatedRequestsAreIgnoredExceptDoubleJumpAndKick) {
    const struct {
        Status request;
        bool restarts;
    } cases[] = {
        {GamePlayer::Jump, false}, {GamePlayer::Die, false}, {GamePlayer::DoubleJump, true}, {GamePlayer::Kick, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        player->setStatus(GamePlayer::Stay);
        player->setStatus(c.request);
        const float start = player->getJumpAccel();
        world.step(3);
        const float moved = player->getJumpAccel();
        // Without a visible loss of speed, the restarted and the ignored outcome would be the same
        // number and the last check would prove nothing.
        ASSERT_LT(moved, start);
        player->setStatus(c.request);
        EXPECT_FLOAT_EQ(player->getJumpAccel(), c.restarts ? start : moved);
    }
    // Stay, Run, Fall and Jet repeated keep what they have.
    player->setStatus(GamePlayer::Jet);
    world.step(5);
    // After five frames the climb time is below its initial 0.5 s, so a second Jet request that
    // restarted the climb would show up as a higher value.
    const float wait = player->getJetInitWaitTime();
    player->setStatus(GamePlayer::Jet);
    EXPECT_FLOAT_EQ(player->getJetInitWaitTime(), wait);
}

TEST_F(PlayerTest, UnknownRequestsAreIgnored) {
    // Starts from Run rather than the default Stay, so that a fallback to the default would be
    // noticed as well as a stored unknown value.
    player->setStatus(GamePlayer::Run);
    player->setStatus(static_cast<Status>(3));
    player->setStatus(static_cast<Status>(0));
    EXPECT_EQ(player->getStatus(), GamePlayer::Run);
}

TEST_F(PlayerTest, NormalJumpRisesFifteenFramesToAbout53Points) {
    // A frame moves the player by 4 · step · speed and then takes 400 · step off the speed, which
    // is 6.67 at 1/60 s. The rise is therefore 4/60 · (100 + 93.33 + … + 6.67) = 4/60 · 800 =
    // 53.33 points over 15 frames.
    player->setStatus(GamePlayer::Jump);
    const std::vector<float> ys = heights(40);
    EXPECT_EQ(risingFrames(ys, 100), 15);
    EXPECT_NEAR(peakOf(ys) - 100, 53.333f, 0.01f);
    // One frame at the top with no speed left, then down the way it went up: back at the start
    // after 31 frames.
    EXPECT_NEAR(ys[15], ys[14], 1e-3f);
    EXPECT_NEAR(ys[30], 100.0f, 0.05f);
}

TEST_F(PlayerTest, DoubleJumpHoversAtTheTopAndPeaksAbout118Point7) {
    player->setStatus(GamePlayer::Run);
    // Requested straight from Run, so the double jump's height here does not include any part of a
    // first jump.
    player->setStatus(GamePlayer::DoubleJump);
    const std::vector<float> ys = heights(60);
    EXPECT_NEAR(peakOf(ys) - 100, 118.667f, 0.01f);
}

TEST_F(PlayerTest, DeathHopRisesLikeAJumpThenHangsHalfASecond) {
    player->setStatus(GamePlayer::Die);
    const std::vector<float> ys = heights(80);
    // Death starts with the same speed of 100 as a normal jump, so the fifteenth frame reaches the
    // same 53.33 points. The difference begins after it, with the 0.5 s hover.
    EXPECT_NEAR(ys[14] - 100, 53.333f, 0.01f);
    int hanging = 0;  // frames after the rise that hardly move: 0.5 s of 1/60 s frames
    // Starts at index 15, so the first pair compared is the top frame and the one after it. The
    // size check comes first and keeps the index in range if the player never falls.
    for (size_t i = 15; i < ys.size() && std::fabs(ys[i] - ys[i - 1]) < 0.01f; ++i) ++hanging;
    // Half a second is 30 frames of 1/60 s. The range leaves one frame of slack, because summed
    // float steps need not reach exactly 0.5.
    EXPECT_GE(hanging, 30);
    EXPECT_LE(hanging, 31);
    EXPECT_LT(ys.back(), ys[14]);  // and then it falls
}

// The step used for motion is held between 1/60 s and 1/40 s. With the jump's first speed of 100,
// a frame of 0.1 s moves 4 · 0.025 · 100 = 10 points instead of 40, and 0.02 s lies inside the
// range and gives its own 8 points.
TEST_F(PlayerTest, FrameTimeIsClampedBeforeIntegrating) {
    const struct {
        float dt, firstStep;
    } cases[] = {
        {1.0f / 60.0f, 4.0f / 60.0f * 100.0f},
        {0.1f, 4.0f * 0.025f * 100.0f},   // a slow frame counts as 1/40 s
        {0.001f, 4.0f / 60.0f * 100.0f},  // a fast one as 1/60 s
        {0.02f, 4.0f * 0.02f * 100.0f},
    };
    for (const auto& c : cases) {
        // Going through Stay makes the following Jump a new request with full speed; a Jump on top
        // of a Jump would be ignored and the remaining speed used.
        player->setStatus(GamePlayer::Stay);
        player->setPositionY(100);
        player->setStatus(GamePlayer::Jump);
        world.step(1, c.dt);
        EXPECT_NEAR(player->getPositionY() - 100, c.firstStep, 1e-3) << c.dt;
    }
}

TEST_F(PlayerTest, TheClampRangeScalesWithTheTimeScale) {
    // At three quarters of full speed every bound is three quarters as long, so a steady 1/60 s
    // frame moves three quarters as far instead of being clamped back up to 1/60 s.
    engine::Director::getInstance()->getScheduler()->setTimeScale(0.75f);
    // The scaled range is 0.0125 s to 0.01875 s. A 0.1 s frame arrives as 0.075 s and is cut to
    // 0.01875 s, so 7.5 points. A 1/60 s frame arrives as 0.0125 s and gives 5 points, where an
    // unscaled lower bound would give 6.67.
    const struct {
        float dt, firstStep;
    } cases[] = {
        {1.0f / 60.0f, 4.0f * (0.75f / 60.0f) * 100.0f},
        {0.1f, 4.0f * 0.025f * 0.75f * 100.0f},
        {0.001f, 4.0f * (0.75f / 60.0f) * 100.0f},
        {0.02f, 4.0f * 0.02f * 0.75f * 100.0f},
    };
    for (const auto& c : cases) {
        player->setStatus(GamePlayer::Stay);
        player->setPositionY(100);
        player->setStatus(GamePlayer::Jump);
        world.step(1, c.dt);
        EXPECT_NEAR(player->getPositionY() - 100, c.firstStep, 1e-3) << c.dt;
    }
    // Puts the director's shared scheduler back to full speed. The checks in the loop are EXPECTs,
    // which carry on after a failure, so this line is still reached when one of them fails.
    engine::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
}

TEST_F(PlayerTest, FallingSpeedStopsAtTerminalOutsideJet) {
    player->setStatus(GamePlayer::Fall);
    for (Status status : {GamePlayer::Fall, GamePlayer::Kick}) {
        player->setStatus(status);
        // Long enough to settle: a kick loses 7.5 a frame from 150 and so passes from 150 to −150
        // in 40 frames. From then on the speed must stay at the limit exactly.
        world.step(200);
        EXPECT_FLOAT_EQ(player->getJumpAccel(), -150.0f);
    }
    // The loop leaves the player in Kick, and the drop measured here depends on that order: 3/60 ·
    // 150 = 7.5 points in one frame.
    const float before = player->getPositionY();
    world.step(1);
    EXPECT_NEAR(before - player->getPositionY(), 3.0f / 60.0f * 150.0f, 1e-3);  // Kick: 3 · step · 150
}

TEST_F(PlayerTest, KickJumpsWithoutAnimationUntilItsTop) {
    player->setStatus(GamePlayer::Run);
    // Kept to compare by identity: the same pointer later means that the run animation was left
    // alone, not replaced by an equal one.
    engine::Action* running = player->getPlayerAction(GamePlayer::Run);
    player->setStatus(GamePlayer::Kick);
    EXPECT_EQ(player->getPlayerAction(GamePlayer::Run), running);  // the request itself shows nothing new
    // 150 less 7.5 a frame: the top comes after about 20 frames, on the frame the speed stops
    // being positive, and shows the kick's last frames in place of everything else.
    int frames = 0;
    // The limit of 30 frames ends the loop even if the speed never drops to zero; the range check
    // after it then fails instead of the test hanging.
    while (player->getJumpAccel() > 0.0f && frames < 30) {
        EXPECT_EQ(player->getPlayerAction(GamePlayer::Run), running);
        world.step(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 20, 1);
    ASSERT_EQ(player->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(player->getPlayerAction(GamePlayer::Run), nullptr);  // untagged
    // Gives the kick's closing frames time to play out; the last image then stays on the player.
    world.step(10);
    EXPECT_EQ(player->getSpriteFrame(),
              engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("main_player_kick_3.png"));
}

TEST_F(PlayerTest, TapInKickStartsANewKickWithItsEffect) {
    // A scale other than 1 makes it visible that the effect takes over the player's scale.
    player->setScale(1.5f);
    player->setStatus(GamePlayer::Kick);
    // Ten frames bring the speed from 150 down to about 75, so reading 150 after the tap proves
    // that a new kick began.
    world.step(10);
    const size_t siblings = player->getParent()->getChildrenCount();
    world.touchBegan();
    EXPECT_FLOAT_EQ(player->getJumpAccel(), 150.0f);
    EXPECT_EQ(player->getStatus(), GamePlayer::Kick);
    // Unlike a Kick requested through setStatus, the tap does start an animation at once, and it
    // carries the run tag.
    ASSERT_NE(player->getPlayerAction(GamePlayer::Run), nullptr);
    ASSERT_EQ(player->getParent()->getChildrenCount(), siblings + 1);
    engine::Node* effect = nullptr;
    // The scene was empty apart from the player, so the child that is not the player is the new
    // effect.
    for (engine::Node* child : player->getParent()->getChildren())
        if (child != player) effect = child;
    ASSERT_NE(effect, nullptr);
    // The effect is placed at the middle of the player's lower edge and drawn one layer behind.
    // This is checked before the next frame, since the player moves on from there.
    const engine::Rect box = player->getBoundingBox();
    EXPECT_EQ(effect->getLocalZOrder(), player->getLocalZOrder() - 1);
    EXPECT_FLOAT_EQ(effect->getPositionX(), box.getMidX());
    EXPECT_FLOAT_EQ(effect->getPositionY(), box.getMinY());
    EXPECT_FLOAT_EQ(effect->getScale(), 1.5f);
    world.step(1);
    EXPECT_EQ(world.soundCount("SE_Jump2.mp3"), 1);
    // The effect lives 0.4 s, or 24 frames, so 40 frames leave a clear margin for its removal.
    world.step(40);  // 0.2 s of frames, 0.2 s of fading, then it is gone
    EXPECT_EQ(player->getParent()->getChildrenCount(), siblings);
}

TEST_F(PlayerTest, TouchesAskTheStageOnlyOnFootOrInAPlainJump) {
    const struct {
        Status status;
        bool asks;
    } cases[] = {{GamePlayer::Run, true},
                 {GamePlayer::Fall, true},
                 {GamePlayer::Jump, true},
                 {GamePlayer::Stay, false},
                 {GamePlayer::Die, false}};
    for (const auto& c : cases) {
        player->setStatus(GamePlayer::Stay);
        player->setStatus(c.status);
        // The counter keeps growing over the rows, so each row compares with its own starting
        // value. The second check expects the same difference as the first, because the event
        // without a point must add nothing.
        const int before = world.jumpJudges;
        world.touchBegan();
        EXPECT_EQ(world.jumpJudges - before, c.asks ? 1 : 0) << c.status;
        // Without its point the event is ignored.
        GameEvents::dispatch(GameEvents::TOUCH_BEGAN);
        EXPECT_EQ(world.jumpJudges - before, c.asks ? 1 : 0) << c.status;
    }
    GameEvents::dispatchPoint(GameEvents::TOUCH_MOVED, engine::Vec2(1, 1));  // nobody listens; harmless
}

TEST_F(PlayerTest, JetClimbsHalfASecondThenGlides) {
    player->setStatus(GamePlayer::Jet);
    EXPECT_FLOAT_EQ(player->getJetInitWaitTime(), 0.5f);
    world.step(1);
    EXPECT_EQ(world.soundCount("SE_Jet.mp3"), 1);
    // Thrust adds 375 points/s² from a standing start: 6.25 points/s per frame.
    EXPECT_NEAR(player->getJetSpeedY(), 6.25f, 1e-3);
    world.step(9);
    // The speed is updated before the position: the first frame already moves by 6.25/60. That is
    // why the height below sums 1 to 10, giving 55 and about 5.73 points, and not 0 to 9.
    EXPECT_NEAR(player->getJetSpeedY(), 62.5f, 1e-2);
    EXPECT_NEAR(player->getPositionY() - 100, 6.25f / 60.0f * 55.0f, 1e-2);  // 6.25/60 · (1 + … + 10)

    // A tap during the climb keeps the thrust's time running but shows the jet again.
    world.touchBegan();
    EXPECT_TRUE(player->isJetTouch());
    // Jet time runs at 25 units a second, so ten frames of 1/60 s make 25/6, about 4.17. The tap
    // would have reset it to zero if it had restarted the thrust.
    EXPECT_NEAR(player->getJetTime(), 25.0f / 6.0f, 1e-3);
    world.touchEnded();  // ignored during the climb
    EXPECT_TRUE(player->isJetTouch());

    // Ten frames have already run, so counting goes on from there and the result can be compared
    // with the whole climb of 30 frames.
    int frames = 10;
    while (player->getJetInitWaitTime() > 0.0f && frames < 40) {
        world.step(1);
        ++frames;
    }
    EXPECT_NEAR(frames, 30, 1);
    EXPECT_FALSE(player->isJetTouch());  // the climb ends in a glide even while held
    const float top = player->getLastJetSpeedY();
    // On the frame that ends the climb, the base speed for the glide is taken from the frame
    // before it: 29 frames at 6.25 make about 181.25 points/s.
    EXPECT_NEAR(top, 6.25f * (frames - 1), 0.1f);  // the speed of the frame before
    EXPECT_FLOAT_EQ(player->getJetTime(), 0.0f);
    // Gliding while still rising slows by 562.5 points/s²: 9.375 a frame.
    world.step(1);
    EXPECT_NEAR(player->getJetSpeedY(), top - 9.375f, 1e-2);
}

TEST_F(PlayerTest, JetThrustFollowsTheHeldScreenAfterTheClimb) {
    player->setStatus(GamePlayer::Jet);
    world.step(40);  // climb over, gliding
    // Let it sink, then thrust: while still sinking the speed grows by 656.25 points/s².
    while (player->getJetSpeedY() > -50.0f) world.step(1);
    // The speed at the moment of the press becomes the base of the new thrust curve, so it must be
    // read before the touch.
    const float sinking = player->getJetSpeedY();
    world.touchBegan();
    EXPECT_TRUE(player->isJetTouch());
    EXPECT_FLOAT_EQ(player->getLastJetSpeedY(), sinking);
    world.step(1);
    // 656.25/60 is about 10.94 points/s for one frame, faster than the 6.25 gained when thrusting
    // from a standstill.
    EXPECT_NEAR(player->getJetSpeedY(), sinking + 656.25f / 60.0f, 1e-2);
    world.touchEnded();
    EXPECT_FALSE(player->isJetTouch());
    const float released = player->getJetSpeedY();
    world.step(1);
    // Still sinking without thrust: −375 points/s².
    EXPECT_NEAR(player->getJetSpeedY(), released - 375.0f / 60.0f, 1e-2);
    // No terminal speed in jet mode.
    world.step(300);
    // 300 frames at 6.25 take about 1875 points/s off the speed, far past the limit of 150 that
    // holds for Fall and Kick.
    EXPECT_LT(player->getJetSpeedY(), -1000.0f);
}

TEST_F(PlayerTest, OneSwitchJetTogglesTheThrustOnEachTapAndIgnoresReleases) {
    player->setOneSwitchJet(true);
    player->setStatus(GamePlayer::Jet);
    world.step(40);  // climb over, gliding
    // A beginning flips the thrust and an end leaves it. The last two rows are beginnings with no
    // end between them, which shows that the flip does not depend on a release.
    const struct {
        bool tap;  // a tap's beginning, else its end
        bool thrust;
    } touches[] = {{true, true}, {false, true}, {true, false}, {false, false}, {true, true}, {true, false}};
    int step = 0;
    for (const auto& t : touches) {
        SCOPED_TRACE(testing::Message() << "touch " << step++);
        const float before = player->getJetSpeedY();
        // Worked out before the touch, because the touch itself changes isJetTouch.
        const bool changes = t.thrust != player->isJetTouch();
        if (t.tap)
            world.touchBegan();
        else
            world.touchEnded();
        EXPECT_EQ(player->isJetTouch(), t.thrust);
        if (changes) {
            // A change of thrust restarts its curve from the speed it had, as a press or a
            // release does with the screen held.
            EXPECT_FLOAT_EQ(player->getLastJetSpeedY(), before);
            EXPECT_FLOAT_EQ(player->getJetTime(), 0.0f);
        }
        world.step(3);
        // The comparison is with the speed at the last change of thrust, not at this touch. It
        // therefore also holds for the rows in which an end changes nothing and the earlier curve
        // simply goes on.
        if (t.thrust)
            EXPECT_GT(player->getJetSpeedY(), player->getLastJetSpeedY());
        else
            EXPECT_LT(player->getJetSpeedY(), player->getLastJetSpeedY());
    }
}

TEST_F(PlayerTest, OneSwitchTapsDuringTheClimbChooseTheThrustAfterIt) {
    // The outcome follows the parity of the taps: none or two glide, one or three keep climbing.
    // Three taps use 2 + 3 · 2 = 8 frames, so all of them fall well inside the 30 frames of the
    // climb.
    for (int taps = 0; taps <= 3; ++taps) {
        SCOPED_TRACE(testing::Message() << taps << " taps during the climb");
        player->setStatus(GamePlayer::Stay);
        player->setOneSwitchJet(true);
        const int sounds = world.soundCount("SE_Jet.mp3");
        player->setStatus(GamePlayer::Jet);
        world.step(2);
        for (int i = 0; i < taps; ++i) {
            world.touchBegan();
            world.touchEnded();
            world.step(2);
        }
        // The climb's flame and sound are not restarted by those taps.
        EXPECT_EQ(world.soundCount("SE_Jet.mp3"), sounds + 1);
        while (player->getJetInitWaitTime() > 0.0f) world.step(1);
        EXPECT_EQ(player->isJetTouch(), taps % 2 == 1);
        // Read on the frame where the climb ends; the two frames after it show which way the speed
        // turns.
        const float atEnd = player->getJetSpeedY();
        world.step(2);
        if (taps % 2 == 1)
            EXPECT_GT(player->getJetSpeedY(), atEnd);  // still climbing
        else
            EXPECT_LT(player->getJetSpeedY(), atEnd);  // gliding, as with the screen held
    }
}

TEST_F(PlayerTest, OneSwitchThrustLeftOnDoesNotCarryIntoTheNextFlight) {
    player->setOneSwitchJet(true);
    player->setStatus(GamePlayer::Jet);
    world.step(40);
    world.touchBegan();
    ASSERT_TRUE(player->isJetTouch());
    // Leaves through Fall on purpose: Stay would clear the thrust itself, and the test could not
    // tell whether the new flight does so.
    player->setStatus(GamePlayer::Fall);  // out of jet mode with the thrust on
    player->setStatus(GamePlayer::Jet);
    while (player->getJetInitWaitTime() > 0.0f) world.step(1);
    EXPECT_FALSE(player->isJetTouch());
}

TEST_F(PlayerTest, AfterAPauseOnlyAOneSwitchThrustLeftOnSoundsAgain) {
    const struct {
        const char* what;
        bool oneSwitch;
        int taps;  // after the climb
        bool sounds;
    } cases[] = {
        {"one-switch thrust on", true, 1, true},
        {"one-switch thrust off", true, 2, false},
        {"held thrust (its touch ended with the pause)", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Stay clears the thrust left on by the previous row, so the taps of this row start from a
        // known state.
        player->setStatus(GamePlayer::Stay);
        player->setOneSwitchJet(c.oneSwitch);
        player->setStatus(GamePlayer::Jet);
        world.step(40);
        for (int i = 0; i < c.taps; ++i) {
            world.touchBegan();
            // In the held case the touch is left open, so the thrust is still on when the pause
            // ends and the missing sound is not just a result of thrust being off.
            if (c.oneSwitch) world.touchEnded();
        }
        const bool thrust = player->isJetTouch();
        // Read after the climb and the taps, so that whatever is added comes from resumeFromPause.
        // No frame runs in between: the sound must play at once.
        const int before = world.soundCount("SE_Jet.mp3");
        player->resumeFromPause();
        EXPECT_EQ(world.soundCount("SE_Jet.mp3"), before + (c.sounds ? 1 : 0));
        EXPECT_EQ(player->isJetTouch(), thrust) << "the thrust stays as it was";
    }
}

TEST_F(PlayerTest, TheOneSwitchIsReadFromTheStoredOptionWhenThePlayerIsMade) {
    EXPECT_FALSE(player->isOneSwitchJet());
    // The player from SetUp was made before this and reads false; the second one is made
    // afterwards and picks up the stored value.
    PlayOptions::setOneSwitchJet(true);
    GamePlayer* second = GamePlayer::create();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->isOneSwitchJet());
}

TEST_F(PlayerTest, StayResetsTheJetButNotItsClimbTime) {
    player->setStatus(GamePlayer::Jet);
    world.step(5);
    world.touchBegan();
    // After five frames about 0.417 s of the climb is left, which is neither zero nor the full 0.5
    // s, so both clearing and refilling it would be noticed.
    const float wait = player->getJetInitWaitTime();
    player->setStatus(GamePlayer::Stay);
    EXPECT_FALSE(player->isJetTouch());
    EXPECT_FLOAT_EQ(player->getJetSpeedY(), 0.0f);
    EXPECT_FLOAT_EQ(player->getLastJetSpeedY(), 0.0f);
    EXPECT_FLOAT_EQ(player->getJetTime(), 0.0f);
    EXPECT_FLOAT_EQ(player->getJetInitWaitTime(), wait);
}

TEST_F(PlayerTest, RunSpeedDrivesTheRunAnimation) {
    player->setStatus(GamePlayer::Run);
    // The run animation is wrapped in a Speed action, which is what lets its pace change while it
    // runs. The cast gives null for any other kind of action.
    auto* speed = dynamic_cast<engine::Speed*>(player->getPlayerAction(GamePlayer::Run));
    ASSERT_NE(speed, nullptr);
    EXPECT_FLOAT_EQ(speed->getSpeed(), 1.0f);
    // Zero and negative requests become 1 instead of being ignored: the zero comes right after
    // 2.0, and keeping the old value would leave 2.0.
    const struct { float requested, kept; } cases[] = {{2.0f, 2.0f}, {0.0f, 1.0f}, {-3.0f, 1.0f}, {0.5f, 0.5f}};
    for (const auto& c : cases) {
        player->setRunSpeed(c.requested);
        EXPECT_FLOAT_EQ(player->getRunSpeed(), c.kept);
        EXPECT_FLOAT_EQ(speed->getSpeed(), c.kept);
    }
    // Outside Run only the member changes; the next run animation starts with it.
    player->setStatus(GamePlayer::Jump);
    player->setRunSpeed(2.0f);
    player->setStatus(GamePlayer::Run);
    // Fetched again because Jump replaced the earlier run animation, so the old pointer no longer
    // stands for the one being played.
    speed = dynamic_cast<engine::Speed*>(player->getPlayerAction(GamePlayer::Run));
    ASSERT_NE(speed, nullptr);
    EXPECT_FLOAT_EQ(speed->getSpeed(), 2.0f);
}

TEST_F(PlayerTest, RunFromFallKeepsTheRunningAnimation) {
    player->setStatus(GamePlayer::Run);
    engine::Action* running = player->getPlayerAction(GamePlayer::Run);
    player->setStatus(GamePlayer::Fall);
    EXPECT_EQ(player->getPlayerAction(GamePlayer::Run), running);
    player->setStatus(GamePlayer::Run);
    EXPECT_EQ(player->getPlayerAction(GamePlayer::Run), running);
    // Jump, unlike Fall, puts its own animation in place of the running one, so the next Run has
    // to build a new action.
    player->setStatus(GamePlayer::Jump);
    player->setStatus(GamePlayer::Run);
    EXPECT_NE(player->getPlayerAction(GamePlayer::Run), nullptr);
    EXPECT_NE(player->getPlayerAction(GamePlayer::Run), running);
}

TEST_F(PlayerTest, FootstepsSoundOnlyWhileRunning) {
    player->setStatus(GamePlayer::Run);
    world.step(24);  // 0.4 s: one cycle of left, right, left, right
    EXPECT_EQ(world.soundCount("SE_Foot_L.mp3"), 2);
    EXPECT_EQ(world.soundCount("SE_Foot_R.mp3"), 2);
    player->setStatus(GamePlayer::Fall);  // the run animation goes on, silently
    // Drops the steps heard so far, so that the sum below covers the fall alone.
    world.sounds.clear();
    world.step(24);
    EXPECT_EQ(world.soundCount("SE_Foot_L.mp3") + world.soundCount("SE_Foot_R.mp3"), 0);
    EXPECT_NE(player->getPlayerAction(GamePlayer::Run), nullptr);
}

TEST_F(PlayerTest, WithoutItsFramesAnAnimationChangesNothing) {
    player->setStatus(GamePlayer::Run);
    engine::Action* running = player->getPlayerAction(GamePlayer::Run);
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("main_player_jump_1.png");
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("main_player_jump_2.png");
    world.sounds.clear();
    player->setStatus(GamePlayer::Jump);
    EXPECT_EQ(player->getStatus(), GamePlayer::Jump);  // the status changes all the same
    EXPECT_EQ(player->getPlayerAction(GamePlayer::Run), running);
    // An animation's sound plays on its first step, so frames must run before silence means
    // anything. With no jump animation there is nothing to play it.
    world.step(2);
    EXPECT_EQ(world.soundCount("SE_Jump.mp3"), 0);
}

// A plain TEST, since PlayerTest's SetUp insists that a player can be created. The frame is
// removed after the world stands and before create, which then returns null.
TEST(PlayerCreation, FailsWithoutItsStayFrame) {
    StageWorld world;
    engine::SpriteFrameCache::getInstance()->removeSpriteFrameByName("main_player_stay.png");
    EXPECT_EQ(GamePlayer::create(), nullptr);
}

}  // namespace
