// Synchronous dispatch of touches, keys and custom events to listeners.
#pragma once

#include <engine/Events.h>

#include <functional>
#include <memory>
#include <string>

namespace engine {

// Scene-graph listeners belong to a node and are called only while it is running and not
// paused, front to back (the node drawn in front first; one node's listeners in the order they
// were added). Fixed-priority listeners run after the scene-graph ones for touches and keys, in
// ascending priority. A listener added during a dispatch takes part from the next dispatch; one
// removed during a dispatch is not called again. Dispatch is re-entrant.
class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    // The dispatcher retains the listener until it is removed.
    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    // priority must not be 0.
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // A fixed-priority (1) custom listener; returns it so it can be removed again.
    EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                                const std::function<void(EventCustom*)>& callback);

    // Removing a listener that is not registered (or null) does nothing.
    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& eventName);
    // Removes every listener that was added (the engine keeps none of its own here).
    void removeAllEventListeners();
    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    // Sends an event to the listeners of its kind; nothing happens while disabled or for null.
    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

    // While disabled nothing is dispatched (the director disables it during scene transitions
    // for touches only; see isTouchBlocked).
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEnabled() const { return enabled_; }
    void setTouchBlocked(bool blocked) { touchBlocked_ = blocked; }
    bool isTouchBlocked() const { return touchBlocked_; }

    size_t getListenerCount() const;

    // Ranks scene-graph listeners by their place under `root` instead of the running scene (a
    // dispatcher of a tree that is not in the scene); null goes back to the running scene. Not
    // retained.
    void setOrderRoot(const Node* root);

    // Called with every custom event as its dispatch begins, before any listener, so nested
    // dispatches are seen in the order they start (the program's trace records the game's events
    // with it). It is not a listener: removeAllEventListeners keeps it. Empty removes it.
    using CustomEventObserver = std::function<void(const EventCustom& event)>;
    void setCustomEventObserver(CustomEventObserver observer) { customEventObserver_ = std::move(observer); }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool enabled_ = true;
    bool touchBlocked_ = false;
    CustomEventObserver customEventObserver_;
};

}  // namespace engine
