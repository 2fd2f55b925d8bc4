// The title screen and the help page over it: layout anchors, the new mark, the sound switch, the
// best label, the buttons' reports, the back key, and the help page's modality and closing.
#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <ctime>

#include "AppWorld.h"
#include "host/platform_bridge.h"
#include "screens/ClearLayer.h"
#include "screens/HelpLayer.h"
#include "screens/SelectStageLayer.h"
#include "screens/TitleLayer.h"
#include "services/PrivateUserDefault.h"
#include "services/SoundManager.h"
#include "ui/CommonFunction.h"

using apptest::AppWorld;
using engine::Vec2;

namespace {

// Checks the title screen and the help page that opens over it, through the nodes they build and
// the calls they send to the host. The fixture takes the title that the launch puts on screen and
// clears the launch's calls, so a test starts with an empty record. Tests that depend on stored
// values write or delete them first and then show a fresh title, because the screen reads them
// while it is being built. Buttons are found in two steps, menu tag and then item tag, and tapped
// through the world, so whatever covers a button also gets in the way of the tap.
engine::Node* item(TitleLayer* title, int menuTag, int itemTag) {
    engine::Node* menu = title->getChildByTag(menuTag);
    return menu ? menu->getChildByTag(itemTag) : nullptr;
}

// A fresh title on screen, as each visit builds one.
TitleLayer* showTitle(AppWorld& world) {
    world.show(TitleLayer::scene());
    return world.screen<TitleLayer>();
}

// Builds the box from two opposite corners in world space, since a button's own bounding box is
// relative to its menu. Scaling is included, but a rotated node would give a wrong box, because
// two corners no longer describe it.
engine::Rect worldBox(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    const Vec2 a = node->convertToWorldSpace(Vec2(0, 0));
    const Vec2 b = node->convertToWorldSpace(Vec2(size.width, size.height));
    return engine::Rect(a.x, a.y, b.x - a.x, b.y - a.y);
}

}  // namespace

class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.launched());
        title = world.screen<TitleLayer>();
        ASSERT_NE(title, nullptr);
        // The launch has already reported the title screen; without this, that report would head
        // the list in each test.
        world.clearCalls();
    }
    AppWorld world;
    // Owned by the scene, not by the fixture. Once a test shows another title this pointer is
    // stale, so it must be assigned again before further use.
    TitleLayer* title = nullptr;
};

TEST_F(TitleTest, TheIconRowAndTheBestLabelSitAtTheirMargins) {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::Node* sound = item(title, TitleLayer::TAG_ICON_MENU, TitleLayer::TAG_SOUND_ITEM);
    engine::Node* help = item(title, TitleLayer::TAG_ICON_MENU, TitleLayer::TAG_HELP_ITEM);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(help, nullptr);
    // The two icons are as wide as each other, so the row starts 10 points in and its top is
    // 60 points below the top of the win area.
    EXPECT_NEAR(worldBox(sound).getMinX(), 10.0f, 0.5f);
    EXPECT_NEAR(worldBox(sound).getMaxY(), win.height - 60.0f, 0.5f);
    EXPECT_LT(worldBox(sound).getMaxX(), worldBox(help).getMinX());
    engine::Node* best = title->getBestLabel();
    ASSERT_NE(best, nullptr);
    // The label keeps 10 points from the right edge, matching the icon row's distance from the
    // left, and its height follows the icon menu, so moving that menu moves the label as well.
    EXPECT_FLOAT_EQ(best->getPositionX(), win.width - 10.0f);
    EXPECT_FLOAT_EQ(best->getPositionY(), title->getChildByTag(TitleLayer::TAG_ICON_MENU)->getPositionY() + 10.0f);
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(TitleTest, TheNewMarkShowsWhenTheMakersPageIsDue) {
    const int now = static_cast<int>(std::time(nullptr));
    const int released = static_cast<int>(CommonFunction::getEntryReleaseDate());
    struct Case {
        const char* what;
        bool stored;
        int lastView;
        bool markShown;
    };
    // The mark is due after ten days, 10 × 86 400 = 864 000 s. The case at exactly that age is
    // stable because the clock only adds to it before the screen is built. The one at 863 000 s
    // has 1000 s to spare, so a slow test run cannot push it over the limit.
    const Case cases[] = {
        {"never visited (reads as 0)", false, 0, true},           {"visited just now", true, now, false},
        {"visited 863 000 s ago", true, now - 863000, false},     {"visited ten days ago", true, now - 864000, true},
        {"visited before the release", true, released - 1, true},
    };
    // Deleting goes straight to the underlying store, so it needs the name under which the value
    // is kept there, which getKeyName supplies.
    const std::string key = PrivateUserDefault::getKeyName("LastViewDateMoreApps");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Storing and deleting are kept apart so that the first case really has no value and does
        // not merely hold a stored 0. The store lives on between cases, so each must set its own
        // state.
        if (c.stored) {
            PrivateUserDefault::setLastViewDateMoreApps(c.lastView);
        } else {
            engine::UserDefault::getInstance()->deleteValueForKey(key);
        }
        TitleLayer* shown = showTitle(world);
        ASSERT_NE(shown, nullptr);
        engine::Node* mark = shown->getChildByTag(TitleLayer::TAG_NEW_MARK);
        EXPECT_EQ(mark != nullptr, c.markShown);
        // The position checks need a mark, and its absence has just been compared with what the
        // case expects.
        if (!mark) continue;
        // Over the top-right corner of the maker's button.
        engine::Node* button = item(shown, TitleLayer::TAG_MORE_APPS_MENU, TitleLayer::TAG_MORE_APPS_ITEM);
        const engine::Rect box = worldBox(button);
        EXPECT_FLOAT_EQ(mark->getPositionY(), box.getMaxY());
        // Across the button the mark may lie anywhere in the right half; only its height is fixed
        // exactly, at the top edge.
        EXPECT_LT(mark->getPositionX(), box.getMaxX());
        EXPECT_GT(mark->getPositionX(), box.getMidX());
    }
}

TEST_F(TitleTest, OpeningTheMakersPageRemovesTheMarkAndKeepsItAway) {
    // With no stored visit the mark is due, so there is something for the tap to remove.
    engine::UserDefault::getInstance()->deleteValueForKey(PrivateUserDefault::getKeyName("LastViewDateMoreApps"));
    title = showTitle(world);
    ASSERT_NE(title->getChildByTag(TitleLayer::TAG_NEW_MARK), nullptr);
    // Read before the tap, so the stored time can be equal or later but not earlier. Comparing for
    // equality would fail now and then when the second changes in between.
    const int before = static_cast<int>(std::time(nullptr));
    world.tapNode(item(title, TitleLayer::TAG_MORE_APPS_MENU, TitleLayer::TAG_MORE_APPS_ITEM));
    EXPECT_EQ(title->getChildByTag(TitleLayer::TAG_NEW_MARK), nullptr);
    EXPECT_GE(PrivateUserDefault::getLastViewDateMoreApps(), before);
    ASSERT_EQ(world.calls("launchWebView").size(), 1u);
    EXPECT_EQ(apptest::textArg(world.calls("launchWebView")[0]), "tamsel_appinfo");
    EXPECT_EQ(world.analytics(), std::vector<std::string>{"T_TAMSEL_APPS"});
    EXPECT_EQ(world.sounds, std::vector<std::string>{"SE_Button.mp3"});
    // A newly built title has no mark either, so the visit was stored and the tap did more than
    // remove a node from the old screen.
    EXPECT_EQ(showTitle(world)->getChildByTag(TitleLayer::TAG_NEW_MARK), nullptr);
}

TEST_F(TitleTest, TheSoundSwitchTurnsEffectsAndMusicTogether) {
    // Effects on, music off: the switch shows the off picture.
    engine::UserDefault::getInstance()->setBoolForKey(SoundManager::MUSIC_STATE_KEY, true);
    SoundManager::getInstance()->init();
    engine::AudioEngine::getInstance()->stopBackgroundMusic();  // the launch title's music
    title = showTitle(world);
    auto* toggle =
        dynamic_cast<engine::MenuItemToggle*>(item(title, TitleLayer::TAG_ICON_MENU, TitleLayer::TAG_SOUND_ITEM));
    ASSERT_NE(toggle, nullptr);
    // Index 0 is the on picture and index 1 the off picture. One silent channel is enough for the
    // switch to start at off.
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());

    // From the mixed state the tap turns both channels on. Flipping each flag by itself would turn
    // the music on and the effects off, so the switch has to set both to the same new state.
    world.tapNode(toggle);
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_FALSE(SoundManager::getInstance()->isSoundOff());
    EXPECT_FALSE(SoundManager::getInstance()->isMusicOff());
    EXPECT_TRUE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());

    // From here both channels agree, and the second tap must take them off together and stop the
    // running music.
    world.tapNode(toggle);
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    EXPECT_TRUE(SoundManager::getInstance()->isSoundOff());
    EXPECT_TRUE(SoundManager::getInstance()->isMusicOff());
    EXPECT_FALSE(engine::AudioEngine::getInstance()->isBackgroundMusicPlaying());

    EXPECT_EQ(world.analytics(), (std::vector<std::string>{"T_SOUND_ON", "T_SOUND_OFF"}));
    EXPECT_TRUE(world.sounds.empty()) << "the switch plays no button sound";
}

TEST_F(TitleTest, TheBestLabelShowsTheStoredOverallBest) {
    struct Case {
        bool stored;
        int64_t best;
        const char* text;
    };
    // A missing value and a stored 0 both give an empty label. The overall best is shown as it is
    // stored, so 123 reads "123%", unlike the stage scores, which are divided by 100 for their
    // buttons.
    const Case cases[] = {{false, 0, ""}, {true, 0, ""}, {true, 123, "123%"}};
    const std::string key = PrivateUserDefault::getKeyName("BestScore_Point_%d", 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        if (c.stored) {
            PrivateUserDefault::setNormalBestScore(1, c.best);
        } else {
            engine::UserDefault::getInstance()->deleteValueForKey(key);
        }
        auto* label = dynamic_cast<engine::Label*>(showTitle(world)->getBestLabel());
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getString(), c.text);
    }
}

TEST_F(TitleTest, ButtonsReportToTheHost) {
    world.tapNode(item(title, TitleLayer::TAG_MAIN_MENU, TitleLayer::TAG_RANKING_ITEM));
    // The full list in order: the leaderboard first, then the event, then the ad request. It is
    // asserted fatally because the next line reads the first entry.
    ASSERT_EQ(world.host.names(), (std::vector<std::string>{"rankingShowLeaderBoard", "reportFlurryWithEvent",
                                                            "showInterstitialAdEveryTime"}));
    EXPECT_EQ(apptest::intArg(world.host.calls[0]), 1);
    EXPECT_EQ(world.analytics(), std::vector<std::string>{"T_WORLD_RANKING"});

    world.clearCalls();
    world.tapNode(item(title, TitleLayer::TAG_MAIN_MENU, TitleLayer::TAG_START_ITEM));
    EXPECT_EQ(world.analytics(), std::vector<std::string>{"T_GAME_START"});
    // The event is sent at the tap, while the stage select is there only after the change of scene
    // has finished.
    world.stepSeconds(0.85f);
    EXPECT_NE(world.screen<SelectStageLayer>(), nullptr);
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_STAGE_SELECT});
    EXPECT_EQ(world.sounds, (std::vector<std::string>{"SE_Button.mp3", "SE_Button.mp3"}));
}

TEST_F(TitleTest, TheBackKeyAsksForTheExitPromptOnly) {
    // Press and release are sent separately to show that the prompt belongs to the release.
    // Reacting to both would ask twice for one use of the key.
    world.platform().keyDown(engine::KeyCode::Back);
    EXPECT_TRUE(world.host.calls.empty()) << "pressing does nothing";
    world.platform().keyUp(engine::KeyCode::Back);
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"showExitAd"});
    // Time is left for a change of scene that should not happen; the title must still be the same
    // object afterwards.
    world.step(60);
    EXPECT_EQ(world.screen<TitleLayer>(), title);
}

TEST_F(TitleTest, TheHelpPageIsModalAndClosesOnceOnTwoQuickTaps) {
    world.tapNode(item(title, TitleLayer::TAG_ICON_MENU, TitleLayer::TAG_HELP_ITEM));
    auto* help = dynamic_cast<HelpLayer*>(title->getChildByTag(TitleLayer::TAG_HELP));
    ASSERT_NE(help, nullptr);
    // The tag's value is also the drawing order, which puts the page above the title's other
    // nodes.
    EXPECT_EQ(help->getLocalZOrder(), TitleLayer::TAG_HELP);
    EXPECT_EQ(world.analytics(), std::vector<std::string>{"T_HELP"});
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_HELP});
    world.step();

    // A tap on a title button under the page lands on the page's backing: the page closes and
    // the button does not answer.
    world.clearCalls();
    world.tapNode(item(title, TitleLayer::TAG_MAIN_MENU, TitleLayer::TAG_RANKING_ITEM));
    world.stepSeconds(0.5f);
    // This single call is the title reporting itself again after the page has closed. Had the tap
    // reached the ranking button, its leaderboard, event and ad calls would be in the list as
    // well.
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"onSceneEnter"});
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_TITLE});
    EXPECT_EQ(title->getChildByTag(TitleLayer::TAG_HELP), nullptr);

    // Opens the page a second time, which also shows that closing it left the title's buttons
    // working.
    world.tapNode(item(title, TitleLayer::TAG_ICON_MENU, TitleLayer::TAG_HELP_ITEM));
    help = dynamic_cast<HelpLayer*>(title->getChildByTag(TitleLayer::TAG_HELP));
    ASSERT_NE(help, nullptr);
    world.step();
    // Removes the calls made by opening the page, so the count after the two taps concerns closing
    // alone.
    world.clearCalls();

    // A tap on the picture reaches the backing under it; a second tap before 0.2 s changes
    // nothing: the page goes once and the title is reported once.
    const Vec2 centre = apptest::worldCentre(help->getChildByTag(HelpLayer::TAG_PICTURE));
    world.tap(centre);
    world.step(3);
    world.tap(centre);
    // Nine frames after the first tap the page is still attached. The second tap therefore hit a
    // page that was already closing, which is the case under test.
    world.step(6);
    EXPECT_NE(title->getChildByTag(TitleLayer::TAG_HELP), nullptr) << "still fading";
    world.stepSeconds(0.5f);
    EXPECT_EQ(title->getChildByTag(TitleLayer::TAG_HELP), nullptr);
    // A close handled twice would report the title twice, so one entry shows that the second tap
    // was ignored.
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"onSceneEnter"});
    EXPECT_EQ(world.screenCodes(), std::vector<int>{SCREEN_TITLE});

    // The title answers again.
    world.tapNode(item(title, TitleLayer::TAG_MAIN_MENU, TitleLayer::TAG_RANKING_ITEM));
    // Guards against a page that is gone from view but goes on swallowing touches.
    EXPECT_EQ(world.calls("rankingShowLeaderBoard").size(), 1u);
}

TEST(TitleLandscapeTest, ALandscapeTitleBuildsNothingButStillAnswersTheBackKey) {
    AppWorld world({1136, 640});
    // The launch itself shows the title, so the world only has to be created with a landscape
    // size.
    TitleLayer* title = world.screen<TitleLayer>();
    ASSERT_NE(title, nullptr);
    EXPECT_FALSE(title->getIsPortrait());
    EXPECT_TRUE(title->getChildren().empty());
    world.clearCalls();
    world.platform().pressBack();
    EXPECT_EQ(world.host.names(), std::vector<std::string>{"showExitAd"});
}

// The title and result screens bring their own sheet. A screen built while the previous one is
// still alive (the incoming side of a fade) shares it, so the sheet and its texture go only with
// the last of them.
TEST(ScreenSheetTest, TheLastScreenOfAKindTakesItsSheetAlong) {
    struct Case {
        const char* screen;
        const char* sheet;
        const char* texture;
        const char* frame;
        // A function rather than a finished scene, because each case builds its screen twice and
        // must do so inside the world that is created for it in the loop.
        std::function<engine::Scene*()> make;
    };
    const Case cases[] = {
        {"title", TitleLayer::SHEET, TitleLayer::SHEET_TEXTURE, "title_back_1.png", [] { return TitleLayer::scene(); }},
        {"result", ClearLayer::SHEET, ClearLayer::SHEET_TEXTURE, "ending_btn_retry.png",
         [] { return ClearLayer::sceneWithResult(GAME_MODE_NORMAL, 4599, 1, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // A new world for each kind, so that sheets loaded in one case cannot satisfy the checks
        // of the other.
        AppWorld world;
        ASSERT_TRUE(world.launched());
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        engine::TextureCache* textures = engine::TextureCache::getInstance();
        // Asks the cache anew on every call, so the same check can be repeated after each step.
        auto sheetLoaded = [&] { return frames->isSpriteFramesWithFileLoaded(c.sheet); };

        // Replaces the launch title, which would otherwise hold the title sheet and spoil the
        // starting condition of the first case.
        world.show(SelectStageLayer::scene());
        EXPECT_FALSE(sheetLoaded()) << "no screen of this kind is alive";

        world.show(c.make());
        engine::Scene* next = c.make();
        ASSERT_NE(next, nullptr);
        // This second screen is never shown and so has no parent to keep it alive; the extra
        // reference does that until the release below.
        next->retain();
        world.show(SelectStageLayer::scene());  // the first one goes
        // The remaining screen was built but never entered, so a screen must take its share of the
        // sheet when it is built, not when it appears.
        EXPECT_TRUE(sheetLoaded());
        EXPECT_NE(frames->getSpriteFrameByName(c.frame), nullptr);
        EXPECT_NE(textures->getTextureForKey(c.texture), nullptr);

        // Gives up the last reference, which destroys the screen at once, so the checks can follow
        // without stepping a frame. Frames and texture are looked up separately because they sit
        // in two caches and both have to be emptied.
        next->release();  // the last one goes
        EXPECT_FALSE(sheetLoaded());
        EXPECT_EQ(frames->getSpriteFrameByName(c.frame), nullptr);
        EXPECT_EQ(textures->getTextureForKey(c.texture), nullptr);
    }
}
