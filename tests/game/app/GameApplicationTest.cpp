// Start-up and lifecycle: the screen set-up for each frame shape, the one application object, and
// what background and foreground do on every screen and during a run.
#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/Menu.h>
#include <engine/SpriteFrameCache.h>
#include <engine/View.h>
#include <gtest/gtest.h>

#include <functional>

#include "AppWorld.h"
#include "TestSupport.h"
#include "host/platform_bridge.h"
#include "play/GameScene.h"
#include "play/PauseLayer.h"
#include "screens/ClearLayer.h"
#include "screens/HelpLayer.h"
#include "screens/SelectStageLayer.h"
#include "screens/TitleLayer.h"

using apptest::AppWorld;
using engine::Director;
using engine::Size;
using engine::Vec2;

namespace {

bool musicPlaying() { return engine::AudioEngine::getInstance()->isBackgroundMusicPlaying(); }

// Counts direct children only. A count shows a duplicate overlay, which a lookup by tag could
// hide, since that yields a single node.
int childrenWithTag(const engine::Node* node, int tag) {
    int count = 0;
    for (const engine::Node* child : node->getChildren()) count += child->getTag() == tag ? 1 : 0;
    return count;
}

}  // namespace

TEST(GameApplicationTest, LaunchSetsUpTheScreenForTheFrame) {
    // The frame is the screen in pixels; win is the window size the game should lay itself out in.
    struct Case {
        Size frame;
        Size win;
    };
    // The width is fixed by the orientation and the height follows from the scale. For 640 x 1136
    // the scale is 640 / 320 = 2, so the height is 1136 / 2 = 568. For 2340 x 1080 it is 2340 /
    // 480 = 4.875, and 1080 / 4.875 = 221.5 becomes 222.
    const Case cases[] = {
        {{640, 1136}, {320, 568}},
        {{1080, 2340}, {320, 694}},  // 2340 / 3.375 = 693.3, rounded up
        {{2340, 1080}, {480, 222}},
        {{1000, 1000}, {480, 480}},  // a square frame takes the landscape width (480, not 320)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        // Scoped to one pass of the loop, so each frame shape gets its own launch and the previous
        // world is gone before the next begins.
        AppWorld world(c.frame);
        ASSERT_TRUE(world.launched());
        Director* director = Director::getInstance();
        EXPECT_EQ(director->getWinSize(), c.win);
        // The same value for all four shapes, although their frame-to-window scales run from 2 to
        // 4.875: the content scale does not follow the frame.
        EXPECT_FLOAT_EQ(director->getContentScaleFactor(), 2.0f);
        EXPECT_NEAR(director->getAnimationInterval(), 1.0 / 60.0, 1e-6);
        EXPECT_FALSE(director->isDisplayStats());
        EXPECT_EQ(director->getOpenGLView()->getName(), "Game");
        // Comparing whole vectors pins the order of the folders as well as their names.
        EXPECT_EQ(engine::FileUtils::getInstance()->getSearchPaths(),
                  (std::vector<std::string>{"particle", "images", "data", "fonts", "sounds", "images/stage"}));
        for (const char* sheet : {"main_gameimage_1.plist", "main_gameimage_2.plist", "help_gameimage.plist"})
            EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded(sheet)) << sheet;

        // The window size reaches the host first, then the title announces itself.
        ASSERT_GE(world.host.calls.size(), 2u);
        const HostCall& size = world.host.calls[0];
        EXPECT_STREQ(size.nativeName, "setWindowSize");
        // The host is told the window size, not the frame's pixels: 320 and 568 for the 640 x 1136
        // frame.
        EXPECT_EQ(size.args, (std::vector<HostArg>{c.win.width, c.win.height}));
        EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_TITLE});
        EXPECT_NE(world.screen<TitleLayer>(), nullptr);
    }
}

TEST(GameApplicationTest, TheStartStageOpensThePlaySceneInsteadOfTheTitle) {
    // Has to be set before the world is built, because the play scene is expected as soon as the
    // constructor returns, without a step.
    GameApplication::setStartStage(2);
    AppWorld world;
    GameScene* scene = world.screen<GameScene>();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getStageNumber(), 2);
    EXPECT_EQ(scene->getGameMode(), GAME_MODE_NORMAL);
    // The full list is compared, so a title report made on the way to the play scene would fail
    // here.
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_PLAY});
}

TEST(GameApplicationTest, ASecondInitialisationReplacesTheFirstApplication) {
    initGameLibrary();
    GameApplication* first = getGameApplication();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(engine::Application::getInstance(), first);
    // No shutdown comes between the two calls. From here on the first pointer is compared but not
    // dereferenced, as its object has been replaced.
    initGameLibrary();
    GameApplication* second = getGameApplication();
    // The second object is made while the first still exists, so they cannot share an address.
    EXPECT_NE(second, first);
    EXPECT_EQ(engine::Application::getInstance(), second);
    // One shutdown is enough after two initialisations: both accessors must then return null.
    shutdownGameLibrary();
    EXPECT_EQ(getGameApplication(), nullptr);
    EXPECT_EQ(engine::Application::getInstance(), nullptr);
}

// Outside a run in progress the background freezes the engine and the sound, and the foreground
// thaws both, with no overlay and no screen report.
TEST(GameApplicationTest, BackgroundOutsideARunFreezesAndThawsEverything) {
    // The label goes into the failure trace; the function takes a freshly launched world to the
    // state under test. The title needs no work, as launching already shows it.
    struct Case {
        const char* screen;
        std::function<void(AppWorld&)> reach;
    };
    const Case cases[] = {
        {"title", [](AppWorld&) {}},
        {"stage select", [](AppWorld& w) { w.show(SelectStageLayer::scene()); }},
        {"result", [](AppWorld& w) { w.show(ClearLayer::sceneWithResult(GAME_MODE_NORMAL, 4599, 1, false)); }},
        {"help",
         [](AppWorld& w) {
             TitleLayer* title = w.screen<TitleLayer>();
             title->helpTouched(nullptr);
             w.step();
         }},
        {"play scene before the first tap",
         [](AppWorld& w) { w.show(GameScene::sceneWithGameMode(GAME_MODE_NORMAL, 1)); }},
        {"play scene after the run ended",
         [](AppWorld& w) {
             w.show(GameScene::sceneWithGameMode(GAME_MODE_NORMAL, 1));
             GameScene* scene = w.screen<GameScene>();
             // Sets the started flag directly instead of tapping, then ends the run, which leaves
             // a play scene whose run is no longer in progress.
             scene->setIsGameStart(true);
             scene->gameEnd(false);
             w.step();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        AppWorld world;
        c.reach(world);
        // Every one of these screens has music of its own playing or, in the play scene, the run's.
        engine::AudioEngine::getInstance()->playBackgroundMusic("BGM_Title.mp3", true);
        // Without music playing at this point, the check for silence in the background would pass
        // for no reason.
        ASSERT_TRUE(musicPlaying());
        engine::Scene* shown = world.runningScene();
        // Launching and changing screens may already have made host calls, so the test compares
        // counts and not an empty list.
        const size_t callsBefore = world.host.calls.size();

        world.platform().enterBackground();
        EXPECT_TRUE(Director::getInstance()->isPaused());
        // Paused and animating are separate states. Here both change together; during a run they
        // part on return to the foreground.
        EXPECT_FALSE(Director::getInstance()->isAnimating());
        EXPECT_FALSE(musicPlaying());

        world.platform().enterForeground();
        EXPECT_FALSE(Director::getInstance()->isPaused());
        EXPECT_TRUE(Director::getInstance()->isAnimating());
        EXPECT_TRUE(musicPlaying());
        EXPECT_EQ(world.host.calls.size(), callsBefore);
        EXPECT_EQ(world.runningScene(), shown);
        // The cast gives null on the other screens, so this check applies to the two play scene
        // cases.
        if (auto* play = dynamic_cast<GameScene*>(shown)) {
            EXPECT_EQ(play->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
        }
    }
}

TEST(GameApplicationTest, BackgroundDuringARunPausesItUntilThePlayerResumes) {
    GameApplication::setStartStage(1);
    AppWorld world({640, 1136}, testsupport::fixturePath("app/clear"));
    GameScene* scene = world.screen<GameScene>();
    ASSERT_NE(scene, nullptr);
    world.step();
    world.tap(Vec2(160, 300));
    // The run does not have to start on the frame of the tap. The limit of 30 steps makes a run
    // that never starts fail the next assertion instead of looping for ever.
    for (int i = 0; i < 30 && !scene->getIsGameStart(); ++i) world.step();
    ASSERT_TRUE(scene->getIsGameStart());
    world.step(10);
    // Drops the reports made so far, so that the overlay's report is the only one expected below.
    world.clearCalls();

    world.platform().enterBackground();
    // Checked without a step in between: the overlay has to be added while the background call is
    // being handled.
    EXPECT_EQ(childrenWithTag(scene, GameScene::TAG_PAUSE_LAYER), 1);
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_OVERLAY});

    world.platform().enterForeground();
    EXPECT_TRUE(Director::getInstance()->isPaused());
    // Frames run again while the game stays paused, and the music stays silent until the player
    // resumes.
    EXPECT_TRUE(Director::getInstance()->isAnimating());
    EXPECT_FALSE(musicPlaying());
    // Baseline for two checks: 30 steps under the overlay must leave it unchanged, and the same 30
    // steps after resuming must raise it, which shows that the score does move in that time.
    const int64_t score = scene->getScore();
    world.step(30);
    EXPECT_EQ(scene->getScore(), score) << "the run must stay frozen under the overlay";

    // A second trip to the background adds no second overlay.
    world.platform().enterBackground();
    world.platform().enterForeground();
    EXPECT_EQ(childrenWithTag(scene, GameScene::TAG_PAUSE_LAYER), 1);

    // A missing child and one of another type both end as null, so the assertion below covers
    // either.
    auto* overlay = dynamic_cast<PauseLayer*>(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
    ASSERT_NE(overlay, nullptr);
    engine::Menu* menu = overlay->getMenu();
    ASSERT_NE(menu, nullptr);
    world.tapNode(menu->getChildByTag(PauseLayer::TAG_BACK_TO_GAME_ITEM));
    EXPECT_FALSE(Director::getInstance()->isPaused());
    world.step(30);
    EXPECT_GT(scene->getScore(), score);
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
}
