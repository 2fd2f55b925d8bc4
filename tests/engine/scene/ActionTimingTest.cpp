// When actions step: time zero, left-over time, parallel and repeated runs, speed.
// The frame times used (0.25, 0.375, 0.5, 1) are exact in binary, so positions are exact too.
#include <engine/Actions.h>

#include <string>
#include <vector>

#include "SceneFixture.h"

using namespace engine;

namespace actions_events_test {
namespace {

class ActionTiming : public SceneFixture {};

TEST_F(ActionTiming, FirstStepAfterStartIsTimeZero) {
    Node* node = addNode();
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));

    const std::vector<float> expected = {0, 25, 50, 75, 100};
    for (size_t i = 0; i < expected.size(); ++i) {
        frame(0.25f);
        EXPECT_EQ(node->getPositionX(), expected[i]) << "after frame " << i + 1;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, ActionStartedDuringAStepGetsItsTimeZeroNextFrame) {
    Node* node = addNode();
    Node* other = addNode();
    node->runAction(CallFunc::create([other] { other->runAction(MoveBy::create(1.0f, Vec2(100, 0))); }));

    frame(0.25f);  // the call-back runs and starts the move
    EXPECT_EQ(other->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(other->getPositionX(), 0);
    frame(0.25f);  // time zero of the move
    EXPECT_EQ(other->getPositionX(), 0);
    frame(0.25f);
    EXPECT_EQ(other->getPositionX(), 25);
}

TEST_F(ActionTiming, SequenceRunsALeadingInstantOnItsFirstStepAndPassesLeftOverTime) {
    Node* node = addNode();
    std::vector<std::string> calls;
    auto record = [&calls, node](const char* name) {
        return CallFunc::create([&calls, node, name] {
            calls.push_back(std::string(name) + "@" + std::to_string(static_cast<int>(node->getPositionX())));
        });
    };
    node->runAction(Sequence::create(
        {record("a"), MoveBy::create(0.5f, Vec2(50, 0)), record("b"), MoveBy::create(0.5f, Vec2(0, 50))}));
    EXPECT_TRUE(calls.empty()) << "nothing runs before the first step";

    frame(0.375f);  // time 0
    EXPECT_EQ(calls, std::vector<std::string>{"a@0"});
    EXPECT_EQ(node->getPosition(), Vec2(0, 0));
    frame(0.375f);  // 0.375
    EXPECT_EQ(node->getPosition(), Vec2(37.5f, 0));
    frame(0.375f);  // 0.75: the first move ends, "b" runs, the second move gets the 0.25 left over
    EXPECT_EQ(calls, (std::vector<std::string>{"a@0", "b@50"}));
    EXPECT_EQ(node->getPosition(), Vec2(50, 25));
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    frame(0.375f);  // 1.125
    EXPECT_EQ(node->getPosition(), Vec2(50, 50));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTiming, SpawnLastsAsLongAsItsLongestMember) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(Spawn::create({MoveBy::create(0.5f, Vec2(50, 0)), MoveBy::create(1.0f, Vec2(0, 100)),
                                   CallFunc::create([&calls] { ++calls; })}));

    const std::vector<Vec2> expected = {{0, 0}, {25, 25}, {50, 50}, {50, 75}, {50, 100}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "before frame " << i + 1;
        frame(0.25f);
        EXPECT_EQ(node->getPosition(), expected[i]) << "after frame " << i + 1;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(calls, 1) << "an instant member runs once";
}

TEST_F(ActionTiming, RepeatRunsItsActionTheGivenNumberOfTimes) {
    Node* node = addNode();
    int starts = 0;
    node->runAction(Repeat::create(
        Sequence::create({CallFunc::create([&starts] { ++starts; }), MoveBy::create(0.5f, Vec2(10, 0))}), 3));

    // Runs start at 0, 0.5 and 1.0; the move goes on at 20 points a second throughout.
    const std::vector<int> expectedStarts = {1, 1, 2, 2, 3, 3, 3};
    for (size_t i = 0; i < expectedStarts.size(); ++i) {
        frame(0.25f);
        EXPECT_EQ(starts, expectedStarts[i]) << "after frame " << i + 1;
        EXPECT_FLOAT_EQ(node->getPositionX(), 5.0f * static_cast<float>(i)) << "after frame " << i + 1;
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// However the frames fall across the ends of the inner runs, a repeated move moves at one
// steady speed: the time past each end is carried into the next run.
TEST_F(ActionTiming, RepeatForeverCarriesLeftOverTimeIntoTheNextRun) {
    for (float dt : {0.375f, 0.5f, 1.0f}) {
        SCOPED_TRACE(dt);
        Node* node = addNode();
        node->runAction(RepeatForever::create(MoveBy::create(0.25f, Vec2(10, 0))));
        frame(dt);  // time zero
        for (int i = 1; i <= 6; ++i) {
            frame(dt);
            EXPECT_EQ(node->getPositionX(), 40.0f * dt * static_cast<float>(i)) << "after frame " << i + 1;
        }
        EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
        node->removeFromParent();
    }
}

TEST_F(ActionTiming, RepeatForeverStartsEachRunAtItsOwnTimeZero) {
    Node* node = addNode();
    int starts = 0;
    node->runAction(
        RepeatForever::create(Sequence::create({CallFunc::create([&starts] { ++starts; }), DelayTime::create(0.75f)})));

    // Runs start at 0, 0.75, 1.5 and 2.25; frames fall at 0, 0.5, 1.0, 1.5, 2.0 and 2.5.
    const std::vector<int> expected = {1, 1, 2, 3, 3, 4};
    for (size_t i = 0; i < expected.size(); ++i) {
        frame(0.5f);
        EXPECT_EQ(starts, expected[i]) << "after frame " << i + 1;
    }
}

TEST_F(ActionTiming, RepeatForeverOfARunWithNoLengthRunsItOnceAFrame) {
    Node* node = addNode();
    int calls = 0;
    node->runAction(RepeatForever::create(Sequence::create({CallFunc::create([&calls] { ++calls; })})));
    for (int i = 1; i <= 3; ++i) {
        frame(0.25f);
        EXPECT_EQ(calls, i);
    }
}

TEST_F(ActionTiming, SpeedCanChangeWhileItRuns) {
    Node* node = addNode();
    Speed* speed = Speed::create(MoveBy::create(1.0f, Vec2(100, 0)), 1.0f);
    node->runAction(speed);

    frame(0.25f);  // time zero
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 25);
    speed->setSpeed(2.0f);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 75);
    speed->setSpeed(0.5f);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 87.5f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    speed->setSpeed(4.0f);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 100) << "the move stops at its end";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u) << "speed ends with its inner action";
}

TEST_F(ActionTiming, ZeroDurationIntervalCompletesOnItsFirstStep) {
    Node* node = addNode();
    node->runAction(MoveBy::create(0.0f, Vec2(7, 0)));
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 7);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

// Delays, timers and repeated runs fire on the frame their seconds give at common frame rates,
// with dt as the float a frame loop passes on. Summed in float, 120 × (1/60) is 1.9999988, and
// a 2 s delay fired on frame 121; 0.02f lies below 1/50, so even a double sum falls short.
TEST_F(ActionTiming, DelaysAndTimersFireOnTheFrameTheirSecondsGive) {
    struct Rate {
        float dt;
        int perSecond;
    };
    const Rate rates[] = {
        {1.0f / 60.0f, 60}, {1.0f / 30.0f, 30}, {0.02f, 50}, {1.0f / 120.0f, 120}, {1.0f / 144.0f, 144}};
    const float delays[] = {0.5f, 1.0f, 2.0f, 2.5f, 10.0f};
    for (const Rate& rate : rates) {
        for (float delay : delays) {
            SCOPED_TRACE(testing::Message() << rate.perSecond << " Hz, " << delay << " s");
            const int expected = static_cast<int>(delay * static_cast<float>(rate.perSecond) + 0.5f);
            Node* node = addNode();
            int frame = -1;  // the first step, time zero, is frame 0
            int actionFrame = -1, timerFrame = -1;
            node->runAction(
                Sequence::create({DelayTime::create(delay), CallFunc::create([&] { actionFrame = frame; })}));
            node->scheduleOnce([&](float) { timerFrame = frame; }, delay, "once");
            while (++frame <= expected + 2) this->frame(rate.dt);
            EXPECT_EQ(actionFrame, expected) << "delay action";
            EXPECT_EQ(timerFrame, expected) << "one-shot timer";
            node->removeFromParent();
        }
    }
}

// Repeated runs and interval timers carry the time past each end, so they do not drift: the
// k-th half-second run ends on frame 30 k at 60 Hz, however many runs went before.
TEST_F(ActionTiming, RepeatedRunsAndIntervalTimersDoNotDrift) {
    for (const float dt : {1.0f / 60.0f, 0.02f}) {
        SCOPED_TRACE(dt);
        const int perRun = static_cast<int>(0.5f / dt + 0.5f);
        Node* node = addNode();
        int frame = -1;
        std::vector<int> runEnds, timerCalls, expected;
        node->runAction(RepeatForever::create(
            Sequence::create({DelayTime::create(0.5f), CallFunc::create([&] { runEnds.push_back(frame); })})));
        node->schedule([&](float) { timerCalls.push_back(frame); }, 0.5f, "every");
        for (int run = 1; run <= 200; ++run) expected.push_back(run * perRun);
        while (++frame <= 200 * perRun) this->frame(dt);
        EXPECT_EQ(runEnds, expected) << "repeat-forever";
        EXPECT_EQ(timerCalls, expected) << "interval timer";
        node->removeFromParent();
    }
}

// Inside a sequence each member ends on its own frame too, and a move ends exactly at its end.
TEST_F(ActionTiming, SequenceMembersEndOnTheirOwnFrames) {
    Node* node = addNode();
    int frame = -1;
    std::vector<int> calls;
    auto mark = [&] { return CallFunc::create([&] { calls.push_back(frame); }); };
    node->runAction(Sequence::create(
        {DelayTime::create(0.1f), mark(), MoveBy::create(0.7f, Vec2(70, 0)), mark(), DelayTime::create(1.2f), mark()}));
    while (++frame <= 130) this->frame(1.0f / 60.0f);
    EXPECT_EQ(calls, (std::vector<int>{6, 48, 120}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 70.0f);
}

TEST_F(ActionTiming, CreateRefusesBadArguments) {
    EXPECT_EQ(Sequence::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Sequence::create({MoveBy::create(1, Vec2()), nullptr}), nullptr);
    EXPECT_EQ(Spawn::create(std::vector<FiniteTimeAction*>{}), nullptr);
    EXPECT_EQ(Repeat::create(nullptr, 2), nullptr);
    EXPECT_EQ(RepeatForever::create(nullptr), nullptr);
    EXPECT_EQ(Speed::create(nullptr, 1.0f), nullptr);
    EXPECT_EQ(EaseIn::create(nullptr, 2.0f), nullptr);
    EXPECT_EQ(EaseOut::create(MoveBy::create(1, Vec2()), 0.0f), nullptr);
    EXPECT_EQ(CatmullRomTo::create(1.0f, {}), nullptr);
}

}  // namespace
}  // namespace actions_events_test
