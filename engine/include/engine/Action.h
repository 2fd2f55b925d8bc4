// Timed actions: the base classes and the manager that steps them.
#pragma once

#include <engine/Ref.h>

#include <memory>

namespace engine {

class Node;

// An action changes its target over time. The manager steps it once a frame with the frame's dt;
// the first step after it starts counts as time zero (see ActionInterval).
class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual void startWithTarget(Node* target);
    virtual void stop();
    virtual bool isDone() const = 0;
    // Called by the manager every frame with the frame's dt.
    virtual void step(float dt) = 0;
    // Progress 0..1 for finite actions.
    virtual void update(float time) = 0;

    Node* getTarget() const { return target_; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    Node* target_ = nullptr;  // not retained: the manager keeps the target alive
    Node* originalTarget_ = nullptr;
    int tag_ = INVALID_TAG;
};

// An action with a known duration (instant actions have 0).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }

protected:
    float duration_ = 0.0f;
};

// Runs over `duration` seconds. The first step after start is time zero; later steps add dt
// (summed in double, see ElapsedTime.h). update() receives elapsed / duration clamped to [0, 1],
// and exactly 1 once the end is reached (at once for a zero duration).
class ActionInterval : public FiniteTimeAction {
public:
    bool initWithDuration(float duration);
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    double getElapsed() const { return elapsed_; }

protected:
    double elapsed_ = 0.0;
    bool firstTick_ = true;
};

// Runs once, on its first step.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    bool done_ = false;
};

// Holds every running action by target. Actions of a paused target do not step. Starting,
// stopping and removing targets during a step is safe.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    // Retains the action and the target until the action ends or is stopped.
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void removeAllActions();

    // Steps every running action; done actions are stopped and released.
    void update(float dt);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
