// Pausing a run and the pause overlay's reports.
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Log.h>
#include <engine/Scene.h>

#include "actors/GamePlayer.h"
#include "host/platform_bridge.h"
#include "navigation/Navigation.h"
#include "play/GameLayer.h"
#include "play/GameScene.h"
#include "play/PauseLayer.h"
#include "play/PracticeRun.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"

namespace {

constexpr float TITLE_FADE = 0.8f;

}  // namespace

void GameScene::pauseTouched(engine::Ref*) {
    SoundManager* sound = SoundManager::getInstance();
    sound->pauseAllSound();
    sound->playSound(BUTTON_SOUND);
    pauseGame(false);
}

void GameScene::pauseGame(bool isLoading) {
    onSceneEnter(SCREEN_OVERLAY);
    // The background handling may pause an already paused run: one overlay is enough.
    if (!getChildByTag(TAG_PAUSE_LAYER)) {
        if (PauseLayer* overlay = PauseLayer::create(this, isLoading))
            addChild(overlay, TAG_PAUSE_LAYER, TAG_PAUSE_LAYER);
    }
    setPauseButtonEnabled(false);
    setInputEnabled(false);
    // Actions, updates and animations stop; the overlay's buttons still get their touches.
    engine::Director::getInstance()->pause();
    SoundManager::getInstance()->pauseBackgroundMusic();
    // The app may be killed while paused in the background: the practice record is kept first.
    if (practice) practice->save();
}

void GameScene::restartTouched() {
    SoundManager* sound = SoundManager::getInstance();
    sound->playSound(BUTTON_SOUND);
    engine::Director::getInstance()->resume();
    sound->resumeBackgroundMusic();
    setPauseButtonEnabled(true);
    setInputEnabled(true);
    // A practice run waiting at its checkpoint stays frozen and silent until its tap.
    const bool frozen = practice && practice->isWaitingForTap();
    if (GameLayer* play = frozen ? nullptr : getGameLayer()) {
        GameMapLayer* stage = play->getGameMapLayer();
        if (GamePlayer* player = stage ? stage->getPlayer() : nullptr) player->resumeFromPause();
    }
}

void GameScene::titleTouched() {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    stopAllActions();
    // Nothing of this run is saved or reported; a late "gameEnd" is ignored.
    isGameOver = true;
    engine::Director* director = engine::Director::getInstance();
    director->resume();
    engine::Scene* title = Navigation::title();
    engine::Scene* fade = title ? engine::TransitionFade::create(TITLE_FADE, title) : nullptr;
    if (!fade) {
        ENGINE_LOG_ERROR("PLAY", "stage %d: the title screen could not be made", stageNumber);
        return;
    }
    director->replaceScene(fade);
}

void GameScene::moreAppsTouched() {
    SoundManager::getInstance()->playSound(BUTTON_SOUND);
    launchWebView("tamsel_appinfo");
    reportFlurryWithEvent("P_TAMSEL_APPS");
}
