// Slow runs around the play scene: with the slow speed on, the stage select shows the slow bests
// and starts slow runs, which play at three quarters of full speed until their scene leaves; a
// slow run saves into its own bests and is never reported to the leaderboard; its result screen
// marks a new slow record, names the slow best and retries slow.
#include <engine/Director.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Scheduler.h>
#include <gtest/gtest.h>

#include "AppWorld.h"
#include "play/GameScene.h"
#include "play/PauseLayer.h"
#include "play/RandomSource.h"
#include "screens/ClearLayer.h"
#include "screens/SelectStageLayer.h"
#include "screens/TitleLayer.h"
#include "services/BestScores.h"
#include "services/PlayOptions.h"

using apptest::AppWorld;

namespace {

// Reads the scheduler's scale and not the scene's own speed, so the checks see the speed that
// everything on the scheduler runs at.
float timeScale() { return engine::Director::getInstance()->getScheduler()->getTimeScale(); }

// Takes the first Label among the direct children. A null image or one without a label gives an
// empty string, so the caller's comparison fails instead of crashing.
std::string labelText(const engine::Node* image) {
    for (const engine::Node* child : image ? image->getChildren() : std::vector<engine::Node*>{})
        if (auto* label = dynamic_cast<const engine::Label*>(child)) return label->getString();
    return "";
}

// Finds the overlay by its type among the direct children. The select is not checked for null
// here, so callers assert it first; null means that the tap opened no overlay.
PauseLayer* loadingOverlay(SelectStageLayer* select) {
    for (engine::Node* child : select->getChildren())
        if (auto* overlay = dynamic_cast<PauseLayer*>(child)) return overlay;
    return nullptr;
}

// A null layer, an absent menu and an empty menu all end in null.
engine::Node* firstItem(engine::Node* layer, int menuTag) {
    engine::Node* menu = layer ? layer->getChildByTag(menuTag) : nullptr;
    return menu && !menu->getChildren().empty() ? menu->getChildren().front() : nullptr;
}

class SlowRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(world.launched());
        // Calls recorded during the launch are dropped, so a test counts only its own.
        world.clearCalls();
    }
    AppWorld world;
};

TEST_F(SlowRunTest, TheSelectShowsTheBestsOfTheModeItStartsAndTheRunPlaysAtItsSpeed) {
    struct Case {
        bool slowOn;
        const char* best;
        GameMode mode;
        float speed;
    };
    for (const Case& c : {Case{false, "50%", GAME_MODE_NORMAL, 1.0f}, Case{true, "25%", GAME_MODE_SLOW, 0.75f}}) {
        SCOPED_TRACE(c.slowOn ? "slow speed on" : "slow speed off");
        // The two bests differ so that the label tells which list was read: 5000 shows as 50%,
        // 2500 as 25%. Both are written again in each round because the rounds share one world.
        BestScores::set(GAME_MODE_NORMAL, 1, 1, 5000);
        BestScores::set(GAME_MODE_SLOW, 1, 1, 2500);
        PlayOptions::setSlowSpeed(c.slowOn);
        RandomSource::setSeed(3);
        world.show(SelectStageLayer::scene());
        auto* select = world.screen<SelectStageLayer>();
        ASSERT_NE(select, nullptr);
        engine::Node* menu = select->getChildByTag(SelectStageLayer::TAG_STAGE_MENU);
        // An item's tag is the base plus its stage number, so + 1 is the stage whose bests were
        // set above.
        auto* stage1 = dynamic_cast<engine::MenuItemSprite*>(
            menu ? menu->getChildByTag(SelectStageLayer::STAGE_ITEM_TAG_BASE + 1) : nullptr);
        ASSERT_NE(stage1, nullptr);
        EXPECT_EQ(labelText(stage1->getNormalImage()), c.best);
        EXPECT_EQ(select->getChildByTag(SelectStageLayer::TAG_SLOW_LABEL) != nullptr, c.slowOn);

        world.tapNode(stage1);
        PauseLayer* loading = loadingOverlay(select);
        ASSERT_NE(loading, nullptr);
        // The start button is tapped only after the loading gauge has run its whole timeline and
        // two more steps have passed.
        world.stepSeconds(loading->getGaugeTimeline().total);
        world.step(2);
        world.tapNode(firstItem(loading, PauseLayer::TAG_START_MENU));
        world.stepSeconds(0.85f);
        GameScene* play = world.screen<GameScene>();
        ASSERT_NE(play, nullptr);
        EXPECT_EQ(play->getGameMode(), c.mode);
        // Exact comparison works because 0.75 and 1.0 have exact binary float values.
        EXPECT_EQ(play->getPlaySpeed(), c.speed);
        EXPECT_EQ(timeScale(), c.speed);

        // Leaving the play scene brings full speed back, for the next screen's fade too.
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(0.8f, TitleLayer::scene()));
        // Two steps are far less than the 0.8 second fade, so full speed has to be back while the
        // fade still runs, not once it is over.
        world.step(2);
        EXPECT_EQ(timeScale(), 1.0f);
        world.stepSeconds(0.85f);
        EXPECT_NE(world.screen<TitleLayer>(), nullptr);
        EXPECT_EQ(timeScale(), 1.0f);
    }
}

TEST_F(SlowRunTest, AnEndedSlowRunSavesItsOwnBestAndIsNotReported) {
    struct Case {
        GameMode mode;
        size_t reports;
    };
    for (const Case& c : {Case{GAME_MODE_NORMAL, 1u}, Case{GAME_MODE_SLOW, 0u}}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(c.mode));
        const GameMode other = c.mode == GAME_MODE_SLOW ? GAME_MODE_NORMAL : GAME_MODE_SLOW;
        // Clears rank one in both lists. Without this the second round would find the 1234 that
        // the first one saved in the normal list, and the check on the other mode would fail.
        for (GameMode mode : {c.mode, other}) BestScores::set(mode, 2, 1, 0);
        world.show(GameScene::sceneWithGameMode(c.mode, 2));
        GameScene* play = world.screen<GameScene>();
        ASSERT_NE(play, nullptr);
        // Cleared in each round, or the normal run's report would be counted against the slow run,
        // which expects none.
        world.clearCalls();
        play->setScore(1234);
        play->gameEnd(false);
        // Read before any step: gameEnd itself saves the best, not the change to the result
        // screen.
        EXPECT_EQ(BestScores::get(c.mode, 2, 1), 1234);
        EXPECT_EQ(BestScores::get(other, 2, 1), 0);
        // The scheduler's scale stretches the wait: 3.5 seconds of play take 3.5 / 0.75, about
        // 4.67 seconds, in a slow run.
        world.stepSeconds(3.5f / play->getPlaySpeed());
        ClearLayer* result = world.screen<ClearLayer>();
        ASSERT_NE(result, nullptr);
        EXPECT_EQ(result->getGameMode(), c.mode);
        EXPECT_EQ(world.calls("rankingReportScore").size(), c.reports);
    }
}

TEST_F(SlowRunTest, TheResultOfASlowRunMarksASlowRecordNamesTheSlowBestAndRetriesSlow) {
    BestScores::set(GAME_MODE_NORMAL, 2, 1, 9000);
    // The result's 4599 equals the slow best and lies below the normal 9000, so the mark shows
    // only if the slow list is compared. An equal score must count, since a run's best is already
    // saved when its result appears.
    BestScores::set(GAME_MODE_SLOW, 2, 1, 4599);
    world.show(ClearLayer::sceneWithResult(GAME_MODE_SLOW, 4599, 2, false));
    ClearLayer* result = world.screen<ClearLayer>();
    ASSERT_NE(result, nullptr);
    engine::Node* mark = result->getChildByTag(ClearLayer::TAG_NEW_RECORD);
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(mark->isVisible()) << "compared with the slow best, not the normal one";
    auto* label = dynamic_cast<engine::Label*>(result->getChildByTag(ClearLayer::TAG_SLOW_LABEL));
    ASSERT_NE(label, nullptr);
    // The percentage is cut, not rounded: 4599 gives 45, where rounding would give 46.
    EXPECT_EQ(label->getString(), "SLOW SPEED  BEST 45%");

    world.tapNode(firstItem(result, ClearLayer::TAG_RETRY_MENU));
    world.stepSeconds(0.85f);
    GameScene* play = world.screen<GameScene>();
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(play->getGameMode(), GAME_MODE_SLOW);

    // A normal run's result has no such label.
    world.show(ClearLayer::sceneWithResult(GAME_MODE_NORMAL, 4599, 2, false));
    // Fetched again because the earlier pointer belongs to the scene that was just replaced.
    result = world.screen<ClearLayer>();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getChildByTag(ClearLayer::TAG_SLOW_LABEL), nullptr);
}

}  // namespace
