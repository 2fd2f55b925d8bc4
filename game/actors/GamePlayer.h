// The character the user steers. It never moves itself sideways: the stage scrolls the world and
// shifts it, and the stage's collision pass lands it, drops it and kills it. The player owns its
// status, its vertical motion for each status (integrated every frame once the run has started),
// its animation and sound for each status, and its reaction to the touch events.
#pragma once

#include <engine/Action.h>
#include <engine/Events.h>
#include <engine/Sprite.h>

#include <cstdint>

class GamePlayer : public engine::Sprite {
public:
    // The single-bit statuses. DoubleJump is a request only: it starts a high jump and the
    // stored status becomes Jump.
    enum Status : int32_t {
        Stay = 1,
        Run = 2,
        Fall = 4,
        Jump = 8,
        DoubleJump = 16,
        Kick = 32,
        Jet = 64,
        Die = 128,
    };

    // Share of the bounding box's width and height that the stage's collision tests use.
    static constexpr float COLLISION_RATE_W = 0.6f;

    // Frame times are clamped to this range before the motion is integrated, so a slow frame
    // slows the game down instead of lengthening the step.
    static constexpr float MIN_STEP = 0.016666668f;
    static constexpr float MAX_STEP = 0.025f;
    // A frame's dt clamped to that range. The range is of real time: it scales with the
    // scheduler's time scale, so a slow run's steps are not clamped back up to full speed.
    static float clampStep(float dt);

    // Action tags of the animations (equal to the status they belong to).
    static constexpr int TAG_STAY = Stay;
    static constexpr int TAG_RUN = Run;
    static constexpr int TAG_JUMP = Jump;
    static constexpr int TAG_DIE = Die;

    // A new player showing "main_player_stay.png", or null when that frame is missing.
    static GamePlayer* create();
    // Shows the stay frame and registers the "gameStart", "touchBegan" and "touchEnded"
    // listeners; false when the frame is missing.
    bool init() override;
    ~GamePlayer() override;

    // Changes the status and starts its motion and animation; a request for the status the
    // player is already in is ignored (except DoubleJump and Kick, which always restart).
    void setStatus(Status request);
    // The ground has stopped a fall: in jet mode a downward speed drops to 0, as a landing on
    // foot stops the fall; nothing in any other status or while rising.
    void stopJetFall();
    // Sets the run animation's speed (1.0 for a value that is not positive) at once when running.
    void setRunSpeed(float speed);
    // The running action tagged with the status value, or null.
    engine::Action* getPlayerAction(Status status) const;

    // Start the animation and sound of a status without changing the status; when none of the
    // frames exists they change nothing.
    void doStay();
    void doRun();
    void doJump(bool isDouble);
    void doKick();
    void doJet(bool isOn);
    void doDie();

    // Integrates the vertical motion of the current status.
    void update(float dt) override;

    virtual Status getStatus() const { return status; }
    virtual float getRunSpeed() const { return runSpeed; }
    virtual float getJumpAccel() const { return jumpAccel; }
    virtual float getJumpTopAirWalkRestTIme() const { return jumpTopAirWalkRestTime; }
    virtual float getJetInitWaitTime() const { return jetInitWaitTime; }
    virtual float getJetTime() const { return jetTime; }
    virtual float getLastJetSpeedY() const { return lastJetSpeedY; }
    virtual float getJetSpeedY() const { return jetSpeedY; }
    virtual bool isJetTouch() const { return jetTouch; }
    // One-switch jet: a tap turns the thrust on and the next one off, and releases do nothing.
    // Read from the player's options when the player is made.
    virtual bool isOneSwitchJet() const { return oneSwitchJet; }
    virtual void setOneSwitchJet(bool on) { oneSwitchJet = on; }
    // The run goes on after a pause, which silenced every effect: a one-switch thrust that the
    // pause left on sounds again. Nothing otherwise (a held thrust ended with the touch).
    void resumeFromPause();

protected:
    GamePlayer() = default;

private:
    void onGameStart(engine::EventCustom* event);
    void onTouchBegan(engine::EventCustom* event);
    void onTouchEnded(engine::EventCustom* event);
    void stepFallJumpDie(float step);
    void stepKick(float step);
    void stepJet(float step);
    void startJetThrust();
    void stopJetThrust();
    void toggleJetThrust();
    // Stops every running action and runs `action` with `tag`; nothing when action is null.
    bool replaceAnimation(engine::Action* action, int tag);
    void addKickEffect();

    Status status = Stay;
    float runSpeed = 1.0f;
    float jumpAccel = 0.0f;
    float jumpTopAirWalkRestTime = 0.0f;
    float jetInitWaitTime = 0.0f;
    float jetTime = 0.0f;
    float lastJetSpeedY = 0.0f;
    float jetSpeedY = 0.0f;
    bool jetTouch = false;
    bool oneSwitchJet = false;
};
