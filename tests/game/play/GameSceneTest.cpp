// The play scene around a run: its display, tap-to-start, the score display, the end of a run and
// the way to the result screen, the help pictures, and pausing with the overlay's three reports.
#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/Scene.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TouchInput.h>
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlayWorld.h"
#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "play/GameLayer.h"
#include "play/GameScene.h"
#include "play/InputLayer.h"
#include "play/PauseLayer.h"
#include "play/PracticeRecord.h"
#include "play/PracticeRun.h"
#include "screens/ClearLayer.h"
#include "screens/TitleLayer.h"
#include "services/PlayOptions.h"
#include "services/PrivateUserDefault.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"
#include "ui/MeterSprite.h"

using engine::Vec2;
using playtest::PlayWorld;

namespace {

// Drives the play scene with simulated touches, directly dispatched game events and stepped
// frames, then checks what it draws, saves, plays and tells the host. Most tests share a fixture
// that opens a scene still waiting for its first tap; those that need another frame size, another
// stage or several runs build their own PlayWorld. Time is moved on by stepping the world, so
// delays appear as frame counts or seconds, and the order of touch, step and check is part of each
// test. The director, the event dispatcher and the current scene are reached through shared
// accessors, so a scene pointer must not be used once the director has moved on to another scene.
// FRAME is the length of one step.
constexpr float FRAME = testsupport::HeadlessDirector::FRAME_DT;

// Tests compare this pointer with the sprite's own frame, so they check that the sprite shows the
// very object held in the cache, not one that merely looks the same.
engine::SpriteFrame* frameNamed(const char* name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
}

// Counts the custom events of the given names while it lives.
class EventCounter {
public:
    // Listening starts here, so where a test creates the counter decides what it sees: created
    // after the starting tap, it leaves that tap out.
    explicit EventCounter(std::vector<std::string> names) {
        engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        for (const std::string& name : names) {
            // The name is captured by value because the callback runs long after the loop variable
            // is gone. The counter itself is captured by address, so it has to stay where it was
            // built while its listeners are registered.
            listeners_.push_back(
                dispatcher->addCustomEventListener(name, [this, name](engine::EventCustom*) { seen.push_back(name); }));
        }
    }
    // Unregisters every listener, since one left behind would append to a destroyed vector. The
    // tests declare the counter after the world, so it is destroyed first, while the dispatcher it
    // needs is still there.
    ~EventCounter() {
        for (engine::EventListenerCustom* listener : listeners_)
            engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener);
    }
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& s : seen) n += s == name ? 1 : 0;
        return n;
    }
    // Keeps arrival order and repeats, so comparing the whole vector also proves that no other
    // watched event came in between.
    std::vector<std::string> seen;

private:
    // Kept just to unregister the listeners; the counter never deletes them.
    std::vector<engine::EventListenerCustom*> listeners_;
};

// Holds one world and one scene per test, along with lookups that tolerate a missing menu or
// label, so that a broken scene gives a failed check and not a crash inside the helper.
class GameSceneTest : public ::testing::Test {
protected:
    // A fatal failure here makes googletest skip the test body, so the tests can use the scene
    // without checking it for null again.
    void SetUp() override {
        scene = world.runGameScene();
        ASSERT_NE(scene, nullptr);
    }
    // Taps the play area and steps until the run has started.
    void startRun() {
        world.tap(Vec2(160, 120));
        // The start comes seven frames after the release, as the first-touch test below measures;
        // 20 is an upper bound that keeps a scene that never starts from looping forever.
        for (int i = 0; i < 20 && !scene->getIsGameStart(); ++i) world.step();
        ASSERT_TRUE(scene->getIsGameStart());
    }
    // The button is taken to be the menu's first child. It is null when the menu is missing or
    // empty, which callers have to rule out before tapping.
    engine::Node* pauseButton() const {
        engine::Menu* menu = scene->getPauseMenu();
        return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
    }
    // Counts instead of looking up one child, because a lookup by tag would not reveal an old
    // picture or overlay left beside the new one.
    int childrenWithTag(int tag) const {
        int n = 0;
        for (engine::Node* child : scene->getChildren()) n += child->getTag() == tag ? 1 : 0;
        return n;
    }
    // The placeholder matches no percentage, so a missing label shows up as a readable mismatch.
    std::string label() const { return scene->getScoreLabel() ? scene->getScoreLabel()->getString() : "(none)"; }

    PlayWorld world;
    // Borrowed from the running game, not owned. It goes stale once the scene has been replaced,
    // so tests that leave the scene then ask sharedGameScene() instead.
    GameScene* scene = nullptr;
};

TEST_F(GameSceneTest, ANewSceneShowsTapToStartZeroPercentAndAnEmptyMeter) {
    EXPECT_EQ(GameScene::sharedGameScene(), scene);
    EXPECT_EQ(scene->getGameMode(), GAME_MODE_NORMAL);
    EXPECT_EQ(scene->getStageNumber(), playtest::DEADLY_STAGE);
    EXPECT_EQ(scene->getScore(), 0);
    EXPECT_FALSE(scene->getIsGameStart());
    EXPECT_FALSE(scene->getIsGameOver());

    // Every child's z-order is its tag.
    for (int tag : {1, 6, 7, 8, 10, 11, 200, 302}) {
        engine::Node* child = scene->getChildByTag(tag);
        ASSERT_NE(child, nullptr) << "tag " << tag;
        EXPECT_EQ(child->getLocalZOrder(), tag);
    }
    EXPECT_NE(scene->getGameLayer(), nullptr);
    EXPECT_NE(scene->getInputLayer(), nullptr);
    EXPECT_FALSE(scene->getChildByTag(GameScene::TAG_SCORE_FRAME)->isVisible());
    ASSERT_NE(scene->getScoreMeter(), nullptr);
    EXPECT_EQ(scene->getScoreMeter()->getPercentage(), 0.0f);
    EXPECT_EQ(label(), "0%");
    ASSERT_NE(scene->getPauseMenu(), nullptr);
    // The pause button must not react before the run; a later test relies on this when it taps the
    // button's place to start the game.
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    auto* dimmer = dynamic_cast<engine::LayerColor*>(scene->getChildByTag(GameScene::TAG_DIMMER));
    ASSERT_NE(dimmer, nullptr);
    EXPECT_EQ(dimmer->getOpacity(), 128);
    EXPECT_EQ(dimmer->getContentSize(), win);
    auto* help = dynamic_cast<engine::Sprite*>(scene->getChildByTag(GameScene::TAG_HELP));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getSpriteFrame(), frameNamed("help_help.png"));
    EXPECT_EQ(help->getPosition(), Vec2(win.width * 0.5f, win.height * 0.5f));
    engine::Node* prompt = scene->getChildByTag(GameScene::TAG_TAP_TO_START);
    // With its anchor at the bottom centre, the prompt stands exactly on the top edge of the help
    // picture, whatever that picture's height.
    EXPECT_EQ(prompt->getPosition(), Vec2(win.width * 0.5f, help->getBoundingBox().getMaxY()));
    EXPECT_EQ(prompt->getAnchorPoint(), Vec2(0.5f, 0.0f));
    // It blinks: it fades in over 0.5 s and out again 1 s later.
    world.stepSeconds(0.5f);
    EXPECT_EQ(prompt->getOpacity(), 255);
    // This second reading falls 2.1 s after the scene began, once the fade-out is over.
    world.stepSeconds(1.6f);
    EXPECT_EQ(prompt->getOpacity(), 0);

    // The host hears of the play screen and the in-game music plays.
    ASSERT_EQ(world.hostCalls("onSceneEnter").size(), 1u);
    // std::get throws if the argument has another type, so this checks the type sent to the host
    // as well as the value. Play reports 0 here; the pause test expects 4.
    EXPECT_EQ(std::get<int32_t>(world.hostCalls("onSceneEnter")[0].args.at(0)), 0);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST(GameSceneDisplay, PlacedFromTheTopRightWithAMarginForTallScreens) {
    struct Case {
        engine::Size frame;
        float margin;
        bool labelAtTop;  // 5 above the meter's bottom would put the percentage past the top edge
    };
    // The two shorter screens keep a margin of 5 and the tallest one gets 30. With only 5 to
    // spare, the label would stick out of the screen, so its place is limited there; with 30 it
    // fits at its normal height.
    for (const Case& c :
         {Case{{640, 960}, 5.0f, true}, Case{{640, 1136}, 5.0f, true}, Case{{1080, 2340}, 30.0f, false}}) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        PlayWorld world(c.frame);
        GameScene* scene = world.runGameScene();
        ASSERT_NE(scene, nullptr);
        // Read after the scene is up, because each case builds a world with its own frame and the
        // window size follows from it.
        const engine::Size win = engine::Director::getInstance()->getWinSize();
        const engine::Rect frame = scene->getChildByTag(GameScene::TAG_SCORE_FRAME)->getBoundingBox();
        EXPECT_FLOAT_EQ(frame.getMaxX(), win.width - 10.0f);
        EXPECT_FLOAT_EQ(frame.getMaxY(), win.height - c.margin);
        const engine::Rect meter = scene->getScoreMeter()->getBoundingBox();
        EXPECT_FLOAT_EQ(meter.getMaxX(), frame.getMaxX());
        EXPECT_FLOAT_EQ(meter.getMaxY(), frame.getMaxY());
        engine::Label* label = scene->getScoreLabel();
        EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.0f));
        const float labelHeight = label->getContentSize().height;
        // The anchor is the label's bottom centre, so y is its lower edge. Window height minus
        // label height puts the label's top exactly on the screen's edge; otherwise the lower edge
        // sits 5 above the meter's.
        EXPECT_EQ(label->getPosition(),
                  Vec2(meter.getMidX(), c.labelAtTop ? win.height - labelHeight : meter.getMinY() + 5.0f));
        EXPECT_LE(label->getBoundingBox().getMaxY(), win.height);
        EXPECT_EQ(scene->getPauseMenu()->getPosition(), Vec2(30.0f, frame.getMidY()));
    }
}

TEST_F(GameSceneTest, TheFirstTouchOnlyStartsTheRunATenthOfASecondAfterItsRelease) {
    // Registered before the first touch, so the later check for an empty list also proves that the
    // starting touch itself was never reported.
    EventCounter events({GameEvents::TOUCH_BEGAN, GameEvents::TOUCH_MOVED, GameEvents::TOUCH_ENDED,
                         GameEvents::GAME_START, GameEvents::JUMP_JUDGE});
    world.touchDown(Vec2(160, 120));
    world.touchMove(Vec2(200, 140));
    world.step(3);
    // The finger has been down, moved and held for three frames, yet the prompt is still there: it
    // is the release that asks for the start.
    ASSERT_NE(scene->getChildByTag(GameScene::TAG_TAP_TO_START), nullptr);
    world.touchUp(Vec2(200, 140));
    // The tap-to-start screen goes at once and help picture 1 replaces its picture.
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_TAP_TO_START), nullptr);
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_DIMMER), nullptr);
    auto* help = dynamic_cast<engine::Sprite*>(scene->getChildByTag(GameScene::TAG_HELP));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getSpriteFrame(), frameNamed("main_help_1.png"));
    EXPECT_EQ(childrenWithTag(GameScene::TAG_HELP), 1);

    // A touch inside the 0.1 s is claimed but goes nowhere, even once the run has started.
    world.step(2);
    // Finger 1 comes and goes within the delay, while finger 2 stays down across the start. The
    // two cover a touch that ends before the run and one that ends during it.
    world.touchDown(Vec2(100, 100), 1);
    world.touchUp(Vec2(100, 100), 1);
    world.touchDown(Vec2(100, 100), 2);
    world.step(2);
    EXPECT_FALSE(scene->getIsGameStart());
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
    EXPECT_TRUE(events.seen.empty());
    // The delay's first frame counts as time zero; 0.1 s is six frames more.
    int frames = 4;
    // Counting starts at 4 because two pairs of steps have already passed since the release. The
    // start is due on frame 7: one frame at time zero and six more for 0.1 s.
    for (; frames < 20 && !scene->getIsGameStart(); ++frames) world.step();
    EXPECT_EQ(frames, 7);
    EXPECT_TRUE(scene->getIsGameStart());
    EXPECT_TRUE(scene->getPauseMenu()->isEnabled());
    // Comparing the whole list shows that the start was sent once and that the touch of finger 2,
    // still down, was not delivered late.
    EXPECT_EQ(events.seen, std::vector<std::string>{GameEvents::GAME_START});

    // Its release after the start is reported; its beginning never was, so no jump came of it.
    world.touchUp(Vec2(100, 100), 2);
    EXPECT_EQ(events.count(GameEvents::TOUCH_ENDED), 1);
    EXPECT_EQ(events.count(GameEvents::TOUCH_BEGAN), 0);
    EXPECT_EQ(events.count(GameEvents::JUMP_JUDGE), 0);
    GamePlayer* player = scene->getGameLayer()->getGameMapLayer()->getPlayer();
    EXPECT_NE(player->getStatus(), GamePlayer::Jump);

    // From now on a tap is a jump request.
    world.step(10);
    world.tap(Vec2(160, 120));
    EXPECT_EQ(events.count(GameEvents::TOUCH_BEGAN), 1);
    // One release belongs to finger 2, held across the start, and the other to this tap.
    EXPECT_EQ(events.count(GameEvents::TOUCH_ENDED), 2);
    EXPECT_EQ(events.count(GameEvents::GAME_START), 1);
}

// A score counts hundredths of a percent and the display drops the remainder: 199 shows as 1% and
// 9999 as 99%, so 100% appears only at 10000. A lower value, such as 300 after 500, leaves both
// score and label alone.
TEST_F(GameSceneTest, ScoreDisplayShowsWholePercentsAndNeverGoesDown) {
    struct Case {
        std::vector<int> events;
        std::vector<std::string> labels;  // after each event
        int64_t score;
        float meter;
    };
    const Case cases[] = {
        {{500, 300, 800}, {"5%", "5%", "8%"}, 800, 8.0f},
        {{9999}, {"99%"}, 9999, 99.0f},
        {{10000}, {"100%"}, 10000, 100.0f},
        {{199, 0, -50}, {"1%", "1%", "1%"}, 199, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first event " << c.events.front());
        // Score events can only raise the score, so without this reset the case that begins with
        // 199 would stay at the 10000 of the case before it. showScore() then brings label and
        // meter back in line.
        scene->setScore(0);
        scene->showScore();
        for (size_t i = 0; i < c.events.size(); ++i) {
            GameEvents::dispatchInt(GameEvents::SCORE, c.events[i]);
            EXPECT_EQ(label(), c.labels[i]) << "after " << c.events[i];
        }
        EXPECT_EQ(scene->getScore(), c.score);
        EXPECT_EQ(scene->getScoreMeter()->getPercentage(), c.meter);
    }
    // Without a value the event is ignored.
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(GameEvents::SCORE, nullptr);
    // 199 is left over from the last case. Adding 150 makes 349, shown as 3%, and the update to
    // 100 that follows is lower and so changes nothing.
    EXPECT_EQ(scene->getScore(), 199);
    scene->addScore(150);
    EXPECT_EQ(label(), "3%");
    scene->updateScore(100);
    EXPECT_EQ(scene->getScore(), 349);
}

TEST_F(GameSceneTest, EndOfARunSavesThenWaitsReportsAndLeavesForTheResult) {
    struct Case {
        bool cleared;
        float delay;
    };
    // Both outcomes are played through, since they differ in delay and in whether the distance
    // label appears.
    for (const Case& c : {Case{false, 2.5f}, Case{true, 2.0f}}) {
        SCOPED_TRACE(c.cleared ? "cleared" : "lost");
        // This world and scene hide the fixture's members of the same name, so each round plays in
        // a newly opened scene.
        PlayWorld world;
        GameScene* scene = world.runGameScene();
        ASSERT_NE(scene, nullptr);
        world.tap(Vec2(160, 120));
        // Seven frames bring the run to its start and the eighth is to spare.
        world.step(8);
        scene->setScore(4321);
        GameEvents::dispatchBool(GameEvents::GAME_END, c.cleared);
        // Sends the opposite result on purpose: had it been taken, the win flag checked on the
        // result screen would be wrong.
        GameEvents::dispatchBool(GameEvents::GAME_END, !c.cleared);  // a second end is ignored
        EXPECT_TRUE(scene->getIsGameOver());
        EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
        EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());

        auto* distance = dynamic_cast<engine::Label*>(scene->getChildByTag(GameScene::TAG_GAME_OVER_LABEL));
        if (c.cleared) {
            EXPECT_EQ(distance, nullptr);
        } else {
            ASSERT_NE(distance, nullptr);
            // The score is divided by 100 and cut to a whole number, so 4321 gives 43, the same
            // figure that is later reported to the host.
            EXPECT_EQ(distance->getString(), "43 s");
            EXPECT_TRUE(distance->isBMFont());
            EXPECT_EQ(distance->getLocalZOrder(), 9);
            EXPECT_EQ(distance->getPosition(), Vec2(160, 240 + 50));
            // The label exists from the moment the run ends but starts small and fully
            // transparent; the check after the wait finds it grown and visible.
            EXPECT_FLOAT_EQ(distance->getScale(), 0.2f);
            EXPECT_EQ(distance->getOpacity(), 0);
        }

        // Saved at once: a finished run survives the app being killed during the delay.
        EXPECT_EQ(GameScene::getBestPoint(GAME_MODE_NORMAL, playtest::DEADLY_STAGE, 1), 4321);
        // The score is final: a late "score" changes neither it nor what is shown.
        GameEvents::dispatchInt(GameEvents::SCORE, 5000);
        EXPECT_EQ(scene->getScore(), 4321);
        if (distance) {
            EXPECT_EQ(distance->getString(), "43 s");
        }

        // Stops two frames short of the delay to show that nothing is reported early. The four
        // steps further down then cross it, with room for the frame that counts as time zero.
        world.stepSeconds(c.delay - 2 * FRAME);
        ASSERT_TRUE(world.hostCalls("rankingReportScore").empty());
        if (distance) {
            // Popped in after 1.5 s: faded in, and settled back at full size.
            EXPECT_EQ(distance->getOpacity(), 255);
            EXPECT_FLOAT_EQ(distance->getScale(), 1.0f);
        }
        world.step(4);
        const auto reports = world.hostCalls("rankingReportScore");
        // One report, although the end was dispatched twice.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(std::get<int64_t>(reports[0].args.at(0)), 43);
        EXPECT_EQ(std::get<int32_t>(reports[0].args.at(1)), playtest::DEADLY_STAGE);
        EXPECT_EQ(GameScene::getBestPoint(GAME_MODE_NORMAL, playtest::DEADLY_STAGE, 1), 4321);
        EXPECT_FALSE(scene->getInputLayer()->isTouchEnabled());

        // While the scenes change, the running scene is the transition itself, so the result layer
        // has to be looked up inside the incoming scene.
        auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
        ASSERT_NE(fade, nullptr);
        EXPECT_FLOAT_EQ(fade->getDuration(), 0.3f);
        auto* result = dynamic_cast<ClearLayer*>(fade->getInScene()->getChildByTag(1));
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getScorePoint(), 4321);
        EXPECT_EQ(result->getIsWin(), c.cleared);
        EXPECT_EQ(result->getStageNumber(), playtest::DEADLY_STAGE);
        EXPECT_EQ(result->getGameMode(), GAME_MODE_NORMAL);

        // Longer than the 0.3 s fade, so the play scene is gone afterwards and the local scene
        // pointer must not be used any more.
        world.stepSeconds(0.5f);
        EXPECT_EQ(GameScene::sharedGameScene(), nullptr);
    }
}

TEST_F(GameSceneTest, HelpPicturesHangBelowTheTopAndANewOneReplacesTheOldAtOnce) {
    startRun();
    // Looks the sprite up anew on each call, because every new picture replaces the sprite and a
    // stored pointer would go stale.
    auto helpShown = [this]() { return dynamic_cast<engine::Sprite*>(scene->getChildByTag(GameScene::TAG_HELP)); };
    ASSERT_NE(helpShown(), nullptr);
    EXPECT_EQ(helpShown()->getSpriteFrame(), frameNamed("main_help_1.png"));
    // 150 below the top at the scale the course is drawn at (the stage's times its view's).
    const GameMapLayer* stage = scene->getGameLayer()->getGameMapLayer();
    const float drawnScale = stage->getScale() * stage->getViewTransform().a;
    EXPECT_FLOAT_EQ(drawnScale, 480.0f / 384.0f);
    // With the scale of 1.25 checked above, the picture's lower edge lies at 480 - 150 * 1.25 =
    // 292.5.
    EXPECT_EQ(helpShown()->getPosition(), Vec2(160, 480 - 150 * stage->getScale() * stage->getViewTransform().a));
    EXPECT_EQ(helpShown()->getAnchorPoint(), Vec2(0.5f, 0.0f));

    // Sent while picture 1 is still on screen, so the count of one proves that the old picture is
    // removed at once and does not fade out beside the new one.
    GameEvents::dispatchInt(GameEvents::HELP_KICK, 2);
    EXPECT_EQ(childrenWithTag(GameScene::TAG_HELP), 1);
    EXPECT_EQ(helpShown()->getSpriteFrame(), frameNamed("main_help_2.png"));
    EXPECT_EQ(helpShown()->getOpacity(), 0);
    world.stepSeconds(0.25f);
    EXPECT_EQ(helpShown()->getOpacity(), 255);
    GameEvents::dispatchInt(GameEvents::HELP_JET, 3);
    EXPECT_EQ(childrenWithTag(GameScene::TAG_HELP), 1);
    EXPECT_EQ(helpShown()->getSpriteFrame(), frameNamed("main_help_3.png"));
    // Fade in 0.2 s, 2 s on screen, fade out 0.5 s, then it is gone.
    world.stepSeconds(2.6f);
    EXPECT_NE(helpShown(), nullptr);
    world.stepSeconds(0.2f);
    EXPECT_EQ(helpShown(), nullptr);

    // A picture that has no frame removes the shown one and shows nothing.
    scene->showPlayHelp(1);
    scene->showPlayHelp(9);
    EXPECT_EQ(helpShown(), nullptr);
}

TEST_F(GameSceneTest, ThePauseButtonPausesOnceAndDoesNotReachThePlayArea) {
    startRun();
    EventCounter events({GameEvents::TOUCH_BEGAN, GameEvents::TOUCH_ENDED});
    // Opening the scene has already reported a screen to the host; clearing the record leaves only
    // what the pause itself causes.
    world.host.calls.clear();
    world.sounds.clear();
    world.tapNode(pauseButton());

    // The button takes the whole touch, so pausing does not also make the player jump.
    EXPECT_TRUE(events.seen.empty());
    ASSERT_NE(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER)->getLocalZOrder(), 303);
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_FALSE(scene->getPauseMenu()->isEnabled());
    EXPECT_FALSE(scene->getInputLayer()->isTouchEnabled());
    EXPECT_EQ(world.sounds, std::vector<std::string>{"SE_Button.mp3"});
    ASSERT_EQ(world.hostCalls("onSceneEnter").size(), 1u);
    EXPECT_EQ(std::get<int32_t>(world.hostCalls("onSceneEnter")[0].args.at(0)), 4);

    // Paused again (the application going to the background): still one overlay.
    scene->pauseGame(false);
    EXPECT_EQ(childrenWithTag(GameScene::TAG_PAUSE_LAYER), 1);
    // Nothing moves while paused, and the play area under the overlay gets no touch.
    GameMapLayer* stage = scene->getGameLayer()->getGameMapLayer();
    // The course's x position stands for the progress of the run: it must stay the same through 30
    // frames and a tap.
    const float x = stage->getPositionX();
    world.step(30);
    world.tap(Vec2(160, 400));
    EXPECT_EQ(stage->getPositionX(), x);
    EXPECT_TRUE(events.seen.empty());
}

TEST_F(GameSceneTest, BeforeTheRunThePauseButtonsPlaceIsPlainPlayArea) {
    ASSERT_NE(pauseButton(), nullptr);
    world.tapNode(pauseButton());
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
    // The disabled menu lets the touch through to the input layer, which takes it as the request
    // to start.
    EXPECT_TRUE(scene->getInputLayer()->getIsStartRequested());
    world.step(7);
    EXPECT_TRUE(scene->getIsGameStart());
}

TEST_F(GameSceneTest, BackToGameResumesWhereTheRunStopped) {
    startRun();
    world.tapNode(pauseButton());
    auto* overlay = dynamic_cast<PauseLayer*>(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
    ASSERT_NE(overlay, nullptr);
    GameMapLayer* stage = scene->getGameLayer()->getGameMapLayer();
    const float x = stage->getPositionX();
    world.sounds.clear();
    // This tap removes the overlay, so the overlay pointer must not be used after it.
    world.tapNode(overlay->getMenu()->getChildByTag(PauseLayer::TAG_BACK_TO_GAME_ITEM));

    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(scene->getPauseMenu()->isEnabled());
    EXPECT_TRUE(scene->getInputLayer()->isTouchEnabled());
    EXPECT_EQ(world.sounds, std::vector<std::string>{"SE_Button.mp3"});
    // No frame has been stepped since the overlay closed, so the course must stand exactly where
    // it stopped. It scrolls towards smaller x, which is why the check after five steps expects
    // less.
    EXPECT_EQ(stage->getPositionX(), x);
    world.step(5);
    EXPECT_LT(stage->getPositionX(), x);
    EventCounter events({GameEvents::TOUCH_BEGAN});
    world.tap(Vec2(160, 400));
    EXPECT_EQ(events.count(GameEvents::TOUCH_BEGAN), 1);
}

TEST_F(GameSceneTest, BackToTitleLeavesWithoutSavingOrReporting) {
    startRun();
    // Gives the run a score worth saving; otherwise the best score of 0 at the end would prove
    // nothing.
    GameEvents::dispatchInt(GameEvents::SCORE, 1234);
    world.tapNode(pauseButton());
    auto* overlay = dynamic_cast<PauseLayer*>(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
    ASSERT_NE(overlay, nullptr);
    world.host.calls.clear();
    world.tapNode(overlay->getMenu()->getChildByTag(PauseLayer::TAG_BACK_TO_TITLE_ITEM));

    EXPECT_TRUE(scene->getIsGameOver());
    EXPECT_FALSE(engine::Director::getInstance()->isPaused());
    // The list is compared in order and in full, so an extra host call fails here as well.
    EXPECT_EQ(world.host.names(), (std::vector<std::string>{"onSceneEnter", "showInterstitialAdEveryTime"}));
    // The change of scene shows in the director only after a further frame.
    world.step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.8f);
    // Here the title layer is itself the incoming scene, unlike the result layer, which is a child
    // of its scene.
    EXPECT_NE(dynamic_cast<TitleLayer*>(fade->getInScene()), nullptr);
    // An end arriving while the scene fades out changes nothing.
    GameEvents::dispatchBool(GameEvents::GAME_END, false);
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_GAME_OVER_LABEL), nullptr);

    // Outlasts the 0.8 s fade, so the title is the running scene itself and no longer wrapped in
    // the transition.
    world.stepSeconds(3.0f);
    EXPECT_NE(dynamic_cast<TitleLayer*>(engine::Director::getInstance()->getRunningScene()), nullptr);
    EXPECT_EQ(GameScene::sharedGameScene(), nullptr);
    EXPECT_TRUE(world.hostCalls("rankingReportScore").empty());
    EXPECT_EQ(GameScene::getBestPoint(GAME_MODE_NORMAL, playtest::DEADLY_STAGE, 1), 0);
}

TEST_F(GameSceneTest, MoreAppsOpensTheMakersPageAndStaysPaused) {
    startRun();
    world.tapNode(pauseButton());
    auto* overlay = dynamic_cast<PauseLayer*>(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
    ASSERT_NE(overlay, nullptr);
    world.host.calls.clear();
    world.sounds.clear();
    world.tapNode(
        overlay->getChildByTag(PauseLayer::TAG_MORE_APPS_MENU)->getChildByTag(PauseLayer::TAG_MORE_APPS_ITEM));

    EXPECT_EQ(world.sounds, std::vector<std::string>{"SE_Button.mp3"});
    EXPECT_EQ(world.host.names(), (std::vector<std::string>{"launchWebView", "reportFlurryWithEvent"}));
    EXPECT_EQ(std::get<std::string>(world.host.calls[0].args.at(0)), "tamsel_appinfo");
    EXPECT_EQ(std::get<std::string>(world.host.calls[1].args.at(0)), "P_TAMSEL_APPS");
    EXPECT_TRUE(engine::Director::getInstance()->isPaused());
    // The overlay must still hang in the scene, as opening the page is not a way out of the pause.
    EXPECT_EQ(overlay->getParent(), scene);
}

TEST(GameSceneFrozenStage, TouchesReachThePlayLayerButNoEventIsSentWhileThePickUpPlays) {
    PlayWorld world;
    GameScene* scene = world.runGameScene(playtest::KICK_STAGE);
    ASSERT_NE(scene, nullptr);
    GameMapLayer* stage = scene->getGameLayer()->getGameMapLayer();
    world.tap(Vec2(160, 120));
    EventCounter events({GameEvents::TOUCH_BEGAN, GameEvents::HELP_KICK});
    // Runs until the stage stops scrolling for the pick-up; the limit of 120 frames turns a
    // pick-up that never comes into a failed assertion.
    for (int i = 0; i < 120 && !stage->getFlagWaitScroll(); ++i) world.step();
    ASSERT_TRUE(stage->getFlagWaitScroll());
    EXPECT_EQ(events.count(GameEvents::HELP_KICK), 1);
    auto* help = dynamic_cast<engine::Sprite*>(scene->getChildByTag(GameScene::TAG_HELP));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->getSpriteFrame(), frameNamed("main_help_2.png"));

    InputLayer* input = scene->getInputLayer();
    world.touchDown(Vec2(300, 100));
    // Shows that the touch got as far as the input layer, so the missing event below means it was
    // held back there and not that the tap missed.
    EXPECT_EQ(input->getTouchStatus(), InputLayer::Right);  // the touch arrived
    world.touchUp(Vec2(300, 100));
    EXPECT_EQ(events.count(GameEvents::TOUCH_BEGAN), 0);

    // The stage has to unfreeze by itself. The tap after it then proves that touches send events
    // again.
    for (int i = 0; i < 120 && stage->getFlagWaitScroll(); ++i) world.step();
    ASSERT_FALSE(stage->getFlagWaitScroll());
    world.tap(Vec2(300, 100));
    EXPECT_EQ(events.count(GameEvents::TOUCH_BEGAN), 1);
}

// The jet's thrust stays on only while its touch is held: a touch the system cancels (the app
// going to the background), or one the input layer stops hearing (pausing with a second
// finger), switches it off, so the player does not climb on unattended.
TEST(GameSceneJet, ThrustStopsWhenItsTouchCanNoLongerEnd) {
    for (const bool byPauseButton : {false, true}) {
        SCOPED_TRACE(byPauseButton ? "pause button" : "background");
        PlayWorld world;
        GameScene* scene = world.runGameScene(playtest::JET_STAGE);
        ASSERT_NE(scene, nullptr);
        GameMapLayer* stage = scene->getGameLayer()->getGameMapLayer();
        GamePlayer* player = stage->getPlayer();
        world.tap(Vec2(160, 120));
        // Waits for the jet and also for its initial wait time to run out, because the touch that
        // follows is expected to switch the thrust on immediately.
        for (int i = 0; i < 300 && !(player->getStatus() == GamePlayer::Jet && player->getJetInitWaitTime() <= 0); ++i)
            world.step();
        ASSERT_EQ(player->getStatus(), GamePlayer::Jet);
        world.touchDown(Vec2(200, 100));
        ASSERT_TRUE(player->isJetTouch());

        if (byPauseButton) {
            // The first finger stays down meanwhile, so this needs its own touch number.
            world.tap(playtest::worldCentre(scene->getPauseMenu()->getChildren().front()), 1);  // a second finger
        } else {
            // Cancels the touches first and pauses afterwards, standing in for the app going to
            // the background.
            engine::Director::getInstance()->getTouchInput()->cancelAll();
            scene->pauseGame(false);
        }
        ASSERT_NE(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
        EXPECT_FALSE(player->isJetTouch());

        auto* overlay = dynamic_cast<PauseLayer*>(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
        // Uses a third touch number, since in the pause button case the first finger has still not
        // been lifted.
        world.tap(playtest::worldCentre(overlay->getMenu()->getChildByTag(PauseLayer::TAG_BACK_TO_GAME_ITEM)), 2);
        ASSERT_EQ(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
        world.touchUp(Vec2(200, 100));  // reaches nobody now
        // Taken after the game has resumed, so the drop measured below comes only from the 30
        // frames that follow, half a second of play.
        const float speed = player->getJetSpeedY();
        world.step(30);
        EXPECT_FALSE(player->isJetTouch());
        EXPECT_LT(player->getJetSpeedY(), speed - 200.0f);  // slowing towards a glide, not climbing on
    }
}

// Plays a practice run of the jet seam stage into the second section with the thrust switched
// on a few frames before it and held, until the run, flown out of the view, is back at the
// section's start and waits there. The thrust's touch is still down at id 0 on return.
PracticeRun* waitAtTheSecondSection(PlayWorld& world, GameScene*& scene, int& jetSounds) {
    scene = world.runGameScene(playtest::JET_SEAM_STAGE, GAME_MODE_PRACTICE);
    if (!scene || !scene->getPracticeRun()) return nullptr;
    PracticeRun* practice = scene->getPracticeRun();
    auto player = [scene]() { return scene->getGameLayer()->getGameMapLayer()->getPlayer(); };
    world.tap(Vec2(160, 120));
    for (int i = 0; i < 300 && !(player()->getStatus() == GamePlayer::Jet && player()->getJetInitWaitTime() <= 0); ++i)
        world.step();
    EXPECT_EQ(player()->getStatus(), GamePlayer::Jet);
    // Sections join the stage as they come into view and scroll under the runner.
    GameMapLayer* stage = scene->getGameLayer()->getGameMapLayer();
    auto ahead = [&]() {
        const engine::Node* second = stage->getTiledMapAt(2);
        if (!second || second->getParent() != stage) return 1e9f;
        return second->getPositionX() - player()->getPositionX();
    };
    for (int i = 0; i < 900 && ahead() > 12.0f; ++i) world.step();
    EXPECT_GT(ahead(), 0.0f);
    EXPECT_LT(ahead(), 12.0f);
    world.touchDown(Vec2(200, 100));
    for (int i = 0; i < 120 && practice->getLog().lastCheckpoint().section < 2; ++i) world.step();
    EXPECT_EQ(practice->getLog().lastCheckpoint().section, 2);
    jetSounds = world.soundCount("SE_Jet.mp3");
    for (int i = 0; i < 1200 && !practice->isWaitingForTap(); ++i) world.step();
    return practice->isWaitingForTap() ? practice : nullptr;
}

// A practice run restored at a checkpoint it reached with the jet's thrust held goes on as a
// run arriving there would: the jet sound, silent while the run was rebuilt, sounds again as it
// resumes, and the press that resumes the run holds the thrust until it is lifted.
TEST(GameScenePractice, ACheckpointReachedUnderThrustComesBackSoundingAndHeld) {
    PlayWorld world;
    GameScene* scene = nullptr;
    int jetSounds = 0;
    PracticeRun* practice = waitAtTheSecondSection(world, scene, jetSounds);
    ASSERT_NE(practice, nullptr);
    auto player = [scene]() { return scene->getGameLayer()->getGameMapLayer()->getPlayer(); };
    world.touchUp(Vec2(200, 100));
    EXPECT_EQ(world.soundCount("SE_Jet.mp3"), jetSounds);
    EXPECT_EQ(player()->getStatus(), GamePlayer::Jet);
    EXPECT_TRUE(player()->isJetTouch());

    world.touchDown(Vec2(160, 300));
    EXPECT_FALSE(practice->isWaitingForTap());
    ASSERT_EQ(world.soundCount("SE_Jet.mp3"), jetSounds + 1);
    SoundManager* sound = SoundManager::getInstance();
    const auto id = static_cast<unsigned>(sound->getEffectId("SE_Jet.mp3"));
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    EXPECT_TRUE(audio->isEffectPlaying(id));
    world.step(10);
    EXPECT_TRUE(player()->isJetTouch());
    world.touchUp(Vec2(160, 300));
    EXPECT_FALSE(player()->isJetTouch());
    EXPECT_FALSE(audio->isEffectPlaying(id)) << "lifting the thrust stops the restored sound";
}

// A practice run waiting at its checkpoint pauses and is left as a running one is: the pause
// button opens the pause menu, BACK TO GAME leaves it frozen and waiting, TITLE leaves it with
// its record kept.
TEST(GameScenePractice, ARunWaitingAtACheckpointPausesAndLeavesLikeARun) {
    // With the one-switch jet too: its thrust, on at the checkpoint, stays silent over the pause.
    for (const bool oneSwitch : {false, true}) {
        SCOPED_TRACE(oneSwitch ? "one-switch jet" : "held jet");
        PlayWorld world;
        PlayOptions::setOneSwitchJet(oneSwitch);
        GameScene* scene = nullptr;
        int jetSounds = 0;
        PracticeRun* practice = waitAtTheSecondSection(world, scene, jetSounds);
        ASSERT_NE(practice, nullptr);
        world.touchUp(Vec2(200, 100));
        const Vec2 at = scene->getGameLayer()->getGameMapLayer()->getPlayer()->getPosition();
        auto pauseItem = [scene]() { return scene->getPauseMenu()->getChildren().front(); };
        auto overlay = [scene]() {
            return dynamic_cast<PauseLayer*>(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
        };

        world.tap(playtest::worldCentre(pauseItem()));
        ASSERT_NE(overlay(), nullptr);
        EXPECT_TRUE(practice->isWaitingForTap());
        world.tap(playtest::worldCentre(overlay()->getMenu()->getChildByTag(PauseLayer::TAG_BACK_TO_GAME_ITEM)));
        EXPECT_EQ(overlay(), nullptr);
        world.step(30);
        EXPECT_TRUE(practice->isWaitingForTap());
        EXPECT_EQ(scene->getGameLayer()->getGameMapLayer()->getPlayer()->getPosition(), at) << "moved while waiting";
        EXPECT_EQ(world.soundCount("SE_Jet.mp3"), jetSounds) << "sounded while waiting";

        world.tap(playtest::worldCentre(pauseItem()));
        ASSERT_NE(overlay(), nullptr);
        world.tap(playtest::worldCentre(overlay()->getMenu()->getChildByTag(PauseLayer::TAG_BACK_TO_TITLE_ITEM)));
        world.stepSeconds(3.0f);
        EXPECT_NE(dynamic_cast<TitleLayer*>(engine::Director::getInstance()->getRunningScene()), nullptr);
        EXPECT_EQ(GameScene::sharedGameScene(), nullptr);
        PracticeLog kept;
        ASSERT_TRUE(PracticeRecord::load(playtest::JET_SEAM_STAGE, kept));
        EXPECT_EQ(kept.lastCheckpoint().section, 2);
        EXPECT_TRUE(world.hostCalls("rankingReportScore").empty());
    }
}

}  // namespace
