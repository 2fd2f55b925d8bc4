// The director: pause, the animation loop, scene changes with and without the fade, and the
// design resolution of the view.
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Layer.h>
#include <engine/Scene.h>
#include <engine/Scheduler.h>
#include <engine/TouchInput.h>
#include <engine/View.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "CoreTestNodes.h"
#include "HeadlessDirector.h"

using coretest::Log;
using coretest::LoggingScene;
using coretest::RecordingBackend;
using engine::Color4B;
using engine::Director;
using engine::Node;
using engine::Scene;
using engine::Size;
using engine::Vec2;
using testsupport::HeadlessDirector;

namespace {

// A full-window one-by-one touch layer that claims every touch and counts what it receives.
class CountingTouchLayer : public engine::Layer {
public:
    static CountingTouchLayer* create() { return engine::createAutoreleased<CountingTouchLayer>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchMode(TouchMode::OneByOne);
        setTouchEnabled(true);
        return true;
    }
    // Returning true claims the touch, which is what brings its later end or cancellation to this
    // layer.
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return ++began, true; }
    void onTouchEnded(engine::Touch*, engine::Event*) override { ++ended; }
    void onTouchCancelled(engine::Touch*, engine::Event*) override { ++cancelled; }
    int began = 0, ended = 0, cancelled = 0;
};

// The colour of the quad drawn by each geometry call of the last frame.
std::vector<Color4B> drawnColours(const RecordingBackend& backend) {
    // The backend empties its list at every clear, so this sees the last frame alone, in drawing
    // order.
    std::vector<Color4B> colours;
    for (const auto& call : backend.calls) {
        // Takes four vertices as one quad and reads the colour of the first, so a call that
        // batches two quads gives two colours. The bound skips an incomplete group at the end.
        for (size_t i = 0; i + 3 < call.vertices.size(); i += 4) {
            const auto& v = call.vertices[i];
            colours.emplace_back(v.r, v.g, v.b, v.a);
        }
    }
    return colours;
}

}  // namespace

// Compares counters before and after ten paused frames: whatever the scheduler drives must stand
// still, while touches and presented frames go on.
TEST(DirectorPause, StopsActionsUpdatesAndTimersWhileInputAndDrawingGoOn) {
    HeadlessDirector headless;
    RecordingBackend backend;
    engine::Renderer renderer(&backend);
    // The renderer lives on this stack frame and is destroyed before the director, so the test has
    // to take it back with setRenderer(nullptr) at its end.
    Director::getInstance()->setRenderer(&renderer);

    Scene* scene = Scene::create();
    CountingTouchLayer* layer = CountingTouchLayer::create();
    scene->addChild(layer);
    scene->addChild(engine::LayerColor::create(Color4B(255, 0, 0, 255), 10, 10));
    Node* mover = Node::create();
    scene->addChild(mover);
    headless.run(scene);
    int updates = 0, timers = 0;
    mover->runAction(engine::MoveBy::create(1.0f, Vec2(60, 0)));
    // An interval of zero calls back on every frame, which makes this counter a count of steps.
    mover->schedule([&updates](float) { ++updates; }, 0.0f, "every frame");
    mover->schedule([&timers](float) { ++timers; }, 0.05f, "interval");
    headless.step(10);
    // Without these three checks the later "unchanged" results would also pass for a mover that
    // had never started.
    ASSERT_GT(mover->getPositionX(), 0.0f);
    ASSERT_GT(updates, 0);
    ASSERT_GT(timers, 0);

    Director::getInstance()->pause();
    const float x = mover->getPositionX();
    const int updatesBefore = updates, timersBefore = timers, presentsBefore = backend.presentCount;
    headless.step(10);
    headless.tap(Vec2(160, 240));
    EXPECT_EQ(mover->getPositionX(), x);
    EXPECT_EQ(updates, updatesBefore);
    EXPECT_EQ(timers, timersBefore);
    EXPECT_EQ(layer->began, 1);  // a button on a pause overlay still works
    EXPECT_EQ(layer->ended, 1);
    EXPECT_EQ(backend.presentCount, presentsBefore + 10);
    // Only the colour layer gives a quad; the touch layer and the mover draw nothing.
    EXPECT_EQ(drawnColours(backend), (std::vector<Color4B>{Color4B(255, 0, 0, 255)}));

    Director::getInstance()->resume();
    // Exactly two more updates for two frames: the paused time is not made up afterwards.
    headless.step(2);
    EXPECT_GT(mover->getPositionX(), x);
    EXPECT_EQ(updates, updatesBefore + 2);
    Director::getInstance()->setRenderer(nullptr);
}

// The observer belongs to whoever registered it, identified by an address. The test counts its
// calls, lets it step the scheduler once more, and then tries to remove it with a wrong and with
// the right owner.
TEST(DirectorStepObserver, RunsAfterEachStepMayStepAgainAndIsRemovedOnlyByItsOwner) {
    HeadlessDirector headless;
    Scene* scene = Scene::create();
    headless.run(scene);
    Director* director = headless.director();
    int updates = 0, observed = 0, updatesSeen = -1;
    engine::Scheduler* scheduler = director->getScheduler();
    scheduler->scheduleUpdate(
        scene, [&](float) { ++updates; }, false);
    // Only the addresses of these two matter, as keys; that both hold the same value shows that
    // values are not compared.
    const int owner = 0, other = 0;
    director->setStepObserver(&owner, [&]() {
        ++observed;
        updatesSeen = updates;
        // Outside the step: stepping again here is an ordinary extra step.
        if (observed == 2) scheduler->update(HeadlessDirector::FRAME_DT);
    });
    // Frame 1 gives updates = 1 and observed = 1. Frame 2 gives updates = 2, which the observer
    // notes before its extra step makes it 3. That extra step goes straight to the scheduler and
    // does not call the observer again, so observed stays at 2.
    headless.step(2);
    EXPECT_EQ(observed, 2);
    EXPECT_EQ(updatesSeen, 2) << "called after the frame's step";
    EXPECT_EQ(updates, 3);
    director->pause();
    headless.step();
    EXPECT_EQ(observed, 2) << "no step, no call";
    director->resume();
    // A key that is not the owner's leaves the observer in place, so the next step still raises
    // the count to 3.
    director->removeStepObserver(&other);
    headless.step();
    EXPECT_EQ(observed, 3);
    director->removeStepObserver(&owner);
    headless.step();
    EXPECT_EQ(observed, 3);
    // The update call-back refers to a local counter that is destroyed before the director, so it
    // is taken off here.
    scheduler->unscheduleUpdate(scene);
}

// Stopping the animation goes further than pausing: frames are neither counted nor presented. The
// test takes the three counts, steps while stopped, and expects them to move on by one after a
// restart.
TEST(DirectorAnimation, StoppedLoopStepsAndDrawsNothingAndRestartsWithAFreshDelta) {
    HeadlessDirector headless;
    RecordingBackend backend;
    engine::Renderer renderer(&backend);
    Director* director = Director::getInstance();
    director->setRenderer(&renderer);
    Scene* scene = Scene::create();
    headless.run(scene);
    int updates = 0;
    scene->schedule([&updates](float) { ++updates; }, 0.0f, "u");
    headless.step(3);
    const unsigned frames = director->getTotalFrames();
    const int presents = backend.presentCount;
    const int updatesBefore = updates;

    director->stopAnimation();
    EXPECT_FALSE(director->isAnimating());
    headless.step(5);
    EXPECT_EQ(director->getTotalFrames(), frames);
    EXPECT_EQ(backend.presentCount, presents);
    EXPECT_EQ(updates, updatesBefore);
    // Stopping alone does not ask for a fresh delta; the request comes with the restart.
    EXPECT_FALSE(director->isFreshDeltaRequested());

    director->startAnimation();
    EXPECT_TRUE(director->isFreshDeltaRequested());  // the platform loop must not count the stop
    // The test plays the part of the platform loop here, which takes note of the request and
    // clears it.
    director->clearFreshDeltaRequest();
    // One step gives one frame, one present and one update, so the five steps made while stopped
    // are not caught up.
    headless.step();
    EXPECT_EQ(director->getTotalFrames(), frames + 1);
    EXPECT_EQ(backend.presentCount, presents + 1);
    EXPECT_EQ(updates, updatesBefore + 1);
    director->setRenderer(nullptr);
}

// The log gives the order of the hooks, and it is cleared just before the change so that the first
// scene's entry does not count.
TEST(DirectorScenes, ReplaceWithoutTransitionSwitchesAtTheNextFrame) {
    Log log;
    HeadlessDirector headless;
    headless.run(LoggingScene::create(&log, "old"));
    headless.step();  // the frame's end drops the creator's reference: the director alone holds it
    Scene* next = LoggingScene::create(&log, "new");
    log.clear();
    // Only notes the scene to come: no hook runs and the running scene stays the same until the
    // next step.
    Director::getInstance()->replaceScene(next);
    EXPECT_TRUE(log.empty());
    EXPECT_NE(Director::getInstance()->getRunningScene(), next);
    headless.step();
    // The old scene is left and freed before the new one enters. The step after run() matters for
    // this order: a creation reference still pending would keep the old scene alive past its exit.
    EXPECT_EQ(log, (Log{"old:exitStart", "old:exit", "old:destroyed", "new:enter", "new:enterDone"}));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
}

// Follows a fade frame by frame. Both scenes are alive in between, and the old one gets its last
// hooks only when the time is up.
TEST(DirectorScenes, FadeRunsTheHooksInOrderAndDestroysTheOldScene) {
    Log log;
    HeadlessDirector headless;
    headless.run(LoggingScene::create(&log, "old"));
    Scene* next = LoggingScene::create(&log, "new");
    log.clear();
    Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, next));
    // Eighth-second frames: frame 1 switches to the fade, frame 2 is its time zero, frame 6
    // reaches 0.5 s.
    const float dt = 0.125f;
    // At the switch the old scene is told that its exit begins and the new one enters, while
    // "exit" and "enterDone" wait for the end of the fade.
    headless.step(1, dt);
    EXPECT_EQ(log, (Log{"old:exitStart", "new:enter"}));
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    // Frames 2 to 5 are at 0, 0.125, 0.25 and 0.375 s, all short of the end, so no further hook
    // may run.
    headless.step(4, dt);
    EXPECT_TRUE(Director::getInstance()->isInTransition());
    EXPECT_EQ(log.size(), 2u);
    headless.step(1, dt);
    EXPECT_EQ(log, (Log{"old:exitStart", "new:enter", "old:exit", "old:destroyed", "new:enterDone"}));
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    EXPECT_EQ(Director::getInstance()->getRunningScene(), next);
    // Extra frames after the end show that no hook is run twice.
    headless.step(3, dt);
    EXPECT_EQ(log.size(), 5u);
}

// A scene change asked for in the middle of a fade must not leave the incoming scene half entered:
// it gets its "enterDone" before it is taken down again.
TEST(DirectorScenes, ReplacingDuringAFadeCompletesItFirst) {
    Log log;
    HeadlessDirector headless;
    headless.run(LoggingScene::create(&log, "old"));
    headless.step();
    Director::getInstance()->replaceScene(engine::TransitionFade::create(1.0f, LoggingScene::create(&log, "mid")));
    headless.step(5);
    // Makes sure that the replacement below really falls inside the fade; otherwise it would be an
    // ordinary change.
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    Scene* last = LoggingScene::create(&log, "last");
    // Drops "old:exitStart" and "mid:enter", which the start of the fade has logged already, so
    // the expected list begins with "old:exit".
    log.clear();
    Director::getInstance()->replaceScene(last);
    headless.step();
    // The first three entries finish the fade, the next three take "mid" through a full exit, and
    // only then does "last" enter, all within one step.
    EXPECT_EQ(log, (Log{"old:exit", "old:destroyed", "mid:enterDone", "mid:exitStart", "mid:exit", "mid:destroyed",
                        "last:enter", "last:enterDone"}));
    EXPECT_EQ(Director::getInstance()->getRunningScene(), last);
    EXPECT_FALSE(Director::getInstance()->isInTransition());
    // The fade blocks touches while it runs; a block left behind by the early finish would keep
    // the last scene from receiving any.
    EXPECT_FALSE(Director::getInstance()->getEventDispatcher()->isTouchBlocked());
}

// Tears the director down while two scenes are alive. Both have entered, so both must get their
// "exit" before they are freed.
TEST(DirectorScenes, DestroyingTheDirectorMidFadeEndsAndFreesBothScenes) {
    // Declared outside the inner block because the scenes write to it from their destructors, when
    // the director goes at the closing brace.
    Log log;
    {
        HeadlessDirector headless;
        headless.run(LoggingScene::create(&log, "old"));
        headless.step();
        Director::getInstance()->replaceScene(engine::TransitionFade::create(1.0f, LoggingScene::create(&log, "new")));
        headless.step(5);
        log.clear();
    }
    // Two exits and two destructions. It must stop the test on failure, as the iterators below
    // rely on four entries.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(Log(log.begin(), log.begin() + 2), (Log{"old:exit", "new:exit"}));
    std::sort(log.begin() + 2, log.end());  // the two go together, in no particular order
    EXPECT_EQ(Log(log.begin() + 2, log.end()), (Log{"new:destroyed", "old:destroyed"}));
}

// Reads the colours drawn at chosen times. Only one scene is drawn in each frame, with the veil
// after it and so on top; the scenes change places at the half, when the veil hides everything.
TEST(DirectorScenes, FadeDrawsOldSceneThenNewSceneUnderABlackVeil) {
    HeadlessDirector headless;
    RecordingBackend backend;
    engine::Renderer renderer(&backend);
    Director::getInstance()->setRenderer(&renderer);
    const Color4B red(255, 0, 0, 255), blue(0, 0, 255, 255);
    Scene* oldScene = Scene::create();
    oldScene->addChild(engine::LayerColor::create(red, 10, 10));
    Scene* newScene = Scene::create();
    newScene->addChild(engine::LayerColor::create(blue, 10, 10));
    headless.run(oldScene);
    Director::getInstance()->replaceScene(engine::TransitionFade::create(1.0f, newScene));

    const float dt = 0.125f;
    headless.step(1, dt);  // entered: time zero, no veil yet
    EXPECT_EQ(drawnColours(backend), (std::vector<Color4B>{red}));
    // Frames 2 to 4 are at 0, 0.125 and 0.25 s. The veil takes 0.5 s to close, so it is half way:
    // 255 × 0.25 ÷ 0.5 = 127.5, rounded to 128.
    headless.step(3, dt);  // 0.25 s: old scene half veiled
    EXPECT_EQ(drawnColours(backend), (std::vector<Color4B>{red, Color4B(0, 0, 0, 128)}));
    headless.step(2, dt);  // 0.5 s: fully black over the new scene
    EXPECT_EQ(drawnColours(backend), (std::vector<Color4B>{blue, Color4B(0, 0, 0, 255)}));
    // The veil opens over the second half and is half way again at 0.75 s, hence the same 128, now
    // over the new scene.
    headless.step(2, dt);  // 0.75 s
    EXPECT_EQ(drawnColours(backend), (std::vector<Color4B>{blue, Color4B(0, 0, 0, 128)}));
    // The second of these frames reaches 1 s, which ends the fade, so the veil is no longer drawn
    // at all.
    headless.step(2, dt);  // over
    EXPECT_EQ(drawnColours(backend), (std::vector<Color4B>{blue}));
    Director::getInstance()->setRenderer(nullptr);
}

// Uses three touches by number: 1 begins before the fade, 2 falls wholly inside it, and 3 begins
// inside it and ends after it. Only the first has reached a layer, and it must be closed with a
// cancel rather than an end.
TEST(DirectorScenes, NoTouchReachesEitherSceneDuringTheFade) {
    HeadlessDirector headless;
    Scene* oldScene = Scene::create();
    CountingTouchLayer* oldLayer = CountingTouchLayer::create();
    oldScene->addChild(oldLayer);
    Scene* newScene = Scene::create();
    CountingTouchLayer* newLayer = CountingTouchLayer::create();
    newScene->addChild(newLayer);
    headless.run(oldScene);
    engine::RefPtr<CountingTouchLayer> keepOld(oldLayer);  // inspected after its scene is gone

    headless.touchDown(Vec2(10, 10), 1);  // begins before the fade
    ASSERT_EQ(oldLayer->began, 1);
    Director::getInstance()->replaceScene(engine::TransitionFade::create(0.5f, newScene));
    // The switch to the fade happens in a step, so touches would still reach the old scene before
    // this one.
    headless.step();
    ASSERT_TRUE(Director::getInstance()->isInTransition());
    headless.tap(Vec2(100, 100), 2);
    headless.touchDown(Vec2(50, 50), 3);  // begins during the fade, ends after it
    headless.touchUp(Vec2(10, 10), 1);    // the early touch ends as cancelled: no button fires
    EXPECT_EQ(oldLayer->began, 1);
    EXPECT_EQ(oldLayer->ended, 0);
    // The layer had claimed touch 1, so it has to hear that it is over, or it would wait for it
    // for good.
    EXPECT_EQ(oldLayer->cancelled, 1);
    EXPECT_EQ(newLayer->began, 0);

    headless.step(60);
    ASSERT_FALSE(Director::getInstance()->isInTransition());
    // No layer has claimed touch 3, so its release goes nowhere, even though the new scene takes
    // input by now.
    headless.touchUp(Vec2(50, 50), 3);
    EXPECT_EQ(newLayer->ended, 0);
    // A fresh tap gets through, also under a number that was blocked before: the block does not
    // stick to the touch.
    headless.tap(Vec2(100, 100), 2);
    EXPECT_EQ(newLayer->began, 1);
    EXPECT_EQ(newLayer->ended, 1);
}

// Fixed width: the visible width is the design width; the height is
// ceil(frame height ÷ (frame width ÷ design width)).
TEST(ViewDesignSize, FixedWidthPolicyRoundsTheHeightUp) {
    struct Case {
        Size frame, design, expected;
        float scale;
    };
    // Worked for the first case: scale = 1080 ÷ 320 = 3.375, and 2340 ÷ 3.375 = 693.33, which
    // becomes 694. The design height has no part in the result: the square frame gives 1080 ÷ 2.25
    // = 480 and not 320.
    const Case cases[] = {
        {{1080, 2340}, {320, 480}, {320, 694}, 3.375f},   // 693.33 rounds up
        {{2340, 1080}, {480, 320}, {480, 222}, 4.875f},   // 221.54 rounds up
        {{1080, 1080}, {480, 320}, {480, 480}, 2.25f},    // a square frame in landscape
        {{640, 960}, {320, 480}, {320, 480}, 2.0f},       // an exact fit is not rounded up
        {{750, 1334}, {320, 480}, {320, 570}, 2.34375f},  // 569.17
        {{1440, 3200}, {320, 480}, {320, 712}, 4.5f},     // 711.11
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << "x" << c.frame.height);
        // Each case gets a director and view of its own, which go at the end of the round, so no
        // size carries over.
        HeadlessDirector headless(c.frame, c.design);
        Director* director = Director::getInstance();
        EXPECT_EQ(director->getWinSize(), c.expected);
        EXPECT_EQ(director->getVisibleSize(), c.expected);
        EXPECT_EQ(director->getVisibleOrigin(), Vec2(0, 0));
        EXPECT_FLOAT_EQ(director->getOpenGLView()->getScale(), c.scale);
        // Stays at 2 in every case, so it does not follow the scale of the view.
        EXPECT_EQ(director->getContentScaleFactor(), 2.0f);
        // The top-left frame pixel is the top of the visible area; design points map back.
        const engine::View* view = director->getOpenGLView();
        // The exact height, not the rounded one: 693.33 in the first case, where the window size
        // says 694. Frame y counts down from the top and design y up from the bottom, so frame row
        // 0 has the largest y.
        EXPECT_FLOAT_EQ(view->frameToDesign(0, 0).y, c.frame.height / c.scale);
        const Vec2 frame = view->designToFrame(Vec2(100, 50));
        const Vec2 back = view->frameToDesign(frame.x, frame.y);
        // The way there and back multiplies and divides by the scale in float, so a small error is
        // allowed.
        EXPECT_NEAR(back.x, 100, 1e-3);
        EXPECT_NEAR(back.y, 50, 1e-3);
    }
}

TEST(ViewDesignSize, ResizingTheFrameKeepsThePolicy) {
    engine::View view("test", Size(640, 960));
    view.setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth);
    // Setting the frame size alone has to work the design size out again, from the width and
    // policy given before.
    view.setFrameSize(Size(1080, 2340));
    EXPECT_EQ(view.getDesignResolutionSize(), Size(320, 694));
    view.setFrameSize(Size(0, 0));  // a minimised window: no division by zero
    EXPECT_TRUE(std::isfinite(view.getScale()));
    EXPECT_TRUE(std::isfinite(view.frameToDesign(10, 10).x));
}

// Other threads read the win size the director published: nothing before a view has its design
// resolution, then every change of the frame or the design, and nothing once the director goes.
TEST(DirectorWinSize, PublishedOnEveryChangeAndClearedWithTheDirector) {
    // Starts without a director, so that nothing published earlier in the same process can count.
    // The published size is static and can be read while no instance exists.
    Director::destroyInstance();
    EXPECT_EQ(Director::getPublishedWinSize(), Size());
    Director* director = Director::getInstance();
    auto* view = new engine::View("test", Size(1080, 2340));
    director->setOpenGLView(view);
    EXPECT_EQ(Director::getPublishedWinSize(), Size()) << "frame pixels are no win size";
    view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth);
    EXPECT_EQ(Director::getPublishedWinSize(), Size(320, 694));
    view->setFrameSize(Size(2340, 1080));
    // The scale is now 2340 ÷ 320 = 7.3125, and 1080 ÷ 7.3125 = 147.69 rounds up to 148. The width
    // stays fixed even though the frame has turned to landscape.
    EXPECT_EQ(Director::getPublishedWinSize(), Size(320, 148));
    auto* other = new engine::View("other", Size(640, 960));
    // A change of view takes back the size of the one before, since the new view has no design
    // resolution yet.
    director->setOpenGLView(other);
    EXPECT_EQ(Director::getPublishedWinSize(), Size());
    other->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth);
    EXPECT_EQ(Director::getPublishedWinSize(), Size(320, 480));
    Director::destroyInstance();
    EXPECT_EQ(Director::getPublishedWinSize(), Size());
}
