#include <engine/Actions.h>
#include <engine/Node.h>

namespace engine {

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createAutoreleased<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    if (!initWithDuration(duration)) return false;
    delta_ = delta;
    return true;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startPosition_ = target->getPosition();
    previousPosition_ = startPosition_;
}

void MoveBy::update(float t) {
    if (!target_) return;
    // Whatever moved the node since the last step (another move, a wrap-around) shifts the
    // whole path, so the moves stack. Without such shifts the end is exactly start + delta.
    const Vec2 current = target_->getPosition();
    startPosition_ += current - previousPosition_;
    const Vec2 next = startPosition_ + delta_ * t;
    target_->setPosition(next);
    previousPosition_ = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createAutoreleased<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    if (!MoveBy::init(duration, Vec2())) return false;
    endPosition_ = position;
    return true;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = endPosition_ - target->getPosition();
}

}  // namespace engine
