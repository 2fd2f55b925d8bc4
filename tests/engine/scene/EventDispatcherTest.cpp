// Custom and keyboard events: synchronous and re-entrant dispatch, changes made during a
// dispatch, and removing every listener.
#include <engine/EventDispatcher.h>

#include <string>
#include <vector>

#include "SceneFixture.h"

using namespace engine;

namespace actions_events_test {
namespace {

using Log = std::vector<std::string>;

// Exercises the director's event dispatcher through listeners that append to one shared log, so
// each expectation checks both who ran and in what order. Many listeners also dispatch again, or
// add and remove listeners, from inside their own callback. Where a listener is removed by
// pointer, the pointer is captured by reference and filled in after registration, so it must be
// set before the first dispatch. Several tests step a frame before dispatching, leaving the
// dispatcher as the sole owner of the listeners.
class EventDispatching : public SceneFixture {
protected:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    EventListenerCustom* logOn(const std::string& eventName, const std::string& name) {
        return dispatcher()->addCustomEventListener(eventName, [this, name](EventCustom*) { log_.push_back(name); });
    }

    Log log_;
};

TEST_F(EventDispatching, CustomEventsRunNestedDispatchesBeforeReturning) {
    // The event carries just a pointer to this local. That works because the nested dispatch
    // finishes before the call returns, while payload is still in scope.
    int payload = 42;
    dispatcher()->addCustomEventListener("outer", [this, &payload](EventCustom* event) {
        log_.push_back("outer:start");
        dispatcher()->dispatchCustomEvent("inner", &payload);
        log_.push_back("outer:end");
        EXPECT_EQ(event->getEventName(), "outer");
    });
    dispatcher()->addCustomEventListener("inner", [this](EventCustom* event) {
        log_.push_back("inner:" + std::to_string(*static_cast<int*>(event->getUserData())));
    });

    dispatcher()->dispatchCustomEvent("outer");
    EXPECT_EQ(log_, (Log{"outer:start", "inner:42", "outer:end"}));
}

TEST_F(EventDispatching, AListenerMayDispatchItsOwnEventAgain) {
    int depth = 0;
    dispatcher()->addCustomEventListener("again", [this, &depth](EventCustom*) {
        // Each level keeps its own copy of the number, since depth is shared and already 3 when
        // the calls unwind. That is what makes the leave entries count down 3, 2, 1.
        const int mine = ++depth;
        log_.push_back("enter" + std::to_string(mine));
        if (mine < 3) dispatcher()->dispatchCustomEvent("again");
        log_.push_back("leave" + std::to_string(mine));
    });
    dispatcher()->dispatchCustomEvent("again");
    EXPECT_EQ(log_, (Log{"enter1", "enter2", "enter3", "leave3", "leave2", "leave1"}));
}

TEST_F(EventDispatching, ChangesDuringADispatchApplyFromTheNextOne) {
    EventListenerCustom* removed = nullptr;
    EventListenerCustom* readded = nullptr;
    bool first = true;
    // This listener is registered first so that it runs before the two it changes. Both pointers
    // are still null here, and capturing by reference lets the callback see their later values.
    dispatcher()->addCustomEventListener("tick", [&](EventCustom*) {
        log_.push_back("changer");
        // The changes are made once. Without this guard the second dispatch would register another
        // "added" listener and renew "readded" again.
        if (!first) return;
        first = false;
        dispatcher()->removeEventListener(removed);
        // The dispatcher held the last reference, so this also checks that a listener removed in
        // mid-dispatch stays alive long enough to be registered again on the next line.
        dispatcher()->removeEventListener(readded);
        dispatcher()->addEventListenerWithFixedPriority(readded, 1);  // a new registration
        logOn("tick", "added");
    });
    removed = logOn("tick", "removed");
    readded = logOn("tick", "readded");
    frame(0.25f);  // only the dispatcher holds the listeners now

    dispatcher()->dispatchCustomEvent("tick");
    // None of the other three runs: "removed" is gone before its turn, while "readded" and "added"
    // count as registrations made after this dispatch began.
    EXPECT_EQ(log_, Log{"changer"});
    log_.clear();
    dispatcher()->dispatchCustomEvent("tick");
    EXPECT_EQ(log_, (Log{"changer", "readded", "added"}));
}

TEST_F(EventDispatching, AListenerMayRemoveItselfWhileItRuns) {
    EventListenerCustom* self = nullptr;
    int calls = 0;
    self = dispatcher()->addCustomEventListener("once", [&](EventCustom*) {
        ++calls;
        dispatcher()->removeEventListener(self);
        log_.push_back("still here");  // the listener and its captures outlive the removal
    });
    logOn("once", "next");
    frame(0.25f);  // drains the pool: only the dispatcher holds the listeners now

    dispatcher()->dispatchCustomEvent("once");
    dispatcher()->dispatchCustomEvent("once");
    EXPECT_EQ(calls, 1);
    // "next" appears in both dispatches, so a listener removing itself does not make the loop skip
    // the one behind it.
    EXPECT_EQ(log_, (Log{"still here", "next", "next"}));
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
}

TEST_F(EventDispatching, ANestedDispatchCanRemoveAListenerTheOuterOneHasNotReached) {
    EventListenerCustom* victim = nullptr;
    dispatcher()->addCustomEventListener("outer", [&](EventCustom*) {
        log_.push_back("outer");
        dispatcher()->dispatchCustomEvent("inner");
    });
    victim = logOn("outer", "victim");
    dispatcher()->addCustomEventListener("inner", [&](EventCustom*) {
        log_.push_back("inner");
        // The removal happens two levels deep, while the outer dispatch is still paused on its
        // first listener. When the outer loop resumes it must notice that victim is gone, even
        // though victim was registered when the loop started.
        dispatcher()->removeEventListener(victim);
    });

    dispatcher()->dispatchCustomEvent("outer");
    EXPECT_EQ(log_, (Log{"outer", "inner"}));
}

// Registers a keyboard, a touch and two custom listeners, then clears them all from inside the
// first custom callback. "second" must not run in that same dispatch, and afterwards one event of
// each kind has to find nobody.
TEST_F(EventDispatching, RemoveAllTakesEveryKindAndStopsADispatchInProgress) {
    Node* node = addNode();
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyPressed = [this](KeyCode, Event*) { log_.push_back("key"); };
    dispatcher()->addEventListenerWithSceneGraphPriority(keys, node);
    auto* touches = EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](Touch*, Event*) {
        log_.push_back("touch");
        return true;
    };
    dispatcher()->addEventListenerWithSceneGraphPriority(touches, node);
    dispatcher()->addCustomEventListener("ev", [this](EventCustom*) {
        log_.push_back("first");
        dispatcher()->removeAllEventListeners();
    });
    logOn("ev", "second");

    dispatcher()->dispatchCustomEvent("ev");
    EXPECT_EQ(log_, Log{"first"});
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);

    log_.clear();
    EventKeyboard key(KeyCode::Back, true);
    dispatcher()->dispatchEvent(&key);
    Touch touch(0, Vec2(1, 1));
    EventTouch began(EventTouch::EventCode::Began, {&touch});
    dispatcher()->dispatchEvent(&began);
    dispatcher()->dispatchCustomEvent("ev");
    EXPECT_TRUE(log_.empty());

    // Removing everything must leave the dispatcher usable: a new listener under the same event
    // name is called as usual.
    logOn("ev", "afterwards");
    dispatcher()->dispatchCustomEvent("ev");
    EXPECT_EQ(log_, Log{"afterwards"});
}

TEST_F(EventDispatching, RemoveCustomEventListenersTakesOnlyThatName) {
    logOn("a", "a1");
    logOn("b", "b1");
    // The second "a" listener is registered after "b", so the removal has to find both matches and
    // keep the one between them.
    logOn("a", "a2");
    dispatcher()->removeCustomEventListeners("a");
    dispatcher()->dispatchCustomEvent("a");
    dispatcher()->dispatchCustomEvent("b");
    EXPECT_EQ(log_, Log{"b1"});
}

TEST_F(EventDispatching, KeyboardListenersGetPressesAndReleasesWithTheKeyCode) {
    Node* node = addNode();
    auto* onNode = EventListenerKeyboard::create();
    onNode->onKeyPressed = [this](KeyCode key, Event* event) {
        log_.push_back("node pressed " + std::to_string(static_cast<int>(key)));
        EXPECT_NE(event->getCurrentTarget(), nullptr);
    };
    // Only the node's listener sets a release callback. The fixed one leaves it unset, so the
    // release event must pass it without a call and adds a single log entry.
    onNode->onKeyReleased = [this](KeyCode key, Event*) {
        log_.push_back("node released " + std::to_string(static_cast<int>(key)));
    };
    auto* fixed = EventListenerKeyboard::create();
    fixed->onKeyPressed = [this](KeyCode key, Event*) {
        log_.push_back("fixed pressed " + std::to_string(static_cast<int>(key)));
    };
    dispatcher()->addEventListenerWithFixedPriority(fixed, -1);
    dispatcher()->addEventListenerWithSceneGraphPriority(onNode, node);

    EventKeyboard press(KeyCode::Back, true);
    EventKeyboard release(KeyCode::Back, false);
    dispatcher()->dispatchEvent(&press);
    dispatcher()->dispatchEvent(&release);
    EXPECT_EQ(log_, (Log{"node pressed 6", "fixed pressed 6", "node released 6"}));
}

}  // namespace
}  // namespace actions_events_test
