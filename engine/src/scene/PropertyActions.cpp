/*
 * Interval actions that animate a node's scale and opacity. Creation stores only the requested
 * end; startWithTarget captures the node's current values, so the motion begins from whatever
 * state the node is in by then. From that start, update(t) interpolates linearly and writes the
 * result back to the node.
 */
#include <engine/Actions.h>
#include <engine/Node.h>

#include <algorithm>
#include <cmath>

namespace engine {

ScaleTo* ScaleTo::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    // NaN and infinity are refused because update would otherwise carry them into the node's
    // scale.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) return false;
    if (!initWithDuration(duration)) return false;
    endX_ = scaleX;
    endY_ = scaleY;
    return true;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // From 1 to 3 the delta is 2, so t = 0.5 gives 2; t is not clamped, so 1.1 overshoots to 3.2.
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) return;
    target_->setScaleX(startX_ + deltaX_ * t);
    target_->setScaleY(startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return create(duration, scale, scale); }

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return createAutoreleased<ScaleBy>(duration, scaleX, scaleY);
}

// endX_ / endY_ hold the factors here.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    // A scale of 2 with factor 3 gives a delta of 6 - 2 = 4, ending at 6.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createAutoreleased<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    if (!initWithDuration(duration)) return false;
    toOpacity_ = opacity;
    return true;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    fromOpacity_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!target_) return;
    // Eased progress may leave [0, 1]; the opacity must stay a byte. Truncating keeps both ends
    // exact: t = 1 gives the target opacity.
    const float value =
        static_cast<float>(fromOpacity_) + (static_cast<float>(toOpacity_) - static_cast<float>(fromOpacity_)) * t;
    // Clamping comes before the cast because converting an out-of-range float to uint8_t is
    // undefined: 255 to 0 at t = 1.1 gives -25.5, stored as 0.
    target_->setOpacity(static_cast<uint8_t>(std::clamp(value, 0.0f, 255.0f)));
}

FadeIn* FadeIn::create(float duration) { return createAutoreleased<FadeIn>(duration, uint8_t{255}); }

FadeOut* FadeOut::create(float duration) { return createAutoreleased<FadeOut>(duration, uint8_t{0}); }

}  // namespace engine
