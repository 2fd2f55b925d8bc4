/*
 * Drives the player sprite from a single status: setStatus gives each status its starting speeds
 * and mostly its animation, and update then integrates the vertical motion of that status frame by
 * frame. In Stay and Run, update moves nothing. Touch events feed the same state: on the ground,
 * in a fall or in a jump they only ask for a jump judgement, while in a kick or a jet flight they
 * change the speed directly. The do... methods swap the sprite's running action and start or stop
 * the matching sound. Stepping starts with the game-start event, which schedules update.
 */
#include "actors/GamePlayer.h"

#include <engine/Actions.h>
#include <engine/Animation.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Scheduler.h>

#include <algorithm>

#include "events/GameEvents.h"
#include "services/PlayOptions.h"
#include "services/SoundManager.h"
#include "ui/AnimateCreator.h"

namespace {

constexpr float FRAME_DELAY = 0.1f;

// Vertical speeds are in units of a quarter point per second for Fall, Jump and Die (the step
// multiplies them by 4) and a third for Kick; the terminal speed is the same for both.
constexpr float TERMINAL_SPEED = -150.0f;
// The factor 4 enters both the speed and the position step, so -100 acts as 16 * -100 = -1600
// points per second squared. JUMP_SPEED then starts at 400 points per second and peaks about 50
// points up after 0.25 s; HIGH_JUMP_SPEED reaches about 112 points after 0.375 s, before any
// hover.
constexpr float GRAVITY = -100.0f;
// With the factor 3 this acts as 9 * -150 = -1350 points per second squared, so a kick at
// HIGH_JUMP_SPEED starts at 450 points per second and peaks about 75 points up after a third of a
// second.
constexpr float KICK_GRAVITY = -150.0f;
constexpr float JUMP_SPEED = 100.0f;
constexpr float HIGH_JUMP_SPEED = 150.0f;
constexpr float HIGH_JUMP_HOVER = 0.075f;
constexpr float DIE_HOVER = 0.5f;
constexpr float JET_CLIMB_TIME = 0.5f;

constexpr const char* SE_FOOT_L = "SE_Foot_L.mp3";
constexpr const char* SE_FOOT_R = "SE_Foot_R.mp3";
constexpr const char* SE_JUMP = "SE_Jump.mp3";
constexpr const char* SE_SUPERJUMP = "SE_Superjump.mp3";
constexpr const char* SE_KICK = "SE_Jump2.mp3";
constexpr const char* SE_JET = "SE_Jet.mp3";
constexpr const char* SE_DEAD = "SE_Dead.mp3";

void playSound(const char* file) { SoundManager::getInstance()->playSound(file); }

}  // namespace

// The player comes back autoreleased, so the caller must add it to a parent or retain it to keep
// it; null when init fails.
GamePlayer* GamePlayer::create() {
    GamePlayer* player = new GamePlayer();
    if (player->init()) {
        player->autorelease();
        return player;
    }
    delete player;
    return nullptr;
}

bool GamePlayer::init() {
    // Checked before any listener is registered, so a player that create deletes has left no
    // handler pointing at it.
    if (!initWithSpriteFrameName("main_player_stay.png")) return false;
    // Read once here, so a later change of the option does not reach this player.
    oneSwitchJet = PlayOptions::getOneSwitchJet();
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    auto listen = [&](const char* name, void (GamePlayer::*handler)(engine::EventCustom*)) {
        dispatcher->addEventListenerWithSceneGraphPriority(
            engine::EventListenerCustom::create(
                name, [this, handler](engine::EventCustom* event) { (this->*handler)(event); }),
            this);
    };
    listen(GameEvents::GAME_START, &GamePlayer::onGameStart);
    listen(GameEvents::TOUCH_BEGAN, &GamePlayer::onTouchBegan);
    listen(GameEvents::TOUCH_ENDED, &GamePlayer::onTouchEnded);
    return true;
}

GamePlayer::~GamePlayer() {
    stopAllActions();
    unscheduleUpdate();
}

// --- status ----------------------------------------------------------------------------------

void GamePlayer::stopJetFall() {
    if (status != Jet || jetSpeedY >= 0.0f) return;
    // The speed restarts from rest whichever way the thrust points.
    jetSpeedY = 0.0f;
    // stepJet rebuilds jetSpeedY from lastJetSpeedY and jetTime, so clearing jetSpeedY alone would
    // be undone by the next step.
    lastJetSpeedY = 0.0f;
    jetTime = 0.0f;
}

// Most requests for the current status return early, so repeating them every frame restarts
// neither speed nor animation. DoubleJump and Kick have no such check and launch again each time.
void GamePlayer::setStatus(Status request) {
    const Status previous = status;
    switch (request) {
        case Stay:
            if (status == Stay) return;
            status = Stay;
            jumpAccel = 0.0f;
            jumpTopAirWalkRestTime = 0.0f;
            jetTime = 0.0f;
            lastJetSpeedY = 0.0f;
            jetSpeedY = 0.0f;
            jetTouch = false;
            doStay();
            break;
        case Run:
            if (status == Run) return;
            status = Run;
            jumpAccel = 0.0f;
            jumpTopAirWalkRestTime = 0.0f;
            // Coming from Fall the run animation is still playing.
            if (previous != Fall) doRun();
            break;
        case Fall:
            if (status == Fall) return;
            status = Fall;
            jumpAccel = 0.0f;
            jumpTopAirWalkRestTime = 0.0f;
            break;
        case Jump:
            if (status == Jump) return;
            status = Jump;
            jumpAccel = JUMP_SPEED;
            jumpTopAirWalkRestTime = 0.0f;
            doJump(false);
            break;
        case DoubleJump:
            // A double jump is kept as Jump, so a plain Jump request during it is ignored, while
            // DoubleJump during a plain jump relaunches the player.
            status = Jump;
            jumpAccel = HIGH_JUMP_SPEED;
            jumpTopAirWalkRestTime = HIGH_JUMP_HOVER;
            doJump(true);
            break;
        case Kick:
            // Only the motion is set here; the kick animation, sound and effect come from doKick
            // when a touch arrives in this status.
            status = Kick;
            jumpAccel = HIGH_JUMP_SPEED;
            jumpTopAirWalkRestTime = 0.0f;
            break;
        case Jet:
            if (status == Jet) return;
            status = Jet;
            jumpAccel = 0.0f;
            jumpTopAirWalkRestTime = 0.0f;
            // A one-switch thrust left on from an earlier flight must not carry into this one.
            if (oneSwitchJet) jetTouch = false;
            // While this time runs, stepJet thrusts upward whether or not the screen is touched.
            jetInitWaitTime = JET_CLIMB_TIME;
            jetTime = 0.0f;
            doJet(true);
            break;
        case Die:
            if (status == Die) return;
            status = Die;
            jumpAccel = JUMP_SPEED;
            jumpTopAirWalkRestTime = DIE_HOVER;
            doDie();
            break;
        default:
            break;
    }
}

void GamePlayer::setRunSpeed(float speed) {
    // Zero, negative and NaN speeds all become 1. The value is stored in any status, and doRun
    // applies it when the next run animation starts.
    runSpeed = speed > 0.0f ? speed : 1.0f;
    if (status != Run) return;
    // Kick and jet animations also carry TAG_RUN but are not Speed actions, hence the checked
    // cast.
    if (auto* speedAction = dynamic_cast<engine::Speed*>(getActionByTag(TAG_RUN))) speedAction->setSpeed(runSpeed);
}

// The status value itself serves as the action tag, so an animation is found only if its TAG_
// constant has the same number.
engine::Action* GamePlayer::getPlayerAction(Status which) const { return getActionByTag(static_cast<int>(which)); }

// --- motion ----------------------------------------------------------------------------------

float GamePlayer::clampStep(float dt) {
    // The bounds shrink and grow with the time scale: at 0.5 both are halved, so slow motion is
    // not pushed back up by MIN_STEP. std::clamp needs them in order, so the scale must not be
    // negative.
    const float scale = engine::Director::getInstance()->getScheduler()->getTimeScale();
    return std::clamp(dt, MIN_STEP * scale, MAX_STEP * scale);
}

void GamePlayer::update(float dt) {
    const float step = clampStep(dt);
    switch (status) {
        case Fall:
        case Jump:
        case Die:
            stepFallJumpDie(step);
            break;
        case Kick:
            stepKick(step);
            break;
        case Jet:
            stepJet(step);
            break;
        default:
            break;  // Stay and Run: the stage moves the player
    }
}

void GamePlayer::stepFallJumpDie(float step) {
    const float k = 4.0f * step;
    // The position moves with the speed from before gravity is applied. With a step of 1/60 s, a
    // jump first rises 100 / 15 = 6.67 points, then its speed drops from 100 to 93.33.
    setPositionY(getPositionY() + k * jumpAccel);
    const float next = jumpAccel + k * GRAVITY;
    // At the top of the jump the speed is held while the hover time lasts.
    if (jumpAccel >= 0.0f && next < 0.0f && jumpTopAirWalkRestTime > 0.0f)
        jumpTopAirWalkRestTime -= step;
    else
        jumpAccel = next;
    if (jumpAccel < TERMINAL_SPEED) jumpAccel = TERMINAL_SPEED;
}

void GamePlayer::stepKick(float step) {
    const float k = 3.0f * step;
    setPositionY(getPositionY() + k * jumpAccel);
    const float previous = jumpAccel;
    jumpAccel = previous + k * KICK_GRAVITY;
    // True only in the step where the speed passes from rising to not rising, so the animation is
    // swapped once per kick.
    if (previous > 0.0f && jumpAccel <= 0.0f) {
        // The top of the kick jump shows the rest of the kick.
        if (engine::Animate* top =
                AnimateCreator::createAnimate({"main_player_kick_2.png", "main_player_kick_3.png"}, FRAME_DELAY)) {
            // This swap does not go through replaceAnimation, so the new action gets no tag and
            // can't be found under TAG_RUN.
            stopAllActions();
            runAction(top);
        }
    }
    if (jumpAccel < TERMINAL_SPEED) jumpAccel = TERMINAL_SPEED;
}

void GamePlayer::stepJet(float step) {
    // jetTime is a weighted clock, not seconds: it gains 25 per second, which times 15 below gives
    // 375 points per second squared.
    jetTime += step * 10.0f * 2.5f;
    if (jetTouch || jetInitWaitTime > 0.0f) {
        if (jetInitWaitTime > 0.0f) {
            jetInitWaitTime -= step;
            if (jetInitWaitTime < 0.0f) {
                // The forced climb ends in a glide even if the screen is still held. With the
                // one switch, a tap during the climb asked for the thrust to stay on after it.
                jetTouch = oneSwitchJet && jetTouch;
                jetInitWaitTime = 0.0f;
                jetTime = 0.0f;
                // The speed reached becomes the new base together with the zeroed clock. A climb
                // from rest has jetTime near 12.5 and a speed near 187.5; without the new base,
                // the change of sign would throw it to about -187.5 at once.
                lastJetSpeedY = jetSpeedY;
                if (!jetTouch) doJet(false);
            }
        }
        // Thrust against a sinking player runs the clock at 43.75 per second instead of 25, so the
        // fall is turned round faster.
        if (jetSpeedY < 0.0f) jetTime += step * 7.5f * 2.5f;
    } else if (jetSpeedY > 0.0f) {
        // A glide that is still rising runs the clock at 37.5 per second, so the climb dies away
        // faster than the later sinking builds up.
        jetTime += step * 5.0f * 2.5f;
    }
    // Tested again because the block above may just have ended the climb.
    const float sign = (jetTouch || jetInitWaitTime > 0.0f) ? 1.0f : -1.0f;
    jetSpeedY = lastJetSpeedY + jetTime * 15.0f * sign;
    setPositionY(getPositionY() + step * jetSpeedY);
}

// --- touches ---------------------------------------------------------------------------------

void GamePlayer::onGameStart(engine::EventCustom*) { scheduleUpdate(); }

void GamePlayer::onTouchBegan(engine::EventCustom* event) {
    if (!GameEvents::hasPayload(event)) return;
    switch (status) {
        case Run:
        case Fall:
        case Jump:
            // The status is not changed here; a jump happens only once setStatus is called with
            // it.
            GameEvents::dispatch(GameEvents::JUMP_JUDGE);
            break;
        case Kick:
            status = Kick;
            jumpAccel = HIGH_JUMP_SPEED;
            jumpTopAirWalkRestTime = 0.0f;
            doKick();
            break;
        case Jet:
            if (oneSwitchJet)
                toggleJetThrust();
            else
                startJetThrust();
            break;
        default:
            break;
    }
}

void GamePlayer::onTouchEnded(engine::EventCustom* event) {
    if (!GameEvents::hasPayload(event)) return;
    // A release during the forced climb is ignored because the climb ends in a glide by itself;
    // with the one switch only taps count.
    if (status != Jet || jetInitWaitTime > 0.0f || oneSwitchJet) return;
    stopJetThrust();
}

void GamePlayer::startJetThrust() {
    jetTouch = true;
    // During the climb the clock is already running upward from its own base, so it is left alone.
    if (jetInitWaitTime <= 0.0f) {
        jetTime = 0.0f;
        lastJetSpeedY = jetSpeedY;
    }
    doJet(true);
}

void GamePlayer::stopJetThrust() {
    // Saved before the clock restarts, so the glide begins at the speed the thrust had reached.
    lastJetSpeedY = jetSpeedY;
    jetTouch = false;
    jetTime = 0.0f;
    doJet(false);
}

void GamePlayer::resumeFromPause() {
    // Only a one-switch flight that is thrusting gets its flame and hiss restarted; a glide stays
    // silent.
    if (!oneSwitchJet || status != Jet || !(jetTouch || jetInitWaitTime > 0.0f)) return;
    // The paused hiss would come back with the next resume of every effect: it goes first.
    SoundManager::getInstance()->stopSound(SE_JET);
    doJet(true);
}

void GamePlayer::toggleJetThrust() {
    // The climb thrusts whatever the switch says; a tap during it only chooses whether the
    // thrust stays on once the climb is over, so the flame and its sound are not restarted.
    if (jetInitWaitTime > 0.0f) {
        // Two taps within the climb cancel each other out.
        jetTouch = !jetTouch;
        return;
    }
    if (jetTouch)
        stopJetThrust();
    else
        startJetThrust();
}

// --- animations ------------------------------------------------------------------------------

bool GamePlayer::replaceAnimation(engine::Action* action, int tag) {
    // On a null action the old animation keeps running. Otherwise every action on the sprite is
    // stopped, not just the one with this tag.
    if (!action) return false;
    stopAllActions();
    action->setTag(tag);
    runAction(action);
    return true;
}

void GamePlayer::doStay() {
    replaceAnimation(AnimateCreator::createAnimate({"main_player_stay.png"}, FRAME_DELAY), TAG_STAY);
}

void GamePlayer::doRun() {
    using namespace engine;
    Animate* animation = AnimateCreator::createAnimate("main_player_run_%d.png", 1, 4, FRAME_DELAY);
    if (!animation) return;
    // Footsteps sound only while the player is really running, not while the run animation
    // carries on through a fall.
    auto footstep = [this](const char* file) {
        // The callback holds a bare this pointer; the action runs on the player itself, and the
        // destructor stops all actions.
        return CallFunc::create([this, file]() {
            if (status == Run) playSound(file);
        });
    };
    Sequence* footsteps = Sequence::create(
        {footstep(SE_FOOT_L), DelayTime::create(FRAME_DELAY), footstep(SE_FOOT_R), DelayTime::create(FRAME_DELAY),
         footstep(SE_FOOT_L), DelayTime::create(FRAME_DELAY), footstep(SE_FOOT_R), DelayTime::create(FRAME_DELAY)});
    Spawn* cycle = Spawn::create({animation, footsteps});
    // Speed wraps the footsteps along with the frames, so they stay in time: at runSpeed 2 a foot
    // lands every 0.05 s instead of every 0.1 s.
    replaceAnimation(Speed::create(RepeatForever::create(cycle), runSpeed), TAG_RUN);
}

void GamePlayer::doJump(bool isDouble) {
    using namespace engine;
    Animate* animation = AnimateCreator::createAnimate("main_player_jump_%d.png", 1, 2, FRAME_DELAY);
    // Without the frames the sound is skipped too, and the previous animation goes on.
    if (!animation) return;
    const char* sound = isDouble ? SE_SUPERJUMP : SE_JUMP;
    replaceAnimation(Spawn::create({animation, CallFunc::create([sound]() { playSound(sound); })}), TAG_JUMP);
}

void GamePlayer::doKick() {
    using namespace engine;
    Animate* animation = AnimateCreator::createAnimate({"main_player_kick_1.png"}, FRAME_DELAY);
    if (!animation) return;
    replaceAnimation(Spawn::create({animation, CallFunc::create([]() { playSound(SE_KICK); })}), TAG_RUN);
    addKickEffect();
}

void GamePlayer::addKickEffect() {
    using namespace engine;
    Node* parent = getParent();
    if (!parent) return;
    Sprite* effect = Sprite::createWithSpriteFrameName("main_effect_kick_1.png");
    if (!effect) return;
    const Rect box = getBoundingBox();
    effect->setPosition(box.getMinX() + box.size.width * 0.5f, box.getMinY());
    effect->setScaleX(getScaleX());
    effect->setScaleY(getScaleY());
    // The effect hangs on the parent, so it stays where the kick happened while the player moves
    // on, one level behind the player.
    parent->addChild(effect, getLocalZOrder() - 1);
    // Without its frames the effect stays, still and visible.
    if (Animate* animation = AnimateCreator::createAnimate("main_effect_kick_%d.png", 1, 2, FRAME_DELAY))
        effect->runAction(Sequence::create({animation, FadeOut::create(0.2f), RemoveSelf::create()}));
}

void GamePlayer::doJet(bool isOn) {
    using namespace engine;
    // Repeated numbers hold a frame longer: the thrust loop lasts 0.7 s and the glide loop 0.4 s.
    const std::vector<int> frames = isOn ? std::vector<int>{1, 2, 2, 2, 2, 1, 3} : std::vector<int>{1, 3, 3, 3};
    Animate* animation =
        AnimateCreator::createAnimate(AnimateCreator::frameNames("main_player_jet_%d.png", frames), FRAME_DELAY);
    if (!animation) return;
    replaceAnimation(RepeatForever::create(animation), TAG_RUN);
    if (isOn)
        playSound(SE_JET);
    else
        SoundManager::getInstance()->stopSound(SE_JET);
}

void GamePlayer::doDie() {
    using namespace engine;
    Animate* animation = AnimateCreator::createAnimate("main_player_die_%d.png", 1, 2, FRAME_DELAY);
    if (!animation) return;
    // The sound sits in a Spawn that is not repeated, so it plays once per death.
    replaceAnimation(Spawn::create({animation, CallFunc::create([]() { playSound(SE_DEAD); })}), TAG_DIE);
}
