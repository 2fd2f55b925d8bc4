/*
 * Creates the listener objects that handlers are attached to. Each create hands back an
 * autoreleased listener, so a caller that wants to keep it must retain it or register it before
 * the pool drains; registering makes the dispatcher hold a reference.
 */
#include <engine/Events.h>

namespace engine {

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    auto* listener = new EventListenerTouchOneByOne();
    listener->autorelease();
    return listener;
}

EventListenerTouchAllAtOnce* EventListenerTouchAllAtOnce::create() {
    auto* listener = new EventListenerTouchAllAtOnce();
    listener->autorelease();
    return listener;
}

EventListenerKeyboard* EventListenerKeyboard::create() {
    auto* listener = new EventListenerKeyboard();
    listener->autorelease();
    return listener;
}

EventListenerCustom* EventListenerCustom::create(const std::string& eventName,
                                                 const std::function<void(EventCustom*)>& callback) {
    auto* listener = new EventListenerCustom();
    listener->eventName_ = eventName;
    listener->onEvent = callback;
    listener->autorelease();
    return listener;
}

}  // namespace engine
