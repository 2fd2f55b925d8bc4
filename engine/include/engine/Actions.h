// The concrete actions. Each `create` returns an autoreleased action, or null on bad arguments
// (a null inner action, an empty list).
//
// Moves are stackable: every step adds the change in the move's own progress to the target's
// current position, so a move and code that shifts the node combine instead of overwriting.
#pragma once

#include <engine/Action.h>
#include <engine/Types.h>

#include <functional>
#include <initializer_list>
#include <vector>

namespace engine {

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_;
    Vec2 startPosition_;
    Vec2 previousPosition_;
};

// Fixes its offset (end − position at start) when it starts, then moves like MoveBy.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    void startWithTarget(Node* target) override;

protected:
    Vec2 endPosition_;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float startX_ = 1, startY_ = 1, endX_ = 1, endY_ = 1, deltaX_ = 0, deltaY_ = 0;
};

// Multiplies the scale at start by the given factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    void startWithTarget(Node* target) override;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t fromOpacity_ = 255;
    uint8_t toOpacity_ = 255;
};

// To 255 from the opacity at start.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
};

// To 0 from the opacity at start.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    void update(float t) override;
};

// Runs its actions one after another; left-over time of one passes to the next.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    std::vector<FiniteTimeAction*> actions_;  // retained
    std::vector<float> ends_;                 // cumulative end time of each action
    int current_ = -1;

private:
    void stopCurrent();
    bool currentFinished_ = false;  // the current action got its last update and was stopped
};

// Runs its actions in parallel; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    bool init(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;

protected:
    std::vector<FiniteTimeAction*> actions_;  // retained

private:
    void stopUnfinished();
    std::vector<char> finished_;  // per member: got its last update and was stopped
};

class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    bool init(FiniteTimeAction* action, unsigned times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;

protected:
    FiniteTimeAction* inner_ = nullptr;  // retained
    unsigned times_ = 0;
    unsigned total_ = 0;
};

// Restarts its inner action whenever it ends, carrying the time left over.
class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionInterval* inner_ = nullptr;  // retained
};

// Steps its inner action at dt × speed; the speed may change while it runs.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    bool init(ActionInterval* action, float speed);
    ~Speed() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    void update(float) override {}
    bool isDone() const override;
    float getSpeed() const { return speed_; }
    void setSpeed(float speed) { speed_ = speed; }
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionInterval* inner_ = nullptr;  // retained
    float speed_ = 1.0f;
};

class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& callback);
    void update(float t) override;

protected:
    std::function<void()> callback_;
};

// Removes its target from its parent with clean-up.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create();
    void update(float t) override;
};

class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

// A Catmull-Rom spline through absolute points (tension 0.5). Each segment between two points
// takes an equal share of the duration; the end points are repeated for the first and last segment.
// Like moves it is stackable: it adds the change of the curve point to the current position.
class CatmullRomTo : public ActionInterval {
public:
    static CatmullRomTo* create(float duration, const std::vector<Vec2>& points);
    bool init(float duration, const std::vector<Vec2>& points);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    std::vector<Vec2> points_;
    Vec2 previousPoint_;  // the position the last step set

private:
    // The curve at progress t (0 = first point, 1 = last).
    Vec2 pointAt(float t) const;
    Vec2 accumulatedShift_;  // what others moved the node by since the start
};

// Wraps an interval action and reshapes its progress.
class ActionEase : public ActionInterval {
public:
    bool init(ActionInterval* action);
    ~ActionEase() override;
    void startWithTarget(Node* target) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return inner_; }

protected:
    ActionInterval* inner_ = nullptr;  // retained
};

class EaseIn : public ActionEase {  // t^rate
public:
    static EaseIn* create(ActionInterval* action, float rate);
    void update(float t) override;

protected:
    float rate_ = 2.0f;
};

class EaseOut : public ActionEase {  // t^(1/rate)
public:
    static EaseOut* create(ActionInterval* action, float rate);
    void update(float t) override;

protected:
    float rate_ = 2.0f;
};

class EaseInOut : public ActionEase {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    void update(float t) override;

protected:
    float rate_ = 2.0f;
};

class EaseBackIn : public ActionEase {  // overshoot 1.70158
public:
    static EaseBackIn* create(ActionInterval* action);
    void update(float t) override;
};

}  // namespace engine
