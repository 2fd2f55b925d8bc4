#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/TouchInput.h>

#include <vector>

namespace engine {

namespace {

constexpr size_t MAX_TOUCHES = 15;

// While the director blocks touches for a transition, the dispatcher still ends the touches
// that began before it (as cancelled), so claimers never hold a touch that never ends.
void dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    EventTouch event(code, touches);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace

TouchInput::~TouchInput() {
    for (auto& entry : touches_) entry.second->release();
    touches_.clear();
}

void TouchInput::touchDown(int id, const Vec2& location) {
    // During a transition a new touch is dropped for good: its moves and end are not tracked.
    if (Director::getInstance()->isInTransition()) return;
    if (touches_.count(id) || touches_.size() >= MAX_TOUCHES) return;
    Touch* touch = new Touch(id, location);
    touches_[id] = touch;
    RefPtr<Touch> keep(touch);  // a handler may cancel every touch
    dispatchTouches(EventTouch::EventCode::Began, {touch});
}

void TouchInput::touchMove(int id, const Vec2& location) {
    const auto found = touches_.find(id);
    if (found == touches_.end()) return;
    RefPtr<Touch> touch(found->second);
    touch->moveTo(location);
    dispatchTouches(EventTouch::EventCode::Moved, {touch.get()});
}

void TouchInput::touchUp(int id, const Vec2& location) {
    const auto found = touches_.find(id);
    if (found == touches_.end()) return;
    // Forgotten before the dispatch so a handler that cancels all touches does not see it twice;
    // the map's reference moves to `touch`.
    RefPtr<Touch> touch(found->second);
    found->second->release();
    touches_.erase(found);
    touch->moveTo(location);
    dispatchTouches(EventTouch::EventCode::Ended, {touch.get()});
}

void TouchInput::touchCancel(int id) {
    const auto found = touches_.find(id);
    if (found == touches_.end()) return;
    RefPtr<Touch> touch(found->second);
    found->second->release();
    touches_.erase(found);
    dispatchTouches(EventTouch::EventCode::Cancelled, {touch.get()});
}

void TouchInput::cancelAll() {
    std::vector<RefPtr<Touch>> cancelled;
    std::vector<Touch*> touches;
    for (auto& entry : touches_) {
        cancelled.emplace_back(entry.second);
        touches.push_back(entry.second);
        entry.second->release();
    }
    touches_.clear();
    dispatchTouches(EventTouch::EventCode::Cancelled, touches);
}

void TouchInput::keyDown(KeyCode key) {
    EventKeyboard event(key, true);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void TouchInput::keyUp(KeyCode key) {
    EventKeyboard event(key, false);
    Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

}  // namespace engine
