// The desktop program's keyboard and controller play, its focus, and the panels its host shows
// for the calls a phone would answer on screen: run on the headless platform with the real game.
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Scene.h>
#include <engine/TouchInput.h>
#include <gtest/gtest.h>

#include "AppWorld.h"
#include "desktop/DesktopControls.h"
#include "desktop/DesktopHost.h"
#include "desktop/DesktopOverlays.h"
#include "events/GameEvents.h"
#include "host/platform_bridge.h"
#include "play/GameScene.h"
#include "play/PauseLayer.h"
#include "play/PracticeRecord.h"
#include "screens/SelectStageLayer.h"
#include "screens/SettingsLayer.h"
#include "screens/TitleLayer.h"
#include "services/PlayOptions.h"
#include "services/PlayRecords.h"

using apptest::AppWorld;
using engine::KeyCode;

namespace {

class DesktopTest : public ::testing::Test {
protected:
    DesktopTest() {
        host.setInteractive(true);
        previous = setHost(&host);
    }
    ~DesktopTest() override { setHost(previous); }

    // As the window loop delivers it: to the controls first, to the game when they pass.
    void key(KeyCode code, bool pressed) {
        if (controls.key(code, pressed)) return;
        if (pressed) {
            world.platform().keyDown(code);
        } else {
            world.platform().keyUp(code);
        }
    }
    void press(KeyCode code) {
        key(code, true);
        frame();
        key(code, false);
        frame();
    }
    void frame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            controls.update();
            world.step();
        }
    }
    GameScene* startStage() {
        world.show(GameScene::sceneWithGameMode(GAME_MODE_NORMAL, 1));
        frame(5);
        return GameScene::sharedGameScene();
    }
    TitleLayer* showTitle() {
        world.show(TitleLayer::scene());
        frame(2);
        return world.screen<TitleLayer>();
    }
    static engine::MenuItem* titleItem(TitleLayer* title, int tag) {
        engine::Node* menu = title->getChildByTag(TitleLayer::TAG_MAIN_MENU);
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
    static std::vector<std::string> panelTexts() {
        std::vector<std::string> texts;
        if (DesktopPanel* panel = DesktopOverlays::openPanel()) {
            for (engine::Node* child : panel->getChildren()) {
                if (auto* label = dynamic_cast<engine::Label*>(child)) texts.push_back(label->getString());
            }
        }
        return texts;
    }
    static engine::Node* highlight() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        return scene ? scene->getChildByTag(DesktopControls::HIGHLIGHT_TAG) : nullptr;
    }

    AppWorld world;
    DesktopHost host;
    HostInterface* previous = nullptr;
    DesktopControls controls;
};

size_t activeTouches() { return engine::Director::getInstance()->getTouchInput()->getActiveTouchCount(); }

TEST_F(DesktopTest, TapKeysHoldOneTouchAtTheCentreOfThePlayArea) {
    GameScene* scene = startStage();
    ASSERT_TRUE(scene);
    // The first tap starts the run, as a finger's would.
    press(KeyCode::Space);
    world.stepSeconds(0.3f);
    ASSERT_TRUE(scene->getIsGameStart());

    int began = 0;
    int ended = 0;
    engine::Vec2 where;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto* onBegan = dispatcher->addCustomEventListener(GameEvents::TOUCH_BEGAN, [&](engine::EventCustom* event) {
        ++began;
        if (auto* point = static_cast<engine::Vec2*>(event->getUserData())) where = *point;
    });
    auto* onEnded = dispatcher->addCustomEventListener(GameEvents::TOUCH_ENDED, [&](engine::EventCustom*) { ++ended; });
    for (KeyCode tap : {KeyCode::Space, KeyCode::UpArrow, KeyCode::W, KeyCode::Enter, KeyCode::PadA}) {
        SCOPED_TRACE(static_cast<int>(tap));
        began = ended = 0;
        key(tap, true);
        frame(10);  // held: one touch, no end yet (jet mode thrusts while held)
        EXPECT_EQ(began, 1);
        EXPECT_EQ(ended, 0);
        EXPECT_EQ(activeTouches(), 1u);
        key(tap, false);
        frame();
        EXPECT_EQ(ended, 1);
        EXPECT_EQ(activeTouches(), 0u);
    }
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(where.x, visible.width / 2);
    EXPECT_FLOAT_EQ(where.y, visible.height / 2);

    // Two tap keys held together are one finger: it lifts with the last of them.
    began = ended = 0;
    key(KeyCode::Space, true);
    key(KeyCode::W, true);
    frame();
    key(KeyCode::Space, false);
    frame();
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 0);
    key(KeyCode::W, false);
    frame();
    EXPECT_EQ(ended, 1);
    dispatcher->removeEventListener(onBegan);
    dispatcher->removeEventListener(onEnded);
}

TEST_F(DesktopTest, PAndStartPauseAndResumeTheRunAndTheBackKeyPausesIt) {
    GameScene* scene = startStage();
    press(KeyCode::Space);
    world.stepSeconds(0.3f);
    ASSERT_TRUE(scene->getIsGameStart());
    engine::Director* director = engine::Director::getInstance();
    for (KeyCode pause : {KeyCode::P, KeyCode::PadStart}) {
        press(pause);
        EXPECT_TRUE(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
        EXPECT_TRUE(director->isPaused());
        press(pause);
        EXPECT_FALSE(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
        EXPECT_FALSE(director->isPaused());
    }
    world.clearCalls();
    EXPECT_TRUE(controls.key(KeyCode::Back, true));
    EXPECT_TRUE(controls.key(KeyCode::Back, false));
    frame();
    EXPECT_TRUE(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
    // The pause menu has no back key: it goes to the game, which ignores it, and the run waits.
    EXPECT_FALSE(controls.key(KeyCode::Back, true));
    EXPECT_FALSE(controls.key(KeyCode::Back, false));
    frame(5);
    EXPECT_TRUE(director->isPaused());

    // The pause menu's buttons take the focus; the play scene's pause button under it does not.
    const std::vector<engine::MenuItem*> items = DesktopControls::focusableItems();
    auto* overlay = dynamic_cast<PauseLayer*>(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
    ASSERT_TRUE(overlay);
    ASSERT_EQ(items.size(), 3u);
    for (engine::MenuItem* item : items) EXPECT_EQ(item->getParent()->getParent(), overlay);
    press(KeyCode::DownArrow);  // shows the focus on the main button: back to the game
    ASSERT_TRUE(controls.getFocusedItem());
    EXPECT_EQ(controls.getFocusedItem()->getTag(), PauseLayer::TAG_BACK_TO_GAME_ITEM);
    press(KeyCode::Enter);
    EXPECT_FALSE(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
    EXPECT_FALSE(director->isPaused());
}

TEST_F(DesktopTest, ArrowsAndTabMoveAVisibleFocusAndEnterPressesIt) {
    TitleLayer* title = showTitle();
    ASSERT_TRUE(title);
    engine::MenuItem* start = titleItem(title, TitleLayer::TAG_START_ITEM);
    engine::MenuItem* ranking = titleItem(title, TitleLayer::TAG_RANKING_ITEM);
    ASSERT_TRUE(start && ranking);
    EXPECT_FALSE(controls.getFocusedItem());
    // The first focus key shows the focus on the screen's main button, without moving it.
    press(KeyCode::DownArrow);
    EXPECT_EQ(controls.getFocusedItem(), start);
    engine::Node* frameNode = highlight();
    ASSERT_TRUE(frameNode);
    const engine::Vec2 centre = apptest::worldCentre(start);
    EXPECT_LT(frameNode->getPosition().x, centre.x);
    EXPECT_LT(frameNode->getPosition().y, centre.y);
    press(KeyCode::RightArrow);
    EXPECT_EQ(controls.getFocusedItem(), ranking);
    press(KeyCode::PadLeft);
    EXPECT_EQ(controls.getFocusedItem(), start);

    // Tab visits every button once and comes back; Shift+Tab goes the other way.
    const std::vector<engine::MenuItem*> items = DesktopControls::focusableItems();
    ASSERT_GE(items.size(), 4u);
    std::vector<engine::MenuItem*> seen;
    for (size_t i = 0; i < items.size(); ++i) {
        press(KeyCode::Tab);
        seen.push_back(controls.getFocusedItem());
    }
    EXPECT_EQ(seen.back(), start);
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
    press(KeyCode::BackTab);
    press(KeyCode::Tab);
    EXPECT_EQ(controls.getFocusedItem(), start);

    // A click hides the focus.
    controls.pointerDown();
    frame();
    EXPECT_FALSE(controls.getFocusedItem());
    EXPECT_FALSE(highlight());

    // Enter presses the focused button (ranking opens the best runs), and the panel's button
    // takes the focus while it is open.
    press(KeyCode::RightArrow);
    press(KeyCode::RightArrow);
    ASSERT_EQ(controls.getFocusedItem(), ranking);
    world.clearCalls();
    press(KeyCode::Enter);
    ASSERT_TRUE(DesktopOverlays::openPanel());
    frame();
    ASSERT_EQ(DesktopControls::focusableItems().size(), 1u);
    EXPECT_EQ(controls.getFocusedItem(), DesktopControls::focusableItems()[0]);
    // The back key closes the panel and goes no further (no exit prompt).
    press(KeyCode::Back);
    EXPECT_FALSE(DesktopOverlays::openPanel());
    EXPECT_FALSE(host.isQuitRequested());
    EXPECT_TRUE(world.calls("showExitAd").empty());
}

TEST_F(DesktopTest, TheSettingsPageIsReachedAndWorkedWithTheFocusAndLeftWithTheBackKey) {
    TitleLayer* title = showTitle();
    ASSERT_TRUE(title);
    engine::Node* icons = title->getChildByTag(TitleLayer::TAG_ICON_MENU);
    auto* icon = dynamic_cast<engine::MenuItem*>(icons ? icons->getChildByTag(TitleLayer::TAG_SETTINGS_ITEM) : nullptr);
    ASSERT_TRUE(icon);
    press(KeyCode::DownArrow);  // shows the focus on START
    for (int i = 0; i < 8 && controls.getFocusedItem() != icon; ++i) press(KeyCode::BackTab);
    ASSERT_EQ(controls.getFocusedItem(), icon);
    press(KeyCode::Enter);
    auto* page = dynamic_cast<SettingsLayer*>(title->getChildByTag(TitleLayer::TAG_SETTINGS));
    ASSERT_TRUE(page);
    frame();

    // Only the page's buttons take the focus now, its first switch first.
    engine::Node* menu = page->getChildByTag(SettingsLayer::TAG_MENU);
    ASSERT_TRUE(menu);
    auto* oneSwitch = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(SettingsLayer::TAG_ONE_SWITCH_ITEM));
    auto* slow = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(SettingsLayer::TAG_SLOW_ITEM));
    auto* back = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(SettingsLayer::TAG_BACK_ITEM));
    EXPECT_EQ(DesktopControls::focusableItems(), (std::vector<engine::MenuItem*>{oneSwitch, slow, back}));
    EXPECT_EQ(controls.getFocusedItem(), oneSwitch);
    press(KeyCode::DownArrow);
    EXPECT_EQ(controls.getFocusedItem(), slow);
    press(KeyCode::Enter);
    EXPECT_TRUE(PlayOptions::getSlowSpeed());
    EXPECT_FALSE(PlayOptions::getOneSwitchJet());

    // The back key goes on to the page, which closes; the title's exit prompt ("Quit?") stays
    // shut until the next one.
    press(KeyCode::Back);
    EXPECT_FALSE(title->getChildByTag(TitleLayer::TAG_SETTINGS));
    EXPECT_FALSE(DesktopOverlays::openPanel());
    press(KeyCode::Back);
    EXPECT_TRUE(DesktopOverlays::openPanel());
}

TEST_F(DesktopTest, TheStageSelectsSwitchesAndDeathCellsAreButtonsOfTheFocusLikeEveryOther) {
    // A practice run of the easy stage got into its second tenth, past the section-2 checkpoint.
    PracticeLog log;
    for (int frame = 0; frame < 120; ++frame) {
        if (frame == 100) log.addCheckpoint(2, 1500);
        log.addFrame(1.0f / 60.0f);
    }
    log.noteProgress(2500);
    PracticeRecord::save(1, log);
    PlayRecords::setPracticeSwitch(false);
    world.show(SelectStageLayer::scene());
    frame(2);
    auto* select = world.screen<SelectStageLayer>();
    ASSERT_TRUE(select);
    engine::Node* switchMenu = select->getChildByTag(SelectStageLayer::TAG_PRACTICE_MENU);
    auto* practice =
        switchMenu ? dynamic_cast<engine::MenuItem*>(switchMenu->getChildByTag(SelectStageLayer::TAG_PRACTICE_ITEM))
                   : nullptr;
    ASSERT_TRUE(practice);
    auto stripCell = [select](int stage, int cell) -> engine::MenuItem* {
        engine::Node* strip = select->getChildByTag(SelectStageLayer::TAG_DEATH_STRIP_BASE + stage);
        return strip ? dynamic_cast<engine::MenuItem*>(strip->getChildByTag(cell)) : nullptr;
    };
    auto focusable = [](const engine::MenuItem* item) {
        const std::vector<engine::MenuItem*> items = DesktopControls::focusableItems();
        return std::find(items.begin(), items.end(), item) != items.end();
    };
    // Outside practice a cell is only a picture; the switches are buttons.
    EXPECT_TRUE(focusable(practice));
    engine::Node* ghostMenu = select->getChildByTag(SelectStageLayer::TAG_GHOST_MENU);
    ASSERT_NE(ghostMenu, nullptr);
    EXPECT_TRUE(focusable(dynamic_cast<engine::MenuItem*>(ghostMenu->getChildByTag(SelectStageLayer::TAG_GHOST_ITEM))));
    EXPECT_FALSE(focusable(stripCell(1, 0)));

    // Tab reaches the switch, and Enter turns it on: the cells become buttons too.
    press(KeyCode::Tab);
    for (size_t i = 0; i < DesktopControls::focusableItems().size() && controls.getFocusedItem() != practice; ++i)
        press(KeyCode::Tab);
    ASSERT_EQ(controls.getFocusedItem(), practice);
    press(KeyCode::Enter);
    EXPECT_TRUE(PlayRecords::getPracticeSwitch());
    EXPECT_EQ(select->getGameMode(), GAME_MODE_PRACTICE);
    EXPECT_EQ(controls.getFocusedItem(), practice);
    for (int stage = 1; stage <= 3; ++stage)
        for (int cell = 0; cell < PlayRecords::DEATH_CELLS; ++cell)
            EXPECT_TRUE(focusable(stripCell(stage, cell))) << stage << " " << cell;

    // From the easy stage's button Down goes to its strip, Left and Right along it, Down again
    // to the next stage's button.
    engine::Node* stages = select->getChildByTag(SelectStageLayer::TAG_STAGE_MENU);
    ASSERT_TRUE(stages);
    auto* easy = dynamic_cast<engine::MenuItem*>(stages->getChildByTag(SelectStageLayer::STAGE_ITEM_TAG_BASE + 1));
    auto* normal = dynamic_cast<engine::MenuItem*>(stages->getChildByTag(SelectStageLayer::STAGE_ITEM_TAG_BASE + 2));
    ASSERT_TRUE(easy && normal);
    while (controls.getFocusedItem() != easy && controls.getFocusedItem()) press(KeyCode::BackTab);
    ASSERT_EQ(controls.getFocusedItem(), easy);
    press(KeyCode::PadDown);
    engine::MenuItem* cell = controls.getFocusedItem();
    ASSERT_TRUE(cell && cell->getParent() == stripCell(1, 0)->getParent());
    // Left and Right step one cell at a time.
    auto walkTo = [&](int target) {
        for (int steps = 0; steps < PlayRecords::DEATH_CELLS && controls.getFocusedItem()->getTag() != target; ++steps)
            press(controls.getFocusedItem()->getTag() < target ? KeyCode::RightArrow : KeyCode::LeftArrow);
    };
    walkTo(0);
    EXPECT_EQ(controls.getFocusedItem(), stripCell(1, 0));
    press(KeyCode::RightArrow);
    EXPECT_EQ(controls.getFocusedItem(), stripCell(1, 1));
    press(KeyCode::DownArrow);
    EXPECT_EQ(controls.getFocusedItem(), normal);
    press(KeyCode::UpArrow);
    ASSERT_EQ(controls.getFocusedItem()->getParent(), cell->getParent());

    // Enter on the reached tenth starts practice there: the loading overlay opens for stage 1.
    walkTo(1);
    engine::MenuItem* second = stripCell(1, 1);
    ASSERT_EQ(controls.getFocusedItem(), second);
    press(KeyCode::Enter);
    EXPECT_EQ(select->getStageNumber(), 1);
    bool loading = false;
    for (engine::Node* child : select->getChildren()) loading |= dynamic_cast<PauseLayer*>(child) != nullptr;
    EXPECT_TRUE(loading);
    EXPECT_FALSE(focusable(second)) << "the loading overlay covers the strip";
}

TEST_F(DesktopTest, TheExitPromptAsksQuitWithYesAndNo) {
    ASSERT_TRUE(showTitle());
    // Escape on the title is the phone's back key: the title asks for the exit prompt.
    press(KeyCode::Back);
    ASSERT_TRUE(DesktopOverlays::openPanel());
    EXPECT_EQ(panelTexts(), (std::vector<std::string>{"Quit?"}));
    EXPECT_FALSE(host.isQuitRequested());
    // Opened by a key, it shows its focus at once, on Yes.
    ASSERT_TRUE(controls.getFocusedItem());
    const std::vector<engine::MenuItem*> buttons = DesktopControls::focusableItems();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(controls.getFocusedItem(), buttons[0]);

    press(KeyCode::Back);  // the back key answers No
    EXPECT_FALSE(DesktopOverlays::openPanel());
    EXPECT_FALSE(host.isQuitRequested());

    press(KeyCode::Back);
    ASSERT_TRUE(DesktopOverlays::openPanel());
    controls.pointerDown();
    world.tapNode(DesktopControls::focusableItems()[1]);  // a click on No
    frame();
    EXPECT_FALSE(DesktopOverlays::openPanel());
    EXPECT_FALSE(host.isQuitRequested());

    press(KeyCode::Back);
    ASSERT_TRUE(DesktopOverlays::openPanel());
    press(KeyCode::PadRight);
    press(KeyCode::PadLeft);
    press(KeyCode::PadA);  // the controller's A on Yes
    EXPECT_TRUE(host.isQuitRequested());
}

TEST_F(DesktopTest, WithoutAWindowTheExitPromptEndsTheProgramAtOnce) {
    host.setInteractive(false);
    showExitAd();
    EXPECT_TRUE(host.isQuitRequested());
    EXPECT_FALSE(DesktopOverlays::openPanel());
}

TEST_F(DesktopTest, EachCallAPlayerCanCauseShowsSomething) {
    ASSERT_TRUE(showTitle());
    GameScene::setBestPoint(GAME_MODE_NORMAL, 1, 1, 10000);
    GameScene::setBestPoint(GAME_MODE_NORMAL, 1, 2, 4321);
    GameScene::setBestPoint(GAME_MODE_NORMAL, 3, 1, 99);
    rankingShowLeaderBoard(1);
    EXPECT_EQ(panelTexts(),
              (std::vector<std::string>{"Best runs", "Easy:  100%  43%  -", "Normal:  -  -  -", "Hard:  0%  -  -"}));
    DesktopOverlays::openPanel()->cancel();

    launchWebView("tamsel_appinfo");
    ASSERT_FALSE(panelTexts().empty());
    EXPECT_EQ(panelTexts()[0], "On the phone");
    DesktopOverlays::openPanel()->cancel();

    // Sharing copies the text (there is no clipboard without a window here) and says so briefly.
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    const size_t children = scene->getChildrenCount();
    launchTwitterWithMessage("best run: 43%");
    EXPECT_EQ(host.getLastSharedText(), "best run: 43%");
    EXPECT_EQ(scene->getChildrenCount(), children + 1);
    EXPECT_FALSE(DesktopOverlays::openPanel());
    world.stepSeconds(DesktopOverlays::TOAST_SECONDS + 0.5f);
    EXPECT_EQ(scene->getChildrenCount(), children);

    // Advertising, analytics and the review prompt show nothing.
    showReviewPopup();
    showInterstitialAdWithCount(3);
    showInterstitialAdEveryTime();
    reportFlurryWithEvent("T_START");
    frame();
    EXPECT_FALSE(DesktopOverlays::openPanel());
    EXPECT_EQ(scene->getChildrenCount(), children);
}

}  // namespace
