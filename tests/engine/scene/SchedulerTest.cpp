// The order of one frame, changes made during a frame, and timer timing.
#include <engine/Action.h>
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Scene.h>
#include <engine/Scheduler.h>
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "CoreTestNodes.h"
#include "HeadlessDirector.h"

using coretest::Log;
using coretest::LoggingNode;
using engine::Node;
using engine::Scheduler;

namespace {

// An endless action that logs each step.
class LoggingAction : public engine::Action {
public:
    static LoggingAction* create(Log* log) {
        auto* action = new LoggingAction();
        action->log_ = log;
        action->autorelease();
        return action;
    }
    bool isDone() const override { return false; }
    void step(float) override { log_->push_back("action"); }
    void update(float) override {}

private:
    Log* log_ = nullptr;
};

}  // namespace

TEST(SchedulerFrame, ActionsStepFirstThenUpdatesInScheduleOrderThenTimers) {
    Log log;
    testsupport::HeadlessDirector headless;
    engine::Scene* scene = engine::Scene::create();
    Node* first = LoggingNode::create(&log, "first");
    Node* second = LoggingNode::create(&log, "second");
    scene->addChild(first);
    scene->addChild(second);
    headless.run(scene);

    first->schedule([&log](float) { log.push_back("timer"); }, 0.0f, "t");
    second->scheduleUpdate();  // scheduled before "first": runs before it, whatever the tree says
    first->scheduleUpdate();
    first->runAction(LoggingAction::create(&log));

    log.clear();
    headless.step();
    // A timer's first step after it is scheduled counts as time zero, as an action's does.
    EXPECT_EQ(log, (Log{"action", "second:update", "first:update"}));
    log.clear();
    headless.step();
    EXPECT_EQ(log, (Log{"action", "second:update", "first:update", "timer"}));
}

TEST(SchedulerFrame, EntriesAddedOrRemovedDuringAStepAreSafe) {
    Scheduler scheduler;
    Log log;
    int a = 0, b = 0, c = 0, d = 0;  // targets
    scheduler.scheduleUpdate(
        &a,
        [&](float) {
            log.push_back("a");
            scheduler.unscheduleUpdate(&b);  // later in the order: not called again, this frame included
            scheduler.scheduleUpdate(
                &c, [&](float) { log.push_back("c"); }, false);  // from the next frame
        },
        false);
    scheduler.scheduleUpdate(
        &b, [&](float) { log.push_back("b"); }, false);
    // A timer that removes itself, one that removes every entry of another target, and one that
    // schedules its own key again from inside its callback.
    scheduler.schedule(
        [&](float) {
            log.push_back("self");
            scheduler.unschedule("self", &d);
        },
        &d, 0.0f, Node::REPEAT_FOREVER, 0.0f, false, "self");
    scheduler.schedule(
        [&](float) {
            log.push_back("wipe");
            scheduler.unscheduleAllForTarget(&a);
        },
        &b, 0.0f, 0, 0.0f, false, "wipe");
    scheduler.schedule(
        [&](float) {
            log.push_back("again");
            scheduler.schedule([&](float) { log.push_back("replaced"); }, &c, 0.0f, 0, 0.0f, false, "again");
        },
        &c, 0.0f, 0, 0.0f, false, "again");

    scheduler.update(0.1f);
    EXPECT_EQ(log, (Log{"a"}));  // the timers' first step is time zero
    log.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(log, (Log{"a", "c", "self", "wipe", "again"}));
    log.clear();
    scheduler.update(0.1f);  // "a" was wiped; the replaced timer has its own time-zero step
    EXPECT_EQ(log, (Log{"c"}));
    log.clear();
    scheduler.update(0.1f);
    EXPECT_EQ(log, (Log{"c", "replaced"}));
    EXPECT_FALSE(scheduler.isScheduled("self", &d));
    EXPECT_FALSE(scheduler.isScheduled("again", &c));
}

TEST(SchedulerTimers, IntervalRepeatAndDelay) {
    struct Case {
        const char* what;
        float interval;
        unsigned repeat;
        float delay;
        float dt;
        std::vector<int> callsPerFrame;
    };
    constexpr unsigned FOREVER = Node::REPEAT_FOREVER;
    // Quarter-second frames keep the sums exact.
    const Case cases[] = {
        {"every frame", 0.0f, FOREVER, 0.0f, 0.25f, {0, 1, 1, 1, 1}},
        {"every half second, three times", 0.5f, 2, 0.0f, 0.25f, {0, 0, 1, 0, 1, 0, 1, 0, 0}},
        {"after a one-second delay, then every half second", 0.5f, FOREVER, 1.0f, 0.25f, {0, 0, 0, 0, 1, 0, 1, 0, 1}},
        {"once after 0.75 s", 0.0f, 0, 0.75f, 0.25f, {0, 0, 0, 1, 0, 0}},
        {"after a half-second delay, then every frame", 0.0f, FOREVER, 0.5f, 0.25f, {0, 0, 1, 1, 1}},
        {"a long frame catches up", 0.25f, FOREVER, 0.0f, 0.75f, {0, 3, 3}},
        {"a long frame still honours the repeat count", 0.25f, 1, 0.0f, 1.0f, {0, 2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scheduler scheduler;
        int target = 0;
        int calls = 0;
        scheduler.schedule([&calls](float) { ++calls; }, &target, c.interval, c.repeat, c.delay, false, "timer");
        std::vector<int> perFrame;
        for (size_t frame = 0; frame < c.callsPerFrame.size(); ++frame) {
            const int before = calls;
            scheduler.update(c.dt);
            perFrame.push_back(calls - before);
        }
        EXPECT_EQ(perFrame, c.callsPerFrame);
    }
}

TEST(SchedulerTimers, CallbackReceivesTheIntervalAndFiniteTimersEnd) {
    Scheduler scheduler;
    int target = 0;
    std::vector<float> received;
    scheduler.schedule([&received](float dt) { received.push_back(dt); }, &target, 0.5f, 1, 0.25f, false, "k");
    for (int i = 0; i < 8; ++i) scheduler.update(0.25f);
    EXPECT_EQ(received, (std::vector<float>{0.25f, 0.5f}));  // the delay, then one interval
    EXPECT_FALSE(scheduler.isScheduled("k", &target));

    // A paused target keeps its timer without running it.
    scheduler.schedule([&received](float dt) { received.push_back(dt); }, &target, 0.0f, 0, 0.0f, true, "p");
    for (int i = 0; i < 4; ++i) scheduler.update(0.25f);
    EXPECT_EQ(received.size(), 2u);
    EXPECT_TRUE(scheduler.isScheduled("p", &target));
    scheduler.resumeTarget(&target);
    scheduler.update(0.25f);
    scheduler.update(0.25f);
    EXPECT_EQ(received.size(), 3u);
    EXPECT_FALSE(scheduler.isScheduled("p", &target));
}

TEST(SchedulerPause, APausedNodeKeepsNewActionsAndTimersStillUntilResumed) {
    testsupport::HeadlessDirector headless;
    engine::Scene* scene = engine::Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    headless.run(scene);
    node->pause();
    int fired = 0;
    node->runAction(engine::MoveBy::create(1.0f, engine::Vec2(60, 0)));
    node->schedule([&fired](float) { ++fired; }, 0.0f, "tick");
    headless.step(10);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    EXPECT_EQ(fired, 0);
    node->resume();
    headless.step(2);  // for both, the first step counts as time zero
    EXPECT_NEAR(node->getPositionX(), 1.0f, 1e-4);
    EXPECT_EQ(fired, 1);
}

TEST(SchedulerTimeScale, ActionsUpdatesAndTimersAllSeeTheScaledStep) {
    Scheduler scheduler;
    int target = 0;
    std::vector<float> updates;
    int timerCalls = 0;
    scheduler.scheduleUpdate(
        &target, [&updates](float dt) { updates.push_back(dt); }, false);
    // Once after 0.75 s of scaled time: at half speed that is 1.5 s of quarter-second frames.
    scheduler.schedule([&timerCalls](float) { ++timerCalls; }, &target, 0.0f, 0, 0.75f, false, "once");
    scheduler.setTimeScale(0.5f);
    std::vector<int> callsPerFrame;
    for (int frame = 0; frame < 8; ++frame) {
        const int before = timerCalls;
        scheduler.update(0.25f);
        callsPerFrame.push_back(timerCalls - before);
    }
    EXPECT_EQ(updates, std::vector<float>(8, 0.125f));
    EXPECT_EQ(callsPerFrame, (std::vector<int>{0, 0, 0, 0, 0, 0, 1, 0}));
}

TEST(SchedulerTimeScale, ScaleOneKeepsTheStepsBitsAndBadScalesAreRefused) {
    Scheduler scheduler;
    int target = 0;
    float seen = 0.0f;
    scheduler.scheduleUpdate(
        &target, [&seen](float dt) { seen = dt; }, false);
    const float oddStep = 0.016666668f;
    scheduler.update(oddStep);
    EXPECT_EQ(seen, oddStep);
    for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        scheduler.setTimeScale(0.75f);
        scheduler.setTimeScale(bad);
        EXPECT_EQ(scheduler.getTimeScale(), 0.75f) << bad;
    }
    scheduler.update(oddStep);
    EXPECT_EQ(seen, oddStep * 0.75f);
}

TEST(SchedulerTimeScale, ADirectorsActionsRunAtTheScale) {
    testsupport::HeadlessDirector headless;
    engine::Scene* scene = engine::Scene::create();
    Node* node = Node::create();
    scene->addChild(node);
    headless.run(scene);
    engine::Director::getInstance()->getScheduler()->setTimeScale(0.5f);
    node->runAction(engine::MoveBy::create(1.0f, engine::Vec2(60, 0)));
    headless.step(61);  // the first step is time zero; 60 more are half a second of action time
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3);
    engine::Director::getInstance()->getScheduler()->setTimeScale(1.0f);
}
