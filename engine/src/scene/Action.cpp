#include <engine/Action.h>
#include <engine/ElapsedTime.h>

#include <algorithm>
#include <cmath>

namespace engine {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

// A stopped action has no target; composite actions test for this after calling into their
// members, because a member (a call-back, a remove-self) may stop the whole tree mid-update.
void Action::stop() { target_ = nullptr; }

bool ActionInterval::initWithDuration(float duration) {
    if (!std::isfinite(duration)) return false;
    duration_ = std::max(duration, 0.0f);
    return true;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.0;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    // The first step after a start is time zero, whatever dt the frame had.
    if (firstTick_) {
        firstTick_ = false;
        elapsed_ = 0.0;
    } else {
        elapsed_ += dt;
    }
    const float progress =
        hasReached(elapsed_, duration_) ? 1.0f : std::clamp(static_cast<float>(elapsed_ / duration_), 0.0f, 1.0f);
    update(progress);
}

bool ActionInterval::isDone() const { return !firstTick_ && hasReached(elapsed_, duration_); }

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float) {
    // Marked done first: the update may stop or restart this very action.
    done_ = true;
    update(1.0f);
}

}  // namespace engine
