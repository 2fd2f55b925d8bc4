// The end of a run: the game-over distance, the best three scores, the leaderboard report and
// the way out to the result screen.
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Label.h>
#include <engine/Log.h>
#include <engine/Scene.h>

#include <cinttypes>
#include <cstdio>

#include "host/platform_bridge.h"
#include "navigation/Navigation.h"
#include "play/GameScene.h"
#include "play/GhostRecorder.h"
#include "play/InputLayer.h"
#include "play/PracticeRun.h"
#include "services/BestScores.h"
#include "services/GhostStore.h"
#include "services/PlayRecords.h"
#include "services/PrivateUserDefault.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"
#include "ui/FontFiles.h"

namespace {

constexpr float RESULT_FADE = 0.3f;
constexpr float RESULT_PRELOAD_LEAD = 1.0f;  // seconds before the result screen
constexpr float GAME_OVER_LABEL_RISE = 50.0f;

}  // namespace

void GameScene::gameEnd(bool isClear) {
    // A run ends once: a second "gameEnd" of the same frame, or one after leaving, is ignored.
    if (isGameOver) return;
    isGameOver = true;
    setPauseButtonEnabled(false);
    if (practice) {
        // No best, no report, no result screen: a lost practice run restarts at its checkpoint.
        if (isClear) SoundManager::getInstance()->stopBackgroundMusic();
        practice->runEnded(isClear);
        return;
    }
    SoundManager::getInstance()->stopBackgroundMusic();

    if (!isClear) showGameOverDistance();
    // Saved now rather than with the report after the delay: the app may go to the background
    // during it and be killed there, and a finished run must not be lost.
    // One commit for the best, its inputs and the run's count: a best is never kept beside the
    // inputs of the run it replaced.
    PrivateUserDefault::beginGroup();
    if (insertBestScore(gameMode, stageNumber, score) == 1) {
        // The new best's inputs, or none: an older run's would not match it.
        std::optional<GhostRecord> record = ghostRecorder ? ghostRecorder->finish(score) : std::nullopt;
        if (record) record->course = GameMapLayer::courseDigest(stageNumber);
        GhostStore::save(gameMode, stageNumber, record ? &*record : nullptr);
    }
    if (gameMode == GAME_MODE_NORMAL) PlayRecords::recordRun(stageNumber, !isClear, score);
    if (!PrivateUserDefault::endGroup())
        ENGINE_LOG_ERROR("PLAY", "stage %d: the run's best score and records could not be saved", stageNumber);
    // What the result screen needs loads off the frames during the last second of the delay (a
    // program that quits straight after a run never holds it).
    if (engine::Action* preload = engine::Sequence::create({
            engine::DelayTime::create((isClear ? CLEAR_DELAY : LOST_DELAY) - RESULT_PRELOAD_LEAD),
            engine::CallFunc::create([]() { Navigation::preloadResult(); }),
        }))
        runAction(preload);

    engine::Action* later = engine::Sequence::create({
        engine::DelayTime::create(isClear ? CLEAR_DELAY : LOST_DELAY),
        engine::CallFunc::create([this, isClear]() { gameClear(isClear); }),
    });
    if (later)
        runAction(later);
    else
        gameClear(isClear);
}

void GameScene::showGameOverDistance() {
    char text[48];
    std::snprintf(text, sizeof text, "%lld %s", static_cast<long long>(score / 100), "s");
    engine::Label* label =
        engine::Label::createWithBMFont(fontFiles[2], text, engine::TextHAlignment::Left, 0, engine::Vec2(0, 0));
    if (!label) return;
    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    label->setPosition(origin.x + visible.width * 0.5f, origin.y + visible.height * 0.5f + GAME_OVER_LABEL_RISE);
    addChild(label, TAG_GAME_OVER_LABEL, TAG_GAME_OVER_LABEL);
    label->setScale(0.2f);
    label->setOpacity(0);
    label->runAction(engine::Sequence::create({
        engine::DelayTime::create(1.5f),
        engine::Spawn::create({
            engine::FadeIn::create(0.1f),
            engine::EaseBackIn::create(engine::ScaleTo::create(0.3f, 1.5f)),
        }),
        engine::EaseBackIn::create(engine::ScaleTo::create(0.2f, 1.0f)),
    }));
}

void GameScene::gameClear(bool isClear) {
    SoundManager::getInstance()->stopAllSound();
    isGameOver = true;
    setPauseButtonEnabled(false);
    setInputEnabled(false);

    // A slow run's score is not comparable with the others': it stays off the leaderboard.
    if (gameMode != GAME_MODE_SLOW) rankingReportScore(static_cast<long long>(score / 100), stageNumber);

    engine::Scene* result = Navigation::result(gameMode, score, stageNumber, isClear);
    engine::Scene* fade = result ? engine::TransitionFade::create(RESULT_FADE, result) : nullptr;
    if (!fade) {
        ENGINE_LOG_ERROR("PLAY", "stage %d: the result screen could not be made", stageNumber);
        return;
    }
    engine::Director::getInstance()->replaceScene(fade);
}

int64_t GameScene::getBestPoint(GameMode mode, int stage, int rank) { return BestScores::get(mode, stage, rank); }

void GameScene::setBestPoint(GameMode mode, int stage, int rank, int64_t value) {
    BestScores::set(mode, stage, rank, value);
}

int GameScene::insertBestScore(GameMode mode, int stage, int64_t value) {
    return BestScores::insert(mode, stage, value);
}
