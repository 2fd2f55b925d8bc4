// A whole run of a fixture stage inside a real play scene: tap-to-start, running, pause and
// resume, a lost run, and the way out to the result screen with the saved bests, their flush
// and the leaderboard report.
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Label.h>
#include <engine/Menu.h>
#include <engine/Scene.h>
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include "PlayWorld.h"
#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "play/GameLayer.h"
#include "play/GameScene.h"
#include "play/PauseLayer.h"
#include "screens/ClearLayer.h"
#include "stage/GameMapLayer.h"

using engine::Vec2;

namespace {

TEST(PlayThrough, FromTapToStartToTheResultOfALostRun) {
    playtest::PlayWorld world;
    const int stage = playtest::DEADLY_STAGE;
    for (int rank = 1; rank <= 3; ++rank) GameScene::setBestPoint(GAME_MODE_NORMAL, stage, rank, 4000 - 1000 * rank);

    GameScene* scene = world.runGameScene(stage);
    ASSERT_NE(scene, nullptr);
    GameMapLayer* map = scene->getGameLayer()->getGameMapLayer();
    ASSERT_NE(map, nullptr);
    GamePlayer* player = map->getPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(scene->getScoreLabel()->getString(), "0%");

    // Tap to start; 0.1 s later the run is on.
    world.tap(Vec2(160, 240));
    world.step(7);
    ASSERT_TRUE(scene->getIsGameStart());
    EXPECT_EQ(player->getStatus(), GamePlayer::Fall);  // dropping onto the ground, not jumping
    world.step(30);
    EXPECT_EQ(player->getStatus(), GamePlayer::Run);
    EXPECT_GT(scene->getScore(), 0);
    EXPECT_EQ(scene->getScoreLabel()->getString(), std::to_string(scene->getScore() / 100) + "%");

    // Pause: the course stands still under the overlay until back to game.
    engine::Menu* pauseMenu = scene->getPauseMenu();
    world.tapNode(pauseMenu->getChildren().front());
    auto* overlay = dynamic_cast<PauseLayer*>(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER));
    ASSERT_NE(overlay, nullptr);
    const float pausedAt = map->getPositionX();
    const int64_t pausedScore = scene->getScore();
    world.step(60);
    EXPECT_EQ(map->getPositionX(), pausedAt);
    EXPECT_EQ(scene->getScore(), pausedScore);
    world.tapNode(overlay->getMenu()->getChildByTag(PauseLayer::TAG_BACK_TO_GAME_ITEM));
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);

    // Running on into the deadly block. The stage reports that frame's progress before it ends
    // the run, so the score at "gameEnd" is final: the distance label, the display, the saved
    // bests, the report and the result screen all show it.
    int64_t scoreAtEnd = -1;
    engine::EventListenerCustom* endListener =
        engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
            GameEvents::GAME_END, [&](engine::EventCustom*) { scoreAtEnd = scene->getScore(); });
    int frames = 0;
    for (; frames < 600 && !scene->getIsGameOver(); ++frames) world.step();
    ASSERT_TRUE(scene->getIsGameOver());
    EXPECT_EQ(player->getStatus(), GamePlayer::Die);
    const int64_t score = scene->getScore();
    ASSERT_GT(score, 2000);
    ASSERT_LT(score, 3000);
    auto* distance = dynamic_cast<engine::Label*>(scene->getChildByTag(GameScene::TAG_GAME_OVER_LABEL));
    ASSERT_NE(distance, nullptr);
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(endListener);
    EXPECT_EQ(scoreAtEnd, score);
    EXPECT_EQ(distance->getString(), std::to_string(score / 100) + " s");
    EXPECT_EQ(scene->getScoreLabel()->getString(), std::to_string(score / 100) + "%");
    EXPECT_FALSE(pauseMenu->isEnabled());

    // The bests are saved and flushed as the run ends, before the delay.
    world.reopenStore();
    EXPECT_EQ(GameScene::getBestPoint(GAME_MODE_NORMAL, stage, 1), 3000);
    EXPECT_EQ(GameScene::getBestPoint(GAME_MODE_NORMAL, stage, 2), score);
    EXPECT_EQ(GameScene::getBestPoint(GAME_MODE_NORMAL, stage, 3), 2000);

    // 2.5 s later: one report of the percentage; nothing more is written.
    engine::UserDefault::getInstance()->setIntegerForKey("unflushed", 1);
    frames = 0;
    for (; frames < 200 && world.hostCalls("rankingReportScore").empty(); ++frames) world.step();
    EXPECT_NEAR(frames * testsupport::HeadlessDirector::FRAME_DT, 2.5f, 0.05f);
    const auto reports = world.hostCalls("rankingReportScore");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(reports[0].args.at(0)), score / 100);
    EXPECT_EQ(std::get<int32_t>(reports[0].args.at(1)), stage);
    world.reopenStore();
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("unflushed"));
    EXPECT_EQ(GameScene::getBestPoint(GAME_MODE_NORMAL, stage, 1), 3000);
    EXPECT_EQ(GameScene::getBestPoint(GAME_MODE_NORMAL, stage, 2), score);
    EXPECT_EQ(GameScene::getBestPoint(GAME_MODE_NORMAL, stage, 3), 2000);

    // The result screen is asked for with the raw score.
    world.step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    auto* result = dynamic_cast<ClearLayer*>(fade->getInScene()->getChildByTag(1));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getScorePoint(), score);
    EXPECT_FALSE(result->getIsWin());
    EXPECT_EQ(result->getStageNumber(), stage);
    world.stepSeconds(0.5f);
    EXPECT_EQ(GameScene::sharedGameScene(), nullptr);
    EXPECT_EQ(world.hostCalls("rankingReportScore").size(), 1u);
}

}  // namespace
