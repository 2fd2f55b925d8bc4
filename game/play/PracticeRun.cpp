/*
 * Records a practice run and, after a death, rebuilds it at the last checkpoint by feeding the
 * recorded inputs and frame times back into a fresh play layer. The constructor loads the stage's
 * log, and from connect() on afterStep() drives the flow: it carries out a pending start or
 * restart, or else looks for a new checkpoint. Both kinds of rebuild go through restartAt(), which
 * cuts the log, replays it and then freezes the run until a tap reaches resume(). Replayed inputs
 * enter the play layer by its ordinary touch calls, so the `replaying` flag has to keep them and
 * their frames from being recorded or saved again. A replay that ends on another score, or in a
 * game over, drops the record and starts from the beginning.
 */
#include "play/PracticeRun.h"

#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Label.h>
#include <engine/Layer.h>
#include <engine/Log.h>
#include <engine/Menu.h>
#include <engine/Scheduler.h>
#include <engine/Sprite.h>
#include <engine/TMXTiledMap.h>
#include <engine/UserDefault.h>

#include <cstdio>

#include "actors/GamePlayer.h"
#include "navigation/Navigation.h"
#include "play/GameLayer.h"
#include "play/GameScene.h"
#include "play/InputLayer.h"
#include "play/PracticeRecord.h"
#include "services/PlayRecords.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"
#include "ui/FontFiles.h"
#include "ui/MeterSprite.h"

namespace {

constexpr float ATTEMPTS_SIZE = 12.0f;
constexpr float ATTEMPTS_GAP = 4.0f;
constexpr float MARK_WIDTH = 2.0f;
constexpr const char* MARK_NAME = "checkpointMark";
constexpr float BACK_TO_SELECT_FADE = 0.8f;

void setTreePaused(engine::Node* node, bool paused) {
    if (paused)
        node->pause();
    else
        node->resume();
    // Walks a copy of the child list, so a node that changes its parent's children while pausing
    // or resuming cannot invalidate the loop.
    for (engine::Node* child : std::vector<engine::Node*>(node->getChildren())) setTreePaused(child, paused);
}

// Swallows every touch over the frozen run but those `passes` lets through (the pause button's).
// The first release ends the wait; for a run whose touch was held at the checkpoint the first
// press does, and its release is handed on.
class WaitLayer : public engine::Layer {
public:
    // Null when the layer cannot be initialised. An empty `handOver` selects the wait that ends on
    // a release; a set one selects the wait that ends on a press.
    static WaitLayer* create(std::function<void()> resumed, std::function<void(const engine::Vec2&)> handOver,
                             std::function<bool(const engine::Vec2&)> passes) {
        auto* layer = new WaitLayer();
        if (!layer->init()) {
            delete layer;
            return nullptr;
        }
        layer->resumed = std::move(resumed);
        layer->handOver = std::move(handOver);
        layer->passes = std::move(passes);
        layer->setTouchMode(engine::Layer::TouchMode::OneByOne);
        layer->setSwallowsTouches(true);
        layer->setTouchEnabled(true);
        layer->autorelease();
        return layer;
    }
    bool onTouchBegan(engine::Touch* touch, engine::Event*) override {
        // A declined touch is not swallowed, which is how a press on the pause button gets
        // through. Once a press is held, further fingers are declined too, so only the first
        // finger's release reaches `handOver`.
        if (holding || (passes && passes(touch->getLocation()))) return false;
        if (handOver) {
            holding = true;
            // The callback hides this layer's prompt; keep the function alive while it runs.
            std::function<void()> call = resumed;
            if (call) call();
        }
        return true;
    }
    void onTouchEnded(engine::Touch* touch, engine::Event*) override {
        // The callbacks remove this layer: keep the functions alive while they run.
        if (handOver) {
            std::function<void(const engine::Vec2&)> call = handOver;
            call(touch->getLocation());
            return;
        }
        std::function<void()> call = resumed;
        if (call) call();
    }

private:
    std::function<void()> resumed;
    std::function<void(const engine::Vec2&)> handOver;
    std::function<bool(const engine::Vec2&)> passes;
    // Set by the first press and not reset: a layer serves one hand-over and is then removed.
    bool holding = false;
};

// True when the last touch the recorded run got before `frame` went down and not up.
bool touchHeldAt(const std::vector<PracticeLog::Entry>& inputs, uint32_t frame) {
    bool held = false;
    for (const PracticeLog::Entry& entry : inputs) {
        // Uses the same bound as replay(): an input filed under frame 300 comes after the 300
        // frames 0 to 299. With Began at 290 and Ended at 300, the touch still counts as held at
        // 300. The early exit needs the entries in frame order.
        if (entry.frame >= frame) break;
        if (entry.input == PracticeLog::Input::Began) held = true;
        if (entry.input == PracticeLog::Input::Ended) held = false;
    }
    return held;
}

}  // namespace

// `log` is a reference to the stage's log, so loading or clearing here changes that log itself. A
// start at section 1 clears it in memory only; the stored record stays until a save has a later
// checkpoint to put in its place.
PracticeRun::PracticeRun(GameScene& scene, int startSection)
    : scene(scene), log(PracticeLog::forStage(scene.getStageNumber())), startSection(startSection) {
    PracticeRecord::load(scene.getStageNumber(), log);
    bool reached = false;
    for (const PracticeLog::Checkpoint& point : log.getCheckpoints()) reached |= point.section == startSection;
    if (startSection > 1 && reached) {
        startPending = true;
    } else {
        this->startSection = 1;
        log.clear();
    }
}

void PracticeRun::addDisplay() {
    const MeterSprite* meter = scene.getScoreMeter();
    const engine::Rect box = meter ? meter->getBoundingBox() : engine::Rect();
    engine::Label* label = engine::Label::createWithTTF("", fontFiles[3], ATTEMPTS_SIZE, engine::Size(0, 0),
                                                        engine::TextHAlignment::Right);
    if (!label) return;
    // Anchored at its right edge, so a longer count grows away from the meter.
    label->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    label->setTextColor(engine::Color4B::WHITE);
    label->enableOutline(engine::Color4B::BLACK, 1);
    label->setPosition(box.getMinX() - ATTEMPTS_GAP, box.getMidY());
    scene.addChild(label, TAG_ATTEMPTS, TAG_ATTEMPTS);
    showAttempts();
}

// The observer captures this object, so disconnect() must run before the object is destroyed.
void PracticeRun::connect() {
    engine::Director::getInstance()->setStepObserver(this, [this]() { afterStep(); });
}

void PracticeRun::disconnect() {
    engine::Director::getInstance()->removeStepObserver(this);
    save();
}

void PracticeRun::save() {
    if (!replaying) PracticeRecord::save(scene.getStageNumber(), log);
}

void PracticeRun::recordFrame(float dt) {
    // Replayed frames are reported here as well; without the check a replay of 600 frames would
    // append another 600 to the log it is reading.
    if (!replaying) log.addFrame(dt);
}

void PracticeRun::recordInput(PracticeLog::Input input, const engine::Vec2& point) {
    if (!replaying) log.addInput(input, point);
}

// Both outcomes are delayed by actions on the scene, not on the play layer, which a restart
// replaces. The log is saved first, so the record does not depend on the delay running out.
void PracticeRun::runEnded(bool cleared) {
    save();
    if (cleared) {
        scene.runAction(engine::Sequence::create({
            engine::DelayTime::create(GameScene::CLEAR_DELAY),
            engine::CallFunc::create([]() {
                SoundManager::getInstance()->stopAllSound();
                if (engine::Scene* select = Navigation::stageSelect())
                    engine::Director::getInstance()->replaceScene(
                        engine::TransitionFade::create(BACK_TO_SELECT_FADE, select));
            }),
        }));
        return;
    }
    // Rebuilt after the step, outside it: the rebuilding steps the scheduler itself.
    scene.runAction(engine::Sequence::create({
        engine::DelayTime::create(RESTART_DELAY),
        engine::CallFunc::create([this]() { restartDue = true; }),
    }));
}

void PracticeRun::afterStep() {
    if (startPending) {
        // Cleared before the search, so the start is tried once even if no checkpoint matches.
        startPending = false;
        for (const PracticeLog::Checkpoint& point : log.getCheckpoints()) {
            if (point.section != startSection) continue;
            // A copy: restarting cuts the list.
            const PracticeLog::Checkpoint start = point;
            // restartAt() adds one, so the opening rebuild shows as try 1, not 2.
            attempts = 0;
            restartAt(start);
            return;
        }
    }
    if (restartDue) {
        restartDue = false;
        // Copied because restartAt() rewinds the log the checkpoint lives in.
        const PracticeLog::Checkpoint last = log.lastCheckpoint();
        restartAt(last);
        return;
    }
    // A frozen, unstarted or finished run adds no progress, so a step that ends in a death cannot
    // also set a checkpoint.
    if (!waiting && scene.getIsGameStart() && !scene.getIsGameOver()) {
        log.noteProgress(scene.getScore());
        noteCheckpoint();
    }
}

void PracticeRun::noteCheckpoint() {
    const GameLayer* play = scene.getGameLayer();
    GameMapLayer* stage = play ? play->getGameMapLayer() : nullptr;
    const GamePlayer* player = stage ? stage->getPlayer() : nullptr;
    if (!player) return;
    // Looks only for the section after the last checkpoint, so sections are marked in order and at
    // most one per step. With section 2 marked, section 3 is tested until the player's x reaches
    // its left edge.
    const int next = log.lastCheckpoint().section + 1;
    const engine::TMXTiledMap* section = stage->getTiledMapAt(next);
    // Sections lie end to end in stage-layer space: one is reached when the player is on it.
    if (!section || section->getParent() != stage || player->getPositionX() < section->getPositionX()) return;
    // The score is kept as the value replay() must arrive at again.
    log.addCheckpoint(next, scene.getScore());
    showCheckpointMark();
}

// Rewinding comes first, since the replay and the held-touch test read the cut log. `checkpoint`
// must not refer into the log's own list, which the rewind shortens.
void PracticeRun::restartAt(const PracticeLog::Checkpoint& checkpoint) {
    log.rewindTo(checkpoint);
    waiting = false;
    GameLayer* play = scene.rebuildPlayLayer();
    ++attempts;
    showAttempts();
    showCheckpointMark();
    if (!play) return;
    // Frame 0 is the stage start: there is nothing to replay, and the run begins without a tap.
    if (checkpoint.frame == 0) {
        scene.gameTapStart();
        return;
    }
    if (replay(*play, checkpoint)) {
        waitForTap();
        return;
    }
    ENGINE_LOG_ERROR(
        "PRACTICE", "%s: stage %d: the record does not lead to section %d any more; practice starts at the start",
        PlayRecords::practiceRecordKey(scene.getStageNumber()).c_str(), scene.getStageNumber(), checkpoint.section);
    PlayRecords::setPracticeRecord(scene.getStageNumber(), std::string());
    log.clear();
    heldEffects.clear();
    showCheckpointMark();
    // The layer that was stepped to the wrong place is thrown away for a second fresh one; the
    // attempt count is not raised again.
    if (scene.rebuildPlayLayer()) scene.gameTapStart();
}

// Steps the director's own scheduler, so anything else scheduled on it advances by the replayed
// time too. It must not be called from inside a scheduler update.
bool PracticeRun::replay(GameLayer& play, const PracticeLog::Checkpoint& checkpoint) {
    const uint32_t frames = checkpoint.frame;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    SoundManager* sound = SoundManager::getInstance();
    replaying = true;
    sound->setEffectsHeld(true);
    const std::vector<PracticeLog::Entry>& inputs = log.inputs();
    size_t next = 0;
    // For a checkpoint at frame 300 this runs frames 0 to 299. `next` only moves forward, so the
    // inputs must be in frame order: an entry left behind would block those after it.
    for (uint32_t frame = 0; frame < frames; ++frame) {
        // Inputs came between frames, before the frame they are filed under.
        for (; next < inputs.size() && inputs[next].frame == frame; ++next) {
            const PracticeLog::Entry& entry = inputs[next];
            switch (entry.input) {
                case PracticeLog::Input::Start:
                    if (InputLayer* input = play.getInputLayer()) input->requestStart();
                    break;
                case PracticeLog::Input::Began:
                    play.touchBegan(entry.point);
                    break;
                case PracticeLog::Input::Moved:
                    play.touchMoved(entry.point);
                    break;
                case PracticeLog::Input::Ended:
                    play.touchEnded(entry.point);
                    break;
            }
        }
        scheduler->update(log.frameTime(frame));
        // The sound manager is given the same time as the game, so the held effects are as far
        // along as the run is.
        sound->passHeldTime(log.frameTime(frame));
    }
    heldEffects = sound->takeHeldEffects();
    sound->setEffectsHeld(false);
    replaying = false;
    return scene.getScore() == checkpoint.score && !scene.getIsGameOver();
}

void PracticeRun::waitForTap() {
    GameLayer* play = scene.getGameLayer();
    if (!play) return;
    std::function<void(const engine::Vec2&)> handOver;
    handingOver = touchHeldAt(log.inputs(), log.frameCount());
    if (handingOver) handOver = [this](const engine::Vec2& point) { releaseHeldTouch(point); };
    // The frozen run can be paused, and left from the pause menu, as a running one can.
    auto onPauseButton = [this](const engine::Vec2& point) {
        const engine::Menu* menu = scene.getPauseMenu();
        if (!menu || !menu->isEnabled()) return false;
        // The item boxes are in the menu's coordinates, so the touch is converted before the test.
        for (const engine::Node* item : menu->getChildren())
            if (item->getBoundingBox().containsPoint(menu->convertToNodeSpace(point))) return true;
        return false;
    };
    WaitLayer* wait = WaitLayer::create([this]() { resume(); }, handOver, onPauseButton);
    // Without the layer nothing has been paused yet, and the run simply goes on.
    if (!wait) return;
    waiting = true;
    // Only the play layer is frozen; the wait layer hangs on the scene, so its prompt keeps
    // blinking.
    setTreePaused(play, true);
    scene.setPauseButtonEnabled(true);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    if (engine::Sprite* prompt = engine::Sprite::createWithSpriteFrameName("main_taptostart.png")) {
        prompt->setPosition(win.width * 0.5f, win.height * 0.5f);
        wait->addChild(prompt);
        prompt->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::FadeIn::create(0.5f),
            engine::DelayTime::create(0.5f),
            engine::FadeOut::create(0.5f),
        })));
    }
    scene.addChild(wait, TAG_WAIT, TAG_WAIT);
}

void PracticeRun::resume() {
    if (!waiting) return;
    waiting = false;
    engine::Node* wait = scene.getChildByTag(TAG_WAIT);
    // A layer handing on the resuming touch stays, empty, until that touch is lifted.
    auto* holder = dynamic_cast<WaitLayer*>(wait);
    // The layer claimed the press, so it also gets the release. Removing it now would lose that
    // release, and the touch held in the play layer would not end.
    if (holder && handingOver)
        holder->removeAllChildrenWithCleanup(true);
    else
        scene.removeChildIfPresent(TAG_WAIT);
    if (GameLayer* play = scene.getGameLayer()) setTreePaused(play, false);
    scene.setPauseButtonEnabled(true);
    // What still sounds of the attempt that ended makes way for what sounds here.
    SoundManager* sound = SoundManager::getInstance();
    // Must come before the held effects are started, or it would silence them as well.
    sound->stopAllSound();
    sound->playHeldEffects(heldEffects);
    heldEffects.clear();
}

// Ends the touch whose press the play layer got from the recording, at the point where the
// player's own finger lifts.
void PracticeRun::releaseHeldTouch(const engine::Vec2& point) {
    scene.removeChildIfPresent(TAG_WAIT);
    if (GameLayer* play = scene.getGameLayer()) play->touchEnded(point);
}

void PracticeRun::showAttempts() {
    auto* label = dynamic_cast<engine::Label*>(scene.getChildByTag(TAG_ATTEMPTS));
    if (!label) return;
    char text[32];
    // Fits for any count: four characters, at most eleven for the number and the terminator.
    std::snprintf(text, sizeof text, "TRY %d", attempts);
    label->setString(text);
}

void PracticeRun::showCheckpointMark() {
    MeterSprite* meter = scene.getScoreMeter();
    if (!meter) return;
    // The old mark goes first, so the meter carries at most one, and none after a return to the
    // start.
    if (engine::Node* old = meter->getChildByName(MARK_NAME)) old->removeFromParentAndCleanup(true);
    const PracticeLog::Checkpoint& point = log.lastCheckpoint();
    if (point.frame == 0) return;
    const engine::Size size = meter->getContentSize();
    engine::LayerColor* mark = engine::LayerColor::create(engine::Color4B(255, 230, 0, 255), MARK_WIDTH, size.height);
    if (!mark) return;
    mark->setName(MARK_NAME);
    // A score of 10000 is the full width. On a meter 200 wide, a score of 2500 gives 50, less half
    // the mark's width: the mark starts at 49 and is centred on 50.
    mark->setPosition(size.width * static_cast<float>(point.score) / 10000.0f - MARK_WIDTH / 2, 0.0f);
    meter->addChild(mark, 10);
}
