/*
 * Builds the layer a run is played on, turns touches into events for the player and feeds each
 * frame to the practice and ghost recordings. The shared GameScene supplies the stage number, the
 * recorders and the ghost record, so it must have set them up before create() runs. Touches arrive
 * through the input layer's delegate: practice logs each one, while the ghost recorder and the
 * listeners get only those made when the stage accepts them.
 */
#include "play/GameLayer.h"

#include <engine/Director.h>
#include <engine/Scheduler.h>

#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "play/GameScene.h"
#include "play/GhostRecorder.h"
#include "play/GhostRun.h"
#include "play/InputLayer.h"
#include "play/PracticeRun.h"
#include "stage/GameMapLayer.h"
#include "ui/CourseView.h"

GameLayer* GameLayer::create() {
    auto* layer = new GameLayer();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    // Not autoreleased yet at this point, so a failed layer has to be deleted by hand.
    delete layer;
    return nullptr;
}

bool GameLayer::init() {
    if (!engine::Layer::init()) return false;

    if (InputLayer* input = InputLayer::create()) {
        addChild(input, TAG_INPUT, TAG_INPUT);
        input->setTouchEnabled(true);
        input->setTouchDelegate(this);
    }

    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    if (engine::LayerColor* sky = engine::LayerColor::create(SKY_COLOR, visible.width, visible.height)) {
        sky->setPosition(0.0f, 0.0f);
        addChild(sky, 0);
    }

    // The stage comes from the play scene being built; a play layer outside one has no stage.
    if (const GameScene* scene = GameScene::sharedGameScene()) {
        // The practice run and the ghost count their steps here: they step with the course,
        // paused when it is.
        if (scene->getPracticeRun() || scene->getGhostRecorder() || scene->getGhostRecord()) scheduleUpdate();
        // Without a stage the layer still builds, but it has no ghost and acceptsTouchEvents()
        // returns false.
        if (GameMapLayer* stage = GameMapLayer::create(scene->getStageNumber())) {
            stage->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
            stage->setPosition(0.0f, 0.0f);
            addChild(stage, TAG_STAGE, TAG_STAGE);
            // Where the course window is narrower than the screen, bars cover its sides.
            for (const engine::Rect& bar : CourseView::barsFor(stage->getCourseWindow())) {
                engine::LayerColor* cover = engine::LayerColor::create(BAR_COLOR, bar.size.width, bar.size.height);
                if (!cover) continue;
                cover->setPosition(bar.origin);
                // TAG_STAGE serves only as the z-order here. The bar gets no tag, so
                // getGameMapLayer() still finds the stage by that number.
                addChild(cover, TAG_STAGE);
            }
            if (const GhostRecord* record = scene->getGhostRecord())
                ghost = GhostRun::create(*record, scene->getStageNumber(), *stage);
        }
    }
    return true;
}

// This body runs before the ghost member is destroyed, so no scheduled update can reach a ghost
// that is gone.
GameLayer::~GameLayer() { unscheduleAllCallbacks(); }

// GameScene::gameStart() calls this before its START_DELAY, so the start mark comes ahead of
// "gameStart". With no stage or player the jet flag is recorded as false.
void GameLayer::runStarted() {
    if (const GameScene* scene = GameScene::sharedGameScene()) {
        const GameMapLayer* stage = getGameMapLayer();
        const GamePlayer* player = stage ? stage->getPlayer() : nullptr;
        if (GhostRecorder* recorder = scene->getGhostRecorder())
            recorder->markStart(player && player->isOneSwitchJet());
    }
    if (ghost) ghost->start();
}

bool GameLayer::acceptsTouchEvents() const {
    const GameMapLayer* stage = getGameMapLayer();
    return stage && !stage->getFlagWaitScroll();
}

namespace {

// Called ahead of the acceptsTouchEvents() test, so the practice log also holds touches made while
// the stage waits.
void recordForPractice(PracticeLog::Input input, const engine::Vec2& location) {
    if (const GameScene* scene = GameScene::sharedGameScene()) {
        if (PracticeRun* practice = scene->getPracticeRun()) practice->recordInput(input, location);
    }
}

// Only what reached the stage is replayed by a ghost.
void recordForGhost(bool released) {
    if (const GameScene* scene = GameScene::sharedGameScene()) {
        if (GhostRecorder* recorder = scene->getGhostRecorder()) recorder->addTouch(released);
    }
}

}  // namespace

// Runs only if init() scheduled it, which takes a practice run, a ghost recorder or a ghost
// record.
void GameLayer::update(float) {
    // The frame's own time, not the scaled step: a replay hands it to the scheduler again, which
    // scales it by the same play speed.
    if (const GameScene* scene = GameScene::sharedGameScene()) {
        // At play speed 0.5 a 0.02 s frame is a 0.01 s step; recording 0.01 would replay as 0.005.
        const engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
        if (PracticeRun* practice = scene->getPracticeRun()) practice->recordFrame(scheduler->getFrameTime());
        if (GhostRecorder* recorder = scene->getGhostRecorder())
            recorder->addStep(scheduler->getFrameTime(), scheduler->getTimeScale());
    }
    if (ghost) ghost->step();
}

void GameLayer::touchBegan(const engine::Vec2& location) {
    recordForPractice(PracticeLog::Input::Began, location);
    if (!acceptsTouchEvents()) return;
    // Recorded first because listeners run inside the dispatch: the touch then precedes whatever
    // it triggers.
    recordForGhost(false);
    dispatchForTouch(GameEvents::TOUCH_BEGAN, location);
}

// Moves never enter the ghost recording, which takes just presses (false) and releases (true).
void GameLayer::touchMoved(const engine::Vec2& location) {
    recordForPractice(PracticeLog::Input::Moved, location);
    if (acceptsTouchEvents()) dispatchForTouch(GameEvents::TOUCH_MOVED, location);
}

void GameLayer::touchEnded(const engine::Vec2& location) {
    recordForPractice(PracticeLog::Input::Ended, location);
    if (!acceptsTouchEvents()) return;
    recordForGhost(true);
    dispatchForTouch(GameEvents::TOUCH_ENDED, location);
}

void GameLayer::dispatchForTouch(const std::string& name, const engine::Vec2& location) {
    GameEvents::dispatchPoint(name.c_str(), location);
}

InputLayer* GameLayer::getInputLayer() const { return dynamic_cast<InputLayer*>(getChildByTag(TAG_INPUT)); }

GameMapLayer* GameLayer::getGameMapLayer() const { return dynamic_cast<GameMapLayer*>(getChildByTag(TAG_STAGE)); }

void GameLayer::setGameTouch(bool enabled) {
    if (InputLayer* input = getInputLayer()) input->setTouchEnabled(enabled);
}
