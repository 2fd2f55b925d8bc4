/*
 * Delivers touch, keyboard and custom events to registered listeners. Registration retains a
 * listener in one list and, if it belongs to a node, also enters it in a table by node.
 * dispatchEvent hands the event to the routine for its type, which takes an ordered snapshot of
 * the matching listeners and looks at each one's current state just before calling it. Handlers
 * may therefore add, remove or pause listeners, or dispatch further events. Nested dispatches
 * share a depth counter, which holds back the release of removed listeners until the outermost
 * dispatch ends.
 */
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Node.h>
#include <engine/Scene.h>

#include <algorithm>
#include <cassert>
#include <functional>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// A listener as it was when a dispatch began. The registration number tells whether it is
// still the same registration when its turn comes.
struct Candidate {
    // Not retained here: the registration, or deferredReleases after a removal, keeps it alive for
    // the whole dispatch.
    EventListener* listener;
    unsigned long long registration;
};

// The children in drawing order. Normally they are kept sorted; a stable sort by z-order
// covers a list whose re-sort is still pending (equal z-orders keep their list order).
const std::vector<Node*>& childrenInDrawOrder(const Node* node, std::vector<Node*>& scratch) {
    const auto& children = node->getChildren();
    auto byZ = [](const Node* a, const Node* b) { return a->getLocalZOrder() < b->getLocalZOrder(); };
    // The sorted case returns the node's own list without a copy. Otherwise the result refers to
    // scratch, so the caller must keep scratch alive as long as it uses the result.
    if (std::is_sorted(children.begin(), children.end(), byZ)) return children;
    scratch = children;
    std::stable_sort(scratch.begin(), scratch.end(), byZ);
    return scratch;
}

}  // namespace

// A listener in byNode is also in listeners and has that node as its associated node; add and
// remove must change both together. Fixed-priority listeners have no node and appear only in
// listeners.
struct EventDispatcher::Impl {
    std::vector<EventListener*> listeners;  // registered, in the order added; retained
    // Neither the nodes nor the listeners are retained by this table. A node's destructor asks for
    // its listeners to be removed, so that its address does not stay behind as a key.
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode;
    // Numbers only go up, so a listener that is removed and added again gets a different one.
    unsigned long long nextRegistration = 1;
    // Counts the dispatchEvent calls now on the stack, including those made from handlers.
    int dispatchDepth = 0;
    const Node* orderRoot = nullptr;  // null: the running scene
    // Listeners removed while a dispatch runs stay alive until the outermost dispatch ends:
    // a dispatch in progress may still hold them (or be running one of their handlers).
    std::vector<EventListener*> deferredReleases;

    void add(EventListener* listener, Node* node, int fixedPriority) {
        listener->retain();
        listener->setFixedPriority(fixedPriority);
        listener->setAssociatedNode(node);
        listener->setRegistered(true);
        // A pause from an earlier registration does not carry over. On a node that is not running,
        // isCallable still holds the listener back.
        listener->setPaused(false);
        listener->registration_ = nextRegistration++;
        listeners.push_back(listener);
        if (node) byNode[node].push_back(listener);
    }

    void remove(EventListener* listener) {
        auto it = std::find(listeners.begin(), listeners.end(), listener);
        if (it == listeners.end()) return;
        listeners.erase(it);
        // The node must be read before the association is cleared below, or the entry in byNode
        // could not be found.
        if (Node* node = listener->getAssociatedNode()) {
            auto found = byNode.find(node);
            if (found != byNode.end()) {
                auto& own = found->second;
                own.erase(std::remove(own.begin(), own.end(), listener), own.end());
                if (own.empty()) byNode.erase(found);
            }
        }
        listener->setRegistered(false);
        listener->setAssociatedNode(nullptr);
        // Forgotten claims keep a listener that is registered again from receiving the rest of a
        // touch it claimed under its earlier registration.
        if (listener->getKind() == EventListener::Kind::TouchOneByOne) {
            static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches.clear();
        }
        if (dispatchDepth > 0) {
            deferredReleases.push_back(listener);
        } else {
            listener->release();
        }
    }

    void removeMatching(const std::function<bool(const EventListener*)>& matches) {
        // Collected first because remove erases from listeners, which would invalidate a loop over
        // that list.
        std::vector<EventListener*> doomed;
        for (EventListener* listener : listeners) {
            if (matches(listener)) doomed.push_back(listener);
        }
        for (EventListener* listener : doomed) remove(listener);
    }

    // Visits the node's own listeners and then, if recursive, those of its descendants, parents
    // before children. A node without listeners does not end the walk, since its children may have
    // some.
    template <class Visit>
    void forTargets(Node* node, bool recursive, const Visit& visit) {
        if (!node) return;
        auto found = byNode.find(node);
        if (found != byNode.end()) {
            const std::vector<EventListener*> own = found->second;  // the visit may change the table
            for (EventListener* listener : own) visit(listener);
        }
        if (!recursive) return;
        const std::vector<Node*> children = node->getChildren();
        for (Node* child : children) forTargets(child, true, visit);
    }

    // Draw-order numbers (later = in front) of the nodes that own listeners, from one walk of
    // the running scene: children with negative z, then the node, then the other children.
    void numberNodes(const Node* node, std::unordered_map<const Node*, long>& order, long& counter) const {
        std::vector<Node*> scratch;
        const auto& children = childrenInDrawOrder(node, scratch);
        size_t i = 0;
        for (; i < children.size() && children[i]->getLocalZOrder() < 0; ++i) numberNodes(children[i], order, counter);
        // Every node takes a number but only listener owners are stored. A root with children at z
        // -1, 0 and 2, none with children of their own, gives 0 to the first child, 1 to the root,
        // then 2 and 3.
        if (byNode.count(node)) order[node] = counter;
        ++counter;
        for (; i < children.size(); ++i) numberNodes(children[i], order, counter);
    }

    // The registered listeners that `matches` picks, in calling order: scene-graph listeners
    // front to back (one node's in the order added), then fixed priorities in ascending order.
    std::vector<Candidate> ordered(const std::function<bool(const EventListener*)>& matches) const {
        std::vector<Candidate> sceneGraph;
        std::vector<Candidate> fixed;
        bool severalNodes = false;
        for (EventListener* listener : listeners) {
            if (!matches(listener)) continue;
            // Priority 0 marks a scene-graph listener; the public add methods refuse it as a fixed
            // priority.
            if (listener->getFixedPriority() == 0) {
                // Comparing with the first entry is enough to notice a second node. With a single
                // node the list is already in the order added, so the walk over the scene tree is
                // skipped.
                if (!sceneGraph.empty() &&
                    sceneGraph.front().listener->getAssociatedNode() != listener->getAssociatedNode()) {
                    severalNodes = true;
                }
                sceneGraph.push_back({listener, listener->registration_});
            } else {
                fixed.push_back({listener, listener->registration_});
            }
        }
        // Stability keeps equal priorities in the order added: 5, -3, 5 becomes -3, then the two
        // fives as they were registered.
        std::stable_sort(fixed.begin(), fixed.end(), [](const Candidate& a, const Candidate& b) {
            return a.listener->getFixedPriority() < b.listener->getFixedPriority();
        });
        if (severalNodes) {
            std::unordered_map<const Node*, long> order;
            long counter = 0;
            const Node* root = orderRoot ? orderRoot : Director::getInstance()->getRunningScene();
            if (root) numberNodes(root, order, counter);
            // Nodes outside the running scene's tree (a scene inside a transition) go behind.
            auto rank = [&order](const Candidate& c) {
                // The counter starts at 0, so -1 is lower than the number of any node in the tree.
                // Ranks 2, -1 and 7 are sorted to 7, 2 and -1.
                auto it = order.find(c.listener->getAssociatedNode());
                return it == order.end() ? -1L : it->second;
            };
            std::stable_sort(sceneGraph.begin(), sceneGraph.end(),
                             [&rank](const Candidate& a, const Candidate& b) { return rank(a) > rank(b); });
        }
        // Fixed priorities follow all scene-graph listeners, even when they are negative.
        sceneGraph.insert(sceneGraph.end(), fixed.begin(), fixed.end());
        return sceneGraph;
    }

    // The registered flag alone is not enough: a handler may remove a listener and add it again,
    // perhaps on another node, which would make its place in this snapshot stale.
    static bool isSameRegistration(const Candidate& c) {
        return c.listener->isRegistered() && c.listener->registration_ == c.registration;
    }

    // Scene-graph listeners are called only while their node is running.
    static bool isCallable(const Candidate& c) {
        // Reads the current state, not that of the snapshot, so a handler that disables or pauses
        // a later listener takes effect within the same dispatch.
        const EventListener* listener = c.listener;
        if (!isSameRegistration(c) || !listener->isEnabled() || listener->isPaused()) return false;
        if (listener->getFixedPriority() != 0) return true;
        const Node* node = listener->getAssociatedNode();
        return node && node->isRunning();
    }

    void dispatchTouch(EventTouch* event);
    void dispatchKeyboard(EventKeyboard* event);
    void dispatchCustom(EventCustom* event);
};

// Offers each touch to the one-by-one listeners first, then passes the touches none of them
// swallowed to the all-at-once listeners in a single call. With three touches and one swallowed,
// those listeners receive two.
void EventDispatcher::Impl::dispatchTouch(EventTouch* event) {
    using Code = EventTouch::EventCode;
    const Code code = event->getEventCode();
    auto ofKind = [](EventListener::Kind kind) {
        return [kind](const EventListener* listener) { return listener->getKind() == kind; };
    };
    // Both snapshots are taken before the first handler runs, so a listener added by a handler
    // waits for the next event.
    const std::vector<Candidate> oneByOne = ordered(ofKind(EventListener::Kind::TouchOneByOne));
    const std::vector<Candidate> allAtOnce = ordered(ofKind(EventListener::Kind::TouchAllAtOnce));

    std::vector<Touch*> unswallowed;
    for (Touch* touch : event->getTouches()) {
        bool swallowed = false;
        for (const Candidate& candidate : oneByOne) {
            if (event->isStopped()) return;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(candidate.listener);
            event->setCurrentTarget(listener->getAssociatedNode());
            if (code == Code::Began) {
                if (!isCallable(candidate) || !listener->onTouchBegan) continue;
                const bool claimed = listener->onTouchBegan(touch, event);
                // A handler may remove its own listener. Recording the claim then would put back
                // what remove has just cleared, so the touch counts as unclaimed and goes on to
                // the next listener.
                if (!claimed || !isSameRegistration(candidate)) continue;
                listener->claimedTouches.push_back(touch);
                // A claim without swallowing lets the listeners behind see the touch too, so
                // several can claim the same one.
                swallowed = listener->isSwallowTouches();
            } else {
                // Later phases go only to listeners that claimed the touch when it began.
                auto& claimed = listener->claimedTouches;
                auto it = std::find(claimed.begin(), claimed.end(), touch);
                if (it == claimed.end()) continue;
                // The claim ends with the touch even when the listener cannot be called now.
                if (code != Code::Moved) claimed.erase(it);
                // Set even if the handler cannot be called: a touch claimed by a swallowing
                // listener that is now paused still does not leak to those behind it.
                swallowed = listener->isSwallowTouches();
                if (isCallable(candidate)) {
                    const auto& handler = code == Code::Moved   ? listener->onTouchMoved
                                          : code == Code::Ended ? listener->onTouchEnded
                                                                : listener->onTouchCancelled;
                    if (handler) handler(touch, event);
                }
            }
            if (swallowed) break;
        }
        if (!swallowed) unswallowed.push_back(touch);
    }
    // Checked again because the last one-by-one handler may have stopped the event after the check
    // inside the loop.
    if (event->isStopped() || unswallowed.empty()) return;

    for (const Candidate& candidate : allAtOnce) {
        if (!isCallable(candidate)) continue;
        auto* listener = static_cast<EventListenerTouchAllAtOnce*>(candidate.listener);
        event->setCurrentTarget(listener->getAssociatedNode());
        const auto& handler = code == Code::Began   ? listener->onTouchesBegan
                              : code == Code::Moved ? listener->onTouchesMoved
                              : code == Code::Ended ? listener->onTouchesEnded
                                                    : listener->onTouchesCancelled;
        if (handler) handler(unswallowed, event);
        if (event->isStopped()) return;
    }
}

void EventDispatcher::Impl::dispatchKeyboard(EventKeyboard* event) {
    // Pressed and released share one snapshot filter, so a listener with only one of the two
    // handlers is still selected and is skipped at the call.
    const std::vector<Candidate> keyboard =
        ordered([](const EventListener* listener) { return listener->getKind() == EventListener::Kind::Keyboard; });
    for (const Candidate& candidate : keyboard) {
        if (!isCallable(candidate)) continue;
        auto* listener = static_cast<EventListenerKeyboard*>(candidate.listener);
        event->setCurrentTarget(listener->getAssociatedNode());
        const auto& handler = event->isPressed() ? listener->onKeyPressed : listener->onKeyReleased;
        if (handler) handler(event->getKeyCode(), event);
        if (event->isStopped()) return;
    }
}

void EventDispatcher::Impl::dispatchCustom(EventCustom* event) {
    const std::string& name = event->getEventName();
    // Names must match exactly, and only matching listeners are sorted.
    const std::vector<Candidate> custom = ordered([&name](const EventListener* listener) {
        return listener->getKind() == EventListener::Kind::Custom &&
               static_cast<const EventListenerCustom*>(listener)->getEventName() == name;
    });
    for (const Candidate& candidate : custom) {
        if (!isCallable(candidate)) continue;
        auto* listener = static_cast<EventListenerCustom*>(candidate.listener);
        event->setCurrentTarget(listener->getAssociatedNode());
        if (listener->onEvent) listener->onEvent(event);
        if (event->isStopped()) return;
    }
}

EventDispatcher::EventDispatcher() : impl_(std::make_unique<Impl>()) {}

EventDispatcher::~EventDispatcher() {
    removeAllEventListeners();
    // The list has entries here only if a dispatch was still counted when the removals above ran;
    // otherwise they released the listeners directly.
    for (EventListener* listener : impl_->deferredReleases) listener->release();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    assert(listener && node && "a scene-graph listener needs a listener and a node");
    assert(!(listener && listener->isRegistered()) && "a listener can be registered once");
    // Repeats the asserted conditions because asserts vanish in builds with NDEBUG; the call then
    // does nothing.
    if (!listener || !node || listener->isRegistered()) return;
    impl_->add(listener, node, 0);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    assert(listener && priority != 0 && "fixed priority 0 is reserved for scene-graph listeners");
    assert(!(listener && listener->isRegistered()) && "a listener can be registered once");
    if (!listener || priority == 0 || listener->isRegistered()) return;
    impl_->add(listener, nullptr, priority);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& eventName,
                                                             const std::function<void(EventCustom*)>& callback) {
    EventListenerCustom* listener = EventListenerCustom::create(eventName, callback);
    // Priority 1 places the callback after the scene-graph listeners and after any negative
    // priorities. The registration retains the listener, so the returned pointer can be used for
    // removal while it stays registered.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    // Looked up before it is touched: the caller may hold a pointer that is no longer registered.
    if (listener) impl_->remove(listener);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    impl_->forTargets(node, recursive, [this](EventListener* listener) { impl_->remove(listener); });
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
    impl_->removeMatching([&eventName](const EventListener* listener) {
        return listener->getKind() == EventListener::Kind::Custom &&
               static_cast<const EventListenerCustom*>(listener)->getEventName() == eventName;
    });
}

void EventDispatcher::removeAllEventListeners() {
    impl_->removeMatching([](const EventListener*) { return true; });
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    // Only the flag changes: the registration, its place in the order and any claimed touches
    // remain. Listeners added to the node later start unpaused.
    impl_->forTargets(node, recursive, [](EventListener* listener) { listener->setPaused(true); });
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    impl_->forTargets(node, recursive, [](EventListener* listener) { listener->setPaused(false); });
}

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event || !enabled_) return;
    Impl& impl = *impl_;
    // Raised before any handler can run, so that removals made by handlers are deferred.
    ++impl.dispatchDepth;
    switch (event->getType()) {
        case Event::Type::Touch: {
            auto* touchEvent = static_cast<EventTouch*>(event);
            const auto code = touchEvent->getEventCode();
            // While blocked, began and moved touches are dropped entirely.
            if (!touchBlocked_) {
                impl.dispatchTouch(touchEvent);
            } else if (code == EventTouch::EventCode::Ended || code == EventTouch::EventCode::Cancelled) {
                // No touch reaches the game while blocked, but a touch that began before must
                // still end for the listeners that hold it: it ends as cancelled, so no button
                // fires from it.
                EventTouch cancelled(EventTouch::EventCode::Cancelled, touchEvent->getTouches());
                // Handlers see the substitute event, so the caller's event keeps its own code and
                // is not marked stopped by them.
                impl.dispatchTouch(&cancelled);
            }
            break;
        }
        case Event::Type::Keyboard:
            impl.dispatchKeyboard(static_cast<EventKeyboard*>(event));
            break;
        case Event::Type::Custom:
            // The observer runs before the listeners and also for names nobody listens to.
            if (customEventObserver_) customEventObserver_(*static_cast<EventCustom*>(event));
            impl.dispatchCustom(static_cast<EventCustom*>(event));
            break;
    }
    event->setCurrentTarget(nullptr);
    // A dispatch nested in a handler takes the depth from 1 to 2 and back to 1, which releases
    // nothing; only the return to 0 does.
    if (--impl.dispatchDepth == 0) {
        // Releasing may run destructors that remove further listeners; those are released at once.
        std::vector<EventListener*> releases;
        // Emptied by the swap first, so a destructor that dispatches again works on a fresh list
        // while this loop walks its own.
        releases.swap(impl.deferredReleases);
        for (EventListener* listener : releases) listener->release();
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
    // The event lives on the stack and delivery is finished on return, so handlers must not keep
    // the pointer.
    EventCustom event(eventName, userData);
    dispatchEvent(&event);
}

// Includes paused and disabled listeners, but not removed ones still awaiting release.
size_t EventDispatcher::getListenerCount() const { return impl_->listeners.size(); }

// The root is not retained, so it must be reset before that node is destroyed; null goes back to
// the running scene.
void EventDispatcher::setOrderRoot(const Node* root) { impl_->orderRoot = root; }

}  // namespace engine
