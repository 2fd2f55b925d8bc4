// Per-frame updates and timers, stepped once a frame by the director.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

class ActionManager;

// One frame's step: the action manager first, then the per-frame updates in the order they were
// scheduled, then the timers. Adding or removing updates or timers during the step is safe: an
// entry added during the step starts with the next frame; one removed is not called again.
// A per-frame update gets every frame's dt; a timer's first step after it is scheduled counts as
// time zero (as an action's does), so "once after 1 s" runs when the following frames add up to 1 s.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();

    // Steps everything with dt × the time scale.
    void update(float dt);

    // The factor every step's dt is multiplied by (1 by default): below 1 the whole game, its
    // actions and timers included, runs slower at the same number of steps a second, so a fixed
    // dt stays a fixed dt. A factor that is not positive and finite is refused (stays as it was).
    void setTimeScale(float scale);
    float getTimeScale() const { return timeScale_; }
    // The dt the step in progress (or the last one) was given, before the time scale: what
    // stepping the same frame again must pass.
    float getFrameTime() const { return frameTime_; }

    // Targets are opaque keys (usually a Node*); a paused target's entries do not run.
    void scheduleUpdate(void* target, const std::function<void(float)>& callback, bool paused);
    void unscheduleUpdate(void* target);
    void schedule(const std::function<void(float)>& callback, void* target, float interval, unsigned repeat,
                  float delay, bool paused, const std::string& key);
    void unschedule(const std::string& key, void* target);
    void unscheduleAllForTarget(void* target);  // its timers and its update
    bool isScheduled(const std::string& key, const void* target) const;
    void pauseTarget(void* target);
    void resumeTarget(void* target);
    bool isTargetPaused(const void* target) const;

    // The action manager stepped at the start of every update (owned by the director).
    void setActionManager(ActionManager* manager) { actionManager_ = manager; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    ActionManager* actionManager_ = nullptr;
    float timeScale_ = 1.0f;
    float frameTime_ = 0.0f;
};

}  // namespace engine
