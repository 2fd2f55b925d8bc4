// The touch layer of the play area: what it reports to its receiver before, during and after a
// run, the left / right status and the move deltas, the all-at-once mode with its markers, and
// the marker colours by touch id.
#include <engine/Director.h>
#include <engine/TouchInput.h>
#include <gtest/gtest.h>

#include <climits>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "PlayWorld.h"
#include "events/GameEvents.h"
#include "play/GameScene.h"
#include "play/InputLayer.h"
#include "play/TouchDelegate.h"
#include "play/TouchPoint.h"

using engine::Color3B;
using engine::Vec2;
using playtest::PlayWorld;

namespace {

// Every report, as text in order ("began 10,20", "status 2", "change 2", "moved 1,2", ...).
struct RecordingReceiver : TouchDelegate {
    static std::string at(const char* what, const Vec2& p) {
        return std::string(what) + " " + std::to_string(static_cast<int>(p.x)) + "," +
               std::to_string(static_cast<int>(p.y));
    }
    void setTouchStatus(InputLayer::TouchStatus status) override { log.push_back("status " + std::to_string(status)); }
    void changeTouchStatus(InputLayer::TouchStatus status) override {
        log.push_back("change " + std::to_string(status));
    }
    void changeTouchMoved(const Vec2& delta) override { log.push_back(at("delta", delta)); }
    void touchBegan(const Vec2& location) override { log.push_back(at("began", location)); }
    void touchMoved(const Vec2& location) override { log.push_back(at("moved", location)); }
    void touchEnded(const Vec2& location) override { log.push_back(at("ended", location)); }
    void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event*) override {
        log.push_back("touchesBegan " + std::to_string(touches.size()));
    }
    void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event*) override {
        log.push_back("touchesEnded " + std::to_string(touches.size()));
    }
    std::vector<std::string> take() { return std::exchange(log, {}); }
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

class InputLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = world.runGameScene();
        ASSERT_NE(scene, nullptr);
        input = scene->getInputLayer();
        ASSERT_NE(input, nullptr);
        input->setTouchDelegate(&receiver);
    }
    void startRun() {
        world.tap(Vec2(10, 10));
        world.step(8);
        ASSERT_TRUE(input->isInGame());
        receiver.take();
    }

    PlayWorld world;
    GameScene* scene = nullptr;
    InputLayer* input = nullptr;
    RecordingReceiver receiver;
};

TEST_F(InputLayerTest, BeforeTheRunNothingIsReportedAndTheFirstReleaseStarts) {
    EXPECT_EQ(input->getTouchMode(), engine::Layer::TouchMode::OneByOne);
    EXPECT_TRUE(input->isTouchEnabled());
    world.touchDown(Vec2(50, 50));
    world.touchMove(Vec2(60, 60));
    EXPECT_FALSE(input->getIsStartRequested());
    world.touchUp(Vec2(60, 60));
    EXPECT_TRUE(input->getIsStartRequested());
    EXPECT_FALSE(input->isInGame());  // not until the scene's run has started
    world.step(8);
    EXPECT_TRUE(input->isInGame());
    EXPECT_TRUE(receiver.log.empty());
}

TEST_F(InputLayerTest, LeftHalfIncludesTheMiddleAndStatusChangesAreReportedOnce) {
    startRun();
    world.touchDown(Vec2(160, 100));  // exactly half the window width
    EXPECT_EQ(receiver.take(), (Log{"began 160,100", "status 2", "change 2"}));
    world.touchMove(Vec2(150, 100));
    EXPECT_EQ(receiver.take(), (Log{"moved 150,100", "status 2", "delta 0,0"}));
    world.touchMove(Vec2(160.5f, 90));
    EXPECT_EQ(receiver.take(), (Log{"moved 160,90", "status 4", "change 4", "delta 10,-10"}));
    world.touchUp(Vec2(170, 90));
    EXPECT_EQ(receiver.take(), (Log{"ended 170,90", "status 1", "change 1"}));
    EXPECT_EQ(input->getTouchStatus(), InputLayer::None);

    // The move delta is never reset: the next touch's first move counts from the last one.
    world.touchDown(Vec2(300, 300));
    world.touchMove(Vec2(310, 320));
    world.touchUp(Vec2(310, 320));
    EXPECT_EQ(receiver.take(), (Log{"began 300,300", "status 4", "change 4", "moved 310,320", "status 4",
                                    "delta 149,230", "ended 310,320", "status 1", "change 1"}));
}

// A touch whose release will never come here still ends for the receiver: when the system
// cancels it, and when the listener goes away while it is down (pausing switches it off), at
// the last place it was reported. A touch the receiver never heard begin ends nothing.
TEST_F(InputLayerTest, AHeldTouchEndsWhenCancelledOrWhenTheListenerGoes) {
    startRun();
    const Log ended{"ended 50,40", "status 1", "change 1"};
    world.touchDown(Vec2(40, 40));
    world.touchMove(Vec2(50, 40));
    receiver.take();
    engine::Director::getInstance()->getTouchInput()->touchCancel(0);
    EXPECT_EQ(receiver.take(), ended);

    world.touchDown(Vec2(40, 40));
    world.touchMove(Vec2(50, 40));
    receiver.take();
    input->setTouchEnabled(false);
    EXPECT_EQ(receiver.take(), ended);
    world.touchUp(Vec2(50, 40));  // the late release reaches nobody
    EXPECT_TRUE(receiver.log.empty());
    input->setTouchEnabled(true);
    input->setTouchEnabled(false);  // nothing held: nothing to end
    EXPECT_TRUE(receiver.log.empty());
}

TEST_F(InputLayerTest, ACancelledFirstTouchStartsNothingAndAfterTheRunTouchesReportNothing) {
    world.touchDown(Vec2(40, 40));
    engine::Director::getInstance()->getTouchInput()->touchCancel(0);
    EXPECT_FALSE(input->getIsStartRequested());
    EXPECT_TRUE(receiver.log.empty());
    startRun();

    scene->setIsGameOver(true);
    world.touchDown(Vec2(40, 40));
    world.touchMove(Vec2(50, 40));
    world.touchUp(Vec2(50, 40));
    EXPECT_TRUE(receiver.log.empty());
    EXPECT_TRUE(input->getIsStartRequested());
}

TEST_F(InputLayerTest, SwitchedOffItHearsNothingAndOnAgainItDoes) {
    startRun();
    input->setTouchEnabled(false);
    world.tap(Vec2(40, 40));
    EXPECT_TRUE(receiver.log.empty());
    input->setTouchEnabled(true);
    input->setTouchEnabled(true);  // no second listener
    world.tap(Vec2(40, 40));
    EXPECT_EQ(receiver.take(), (Log{"began 40,40", "status 2", "change 2", "ended 40,40", "status 1", "change 1"}));
}

TEST_F(InputLayerTest, AllAtOnceModeReportsTheNewestFingerAndKeepsAMarkerForEach) {
    startRun();
    input->setTouchMode(engine::Layer::TouchMode::AllAtOnce);
    auto& points = InputLayer::touchPoints();
    const auto& ids = InputLayer::touchIds();

    world.touchDown(Vec2(20, 20), 0);
    world.touchDown(Vec2(200, 30), 1);
    EXPECT_EQ(receiver.take(), (Log{"touchesBegan 1", "began 20,20", "status 2", "change 2", "touchesBegan 1",
                                    "began 200,30", "status 4", "change 4"}));
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(ids, (std::list<int>{0, 1}));
    EXPECT_EQ(points.at(0)->getTouchColor(), Color3B(255, 255, 0));
    EXPECT_EQ(points.at(1)->getTouchColor(), Color3B(0, 0, 255));
    EXPECT_EQ(points.at(1)->getParent(), input);
    EXPECT_EQ(points.at(1)->getLocalZOrder(), 1);
    EXPECT_EQ(points.at(1)->getContentSize(), input->getContentSize());
    EXPECT_EQ(points.at(1)->getAnchorPoint(), Vec2(0, 0));

    // The older finger moves: the newest one is still the one reported.
    world.touchMove(Vec2(30, 25), 0);
    EXPECT_EQ(points.at(0)->getTouchPos(), Vec2(30, 25));
    EXPECT_EQ(receiver.take(), (Log{"moved 200,30", "status 4", "delta 0,0"}));

    // The newest finger goes up: the one left takes over as a new beginning.
    world.touchUp(Vec2(200, 30), 1);
    EXPECT_EQ(receiver.take(), (Log{"touchesEnded 1", "began 30,25", "status 2", "change 2"}));
    EXPECT_EQ(ids, (std::list<int>{0}));
    // The last one up ends the touch where it was.
    world.touchUp(Vec2(35, 25), 0);
    EXPECT_EQ(receiver.take(), (Log{"touchesEnded 1", "ended 30,25", "status 1", "change 1"}));
    EXPECT_TRUE(points.empty());
    EXPECT_TRUE(ids.empty());

    // A finger id beyond the fifteen colours gets a black marker.
    world.touchDown(Vec2(20, 20), 40);
    ASSERT_EQ(points.count(40), 1u);
    EXPECT_EQ(points.at(40)->getTouchColor(), Color3B(0, 0, 0));
}

TEST(InputLayerAllAtOnce, TheFirstReleaseStartsTheRunToo) {
    PlayWorld world;
    GameScene* scene = world.runGameScene();
    ASSERT_NE(scene, nullptr);
    RecordingReceiver receiver;
    scene->getInputLayer()->setTouchDelegate(&receiver);
    scene->getInputLayer()->setTouchMode(engine::Layer::TouchMode::AllAtOnce);
    world.tap(Vec2(100, 100));
    EXPECT_TRUE(scene->getInputLayer()->getIsStartRequested());
    EXPECT_TRUE(receiver.log.empty());
    world.step(8);
    EXPECT_TRUE(scene->getIsGameStart());
}

TEST(InputLayerStatics, MarkerColoursByIdAndEveryNewLayerStartsEmpty) {
    const std::pair<int, Color3B> cases[] = {
        {0, {255, 255, 0}}, {1, {0, 0, 255}},     {2, {0, 255, 0}},     {3, {255, 0, 0}},
        {4, {255, 0, 255}}, {5, {0, 0, 0}},       {14, {0, 0, 0}},      {15, {0, 0, 0}},
        {-1, {0, 0, 0}},    {INT_MAX, {0, 0, 0}}, {INT_MIN, {0, 0, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(InputLayer::touchColorForId(c.first), c.second) << "id " << c.first;

    PlayWorld world;
    InputLayer* first = InputLayer::create();
    ASSERT_NE(first, nullptr);
    first->retain();
    InputLayer::touchPoints()[3] = TouchPoint::create();
    InputLayer::touchIds().push_back(3);
    InputLayer* second = InputLayer::create();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(InputLayer::touchPoints().empty());
    EXPECT_TRUE(InputLayer::touchIds().empty());
    first->release();
}

}  // namespace
