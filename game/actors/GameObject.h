// A scripted sprite: it keeps the parameters of a small motion script from the stage map, parses
// the compact action-info string and runs the repeating motion as engine actions.
//
// Action-info format (the same for every action type):
//   duration "s" delay "s" dx "," dy [ "," step ]
// duration and delay in seconds, (dx, dy) the move offset in map pixels (divided by the content
// scale factor into points), step the angle step in whole degrees of a Rolling circle (read for
// Rolling only). Example: "2s0.5s0,-320" moves down by 320 pixels in 2 s after a 0.5 s pause.
#pragma once

#include <engine/Sprite.h>
#include <engine/Types.h>

#include <cstdint>
#include <string>
#include <vector>

class GameObject : public engine::Sprite {
public:
    enum ActionType : int32_t {
        None = 0,
        BackAndForth = 1,  // forever: wait, move by offset, wait 2, move back, end wait
        MoveOnce = 2,      // once: wait, move by offset; plays an approach sound
        Rolling = 4,       // forever: wait, once round a circle, end wait
        MoveLoop = 8,      // forever: wait, move by offset, end wait; wraps around vertically
    };

    // Tag of the motion action started by doSubAction.
    static constexpr int ACTION_TAG = 999;
    static constexpr const char* APPROACH_SOUND = "SE_Missile.mp3";

    ~GameObject() override;

    // Shows the sprite frame of that name; false when the cache has no such frame.
    bool initWithSpriteFrameName(const std::string& frameName);

    virtual float getActionFirstDelayTime() const { return actionFirstDelayTime; }
    virtual void setActionFirstDelayTime(float seconds) { actionFirstDelayTime = seconds; }
    virtual float getActionWait2DelayTime() const { return actionWait2DelayTime; }
    virtual void setActionWait2DelayTime(float seconds) { actionWait2DelayTime = seconds; }
    virtual float getActionEndDelayTime() const { return actionEndDelayTime; }
    virtual void setActionEndDelayTime(float seconds) { actionEndDelayTime = seconds; }
    virtual ActionType getActionType() const { return actionType; }
    virtual void setActionType(ActionType type) { actionType = type; }
    // The last action-info string that parsed successfully (empty before).
    virtual std::string getStringActionInfo() const { return stringActionInfo; }
    virtual float getActionDuration() const { return actionDuration; }
    virtual float getActionDelayTime() const { return actionDelayTime; }
    virtual engine::Vec2 getActionPos() const { return actionPos; }
    virtual int32_t getActionRollingInc() const { return actionRollingInc; }
    virtual bool getFlagSound() const { return flagSound; }

    // Parses `text` for the current action type (set the type first) and keeps it on success; on
    // failure the stored string stays as it was, though fields parsed before the fault keep their
    // new values.
    void setStringActionInfo(const std::string& text);
    // The parser: fills duration, delay, offset and (for Rolling) the step; false on a fault.
    bool loadStringActionInfo(ActionType type, const std::string& text);

    // Starts the script after the first delay (scaled by the parent's scale).
    void doAction();
    // Builds and runs the motion of the current action type now; the argument is not used.
    void doSubAction(float elapsed);
    // The control points of the Rolling circle, in the parent's space.
    std::vector<engine::Vec2> createRollingPointArray() const;

    // Per-frame work of MoveOnce (approach sound) and MoveLoop (vertical wrap-around) objects.
    void update(float dt) override;

protected:
    GameObject() = default;

private:
    void updateMoveLoop();
    void updateMoveOnce();

    float actionFirstDelayTime = 0.0f;
    float actionWait2DelayTime = 0.0f;
    float actionEndDelayTime = 0.0f;
    ActionType actionType = None;
    std::string stringActionInfo;
    float actionDuration = 0.0f;
    float actionDelayTime = 0.0f;
    engine::Vec2 actionPos;
    int32_t actionRollingInc = 1;
    bool flagSound = false;
};
