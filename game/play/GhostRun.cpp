/*
 * Replays a recorded run beside the player's by simulating a second, hidden stage in a machinery
 * of its own and copying that stage's player onto a tinted sprite in the shown one. Building
 * enters the hidden stage; after that the owner calls for one step at a time and reports the
 * player's start once. Both paths advance through the same single step, which feeds in the
 * recorded touches, moves the simulation and refreshes the sprite. When the replayed run ends, the
 * hidden stage is torn down and later calls do nothing.
 */
#include "play/GhostRun.h"

#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Scheduler.h>

#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "play/GameScene.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"

namespace {

const engine::Color3B FIGURE_TINT(210, 235, 255);

// Mutes the effects for the hidden stage's work and restores them after.
class MutedEffects {
public:
    MutedEffects() { SoundManager::getInstance()->setEffectsMuted(true); }
    ~MutedEffects() { SoundManager::getInstance()->setEffectsMuted(false); }
    MutedEffects(const MutedEffects&) = delete;
    MutedEffects& operator=(const MutedEffects&) = delete;
};

}  // namespace

std::unique_ptr<GhostRun> GhostRun::create(const GhostRecord& record, int stage, GameMapLayer& shown) {
    std::unique_ptr<GhostRun> ghost(new GhostRun(record, shown));
    if (!ghost->build(stage)) return nullptr;
    return ghost;
}

// Without the picture the replay still runs and keeps its score; only the sprite is missing.
GhostRun::GhostRun(const GhostRecord& record, GameMapLayer& shown) : record(record) {
    figure = engine::Sprite::createWithSpriteFrameName("main_player_stay.png");
    if (!figure) return;
    figure->setName(FIGURE_NAME);
    figure->setOpacity(FIGURE_OPACITY);
    figure->setColor(FIGURE_TINT);
    shown.addChild(figure.get(), Z_FIGURE);
}

GhostRun::~GhostRun() {
    letGo();
    if (figure) figure->removeFromParentAndCleanup(true);
}

bool GhostRun::build(int stage) {
    machinery = std::make_unique<engine::Machinery>();
    engine::Machinery::Scope scope(*machinery);
    MutedEffects muted;
    // Laid out as the play layer lays out the player's stage: at the origin of an untransformed
    // parent, so both stages measure the same course space.
    root = engine::Node::create();
    hidden = root ? GameMapLayer::create(stage) : nullptr;
    if (!hidden || !hidden->getPlayer()) {
        root.reset();
        machinery.reset();
        return false;
    }
    // The recorded run's speed and options, whatever they are now.
    machinery->getScheduler()->setTimeScale(record.timeScale);
    hidden->getPlayer()->setOneSwitchJet(record.oneSwitchJet);
    hidden->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    hidden->setPosition(0.0f, 0.0f);
    root->addChild(hidden, 1, 1);
    machinery->setRoot(root.get());
    engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
    // The score only rises and is final once the run has ended: 300 followed by 250 stays 300.
    events->addCustomEventListener(GameEvents::SCORE, [this](engine::EventCustom* event) {
        int value = 0;
        if (!ended && GameEvents::readInt(event, value) && value > score) score = value;
    });
    // Only a flag is set, because the event can arrive in the middle of a step of the stage that
    // letGo would destroy.
    events->addCustomEventListener(GameEvents::GAME_END, [this](engine::EventCustom*) { ended = true; });
    // No director runs this root as a scene, so it is entered by hand; letGo makes the matching
    // exit calls.
    root->onEnter();
    root->onEnterTransitionDidFinish();
    showFigure();
    return true;
}

void GhostRun::step() {
    if (!machinery) return;
    // Before its start the hidden run steps beside the player's wait, up to its own start step.
    if (!started && steps >= record.startStep) return;
    stepOnce();
}

void GhostRun::start() {
    // Catches up when the player starts earlier than the recorded run did: with startStep 120 and
    // a tap after 80 steps, the missing 40 run at once. A later tap finds the ghost already held
    // at 120.
    if (!machinery || started) return;
    while (machinery && steps < record.startStep) stepOnce();
    if (!machinery) return;
    started = true;
    engine::Machinery::Scope scope(*machinery);
    root->runAction(engine::Sequence::create({
        engine::DelayTime::create(GameScene::START_DELAY),
        engine::CallFunc::create([]() { GameEvents::dispatch(GameEvents::GAME_START); }),
    }));
}

void GhostRun::stepOnce() {
    {
        engine::Machinery::Scope scope(*machinery);
        MutedEffects muted;
        // The touches that reached the recorded run's stage came between its steps.
        const auto& touches = record.touches;
        // A touch stamped 130 is sent when 130 steps are done, just before the next one. nextTouch
        // moves on, so none is sent twice.
        for (; nextTouch < touches.size() && touches[nextTouch].step <= steps; ++nextTouch)
            GameEvents::dispatchPoint(touches[nextTouch].released ? GameEvents::TOUCH_ENDED : GameEvents::TOUCH_BEGAN,
                                      engine::Vec2());
        machinery->step(record.frameTime);
        ++steps;
        if (!ended) showFigure();
    }
    // Done after the scope above has closed, since this destroys the machinery; callers must test
    // it again after a step.
    if (ended) letGo();
}

const GamePlayer* GhostRun::getPlayer() const { return hidden ? hidden->getPlayer() : nullptr; }

void GhostRun::showFigure() {
    const GamePlayer* player = getPlayer();
    if (!figure || !player) return;
    if (engine::SpriteFrame* frame = player->getSpriteFrame()) figure->setSpriteFrame(frame);
    figure->setAnchorPoint(player->getAnchorPoint());
    figure->setPosition(player->getPosition());
    figure->setScaleX(player->getScaleX());
    figure->setScaleY(player->getScaleY());
    figure->setRotation(player->getRotation());
    figure->setFlippedX(player->isFlippedX());
}

// Can be called repeatedly. The root leaves and is released while its machinery still exists, and
// `hidden`, a plain pointer kept alive by the root, is cleared first.
void GhostRun::letGo() {
    if (!machinery) return;
    {
        engine::Machinery::Scope scope(*machinery);
        if (root) {
            root->onExitTransitionDidStart();
            root->onExit();
            root->cleanup();
        }
        machinery->setRoot(nullptr);
        hidden = nullptr;
        root.reset();
    }
    machinery.reset();
    if (figure) figure->setVisible(false);
}
