// Wrappers that reshape the progress of an interval action.
#include <engine/Actions.h>
#include <engine/DeterministicMath.h>

#include <cmath>

namespace engine {

namespace {

constexpr float BACK_OVERSHOOT = 1.70158f;

// Power curves are only defined for t >= 0; an inner overshooting ease may pass a little less.
float powerCurve(float t, float exponent) { return t <= 0.0f ? t : dmath::powf(t, exponent); }

bool isUsableRate(float rate) { return std::isfinite(rate) && rate > 0.0f; }

template <class T>
T* createEase(ActionInterval* action) {
    T* ease = new T();
    if (!ease->init(action)) {
        delete ease;
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

}  // namespace

bool ActionEase::init(ActionInterval* action) {
    if (!action || !initWithDuration(action->getDuration())) return false;
    action->retain();
    inner_ = action;
    return true;
}

ActionEase::~ActionEase() {
    if (inner_) inner_->release();
}

void ActionEase::startWithTarget(Node* target) {
    if (target_) inner_->stop();
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    if (!isUsableRate(rate)) return nullptr;
    EaseIn* ease = createEase<EaseIn>(action);
    if (ease) ease->rate_ = rate;
    return ease;
}

void EaseIn::update(float t) {
    if (target_) inner_->update(powerCurve(t, rate_));
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    if (!isUsableRate(rate)) return nullptr;
    EaseOut* ease = createEase<EaseOut>(action);
    if (ease) ease->rate_ = rate;
    return ease;
}

void EaseOut::update(float t) {
    if (target_) inner_->update(powerCurve(t, 1.0f / rate_));
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    if (!isUsableRate(rate)) return nullptr;
    EaseInOut* ease = createEase<EaseInOut>(action);
    if (ease) ease->rate_ = rate;
    return ease;
}

// The ease-in curve squeezed into the first half, its mirror image into the second.
void EaseInOut::update(float t) {
    if (!target_) return;
    const float doubled = t * 2.0f;
    const float eased =
        doubled < 1.0f ? 0.5f * powerCurve(doubled, rate_) : 1.0f - 0.5f * powerCurve(2.0f - doubled, rate_);
    inner_->update(eased);
}

EaseBackIn* EaseBackIn::create(ActionInterval* action) { return createEase<EaseBackIn>(action); }

// Dips below 0 before rising to 1; the end is pinned so float rounding cannot overshoot it.
void EaseBackIn::update(float t) {
    if (!target_) return;
    const float eased = t == 1.0f ? 1.0f : t * t * ((BACK_OVERSHOOT + 1.0f) * t - BACK_OVERSHOOT);
    inner_->update(eased);
}

}  // namespace engine
