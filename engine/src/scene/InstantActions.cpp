// Actions that do their work in one step: call-back, remove-self, show and hide.
#include <engine/Actions.h>
#include <engine/Node.h>

namespace engine {

namespace {

template <class T>
T* createInstant() {
    T* action = new T();
    action->autorelease();
    return action;
}

}  // namespace

CallFunc* CallFunc::create(const std::function<void()>& callback) {
    CallFunc* action = createInstant<CallFunc>();
    action->callback_ = callback;
    return action;
}

// The manager keeps this action alive until the end of the step, so the callback may stop it,
// or every action of the target.
void CallFunc::update(float) {
    if (target_ && callback_) callback_();
}

RemoveSelf* RemoveSelf::create() { return createInstant<RemoveSelf>(); }

void RemoveSelf::update(float) {
    if (target_ && target_->getParent()) target_->removeFromParentAndCleanup(true);
}

Show* Show::create() { return createInstant<Show>(); }

void Show::update(float) {
    if (target_) target_->setVisible(true);
}

Hide* Hide::create() { return createInstant<Hide>(); }

void Hide::update(float) {
    if (target_) target_->setVisible(false);
}

}  // namespace engine
