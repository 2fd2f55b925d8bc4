// Touch dispatch: front-to-back order, claiming, swallowing, all-at-once listeners, and which
// listeners are left out (removed, paused, off the running scene, blocked).
#include <engine/EventDispatcher.h>

#include <functional>
#include <string>
#include <vector>

#include "SceneFixture.h"

using namespace engine;

namespace actions_events_test {
namespace {

using Code = EventTouch::EventCode;
using Log = std::vector<std::string>;

// Gives each test a running scene and listeners that write what they hear into log_, then sends
// touches and compares the log. A touch goes through send to the running director's dispatcher,
// which calls the listeners before it returns, so no frame has to be stepped. Whether a one-by-one
// listener claims a touch in its began callback decides if it hears the later phases, and a
// swallowing claimer also keeps the touch from listeners behind it. Touches live on the stack of
// the sending code and are passed by pointer through their phases.
class TouchDispatch : public SceneFixture {
protected:
    EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }

    void send(Code code, std::vector<Touch*> touches) {
        EventTouch event(code, std::move(touches));
        dispatcher()->dispatchEvent(&event);
    }

    // A one-by-one listener that logs "name:phase" for every call and claims what `claims` accepts.
    EventListenerTouchOneByOne* addOneByOne(Node* node, const std::string& name, std::function<bool(Touch*)> claims,
                                            bool swallow) {
        auto* listener = EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(swallow);
        // Logs before asking claims, so a listener that declines still leaves a "began" entry. The
        // name and predicate are captured by value because the callback outlives this call.
        listener->onTouchBegan = [this, name, claims](Touch* touch, Event*) {
            log_.push_back(name + ":began");
            return claims(touch);
        };
        listener->onTouchMoved = [this, name](Touch*, Event*) { log_.push_back(name + ":moved"); };
        listener->onTouchEnded = [this, name](Touch*, Event*) { log_.push_back(name + ":ended"); };
        listener->onTouchCancelled = [this, name](Touch*, Event*) { log_.push_back(name + ":cancelled"); };
        // Without a node the listener stays unregistered, and the caller has to add it with a
        // fixed priority.
        if (node) {
            dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        }
        return listener;
    }

    // Declines the touch, so it logs began alone and hides nothing from the others; that makes it
    // a probe for the order of asking.
    EventListenerTouchOneByOne* addAsker(Node* node, const std::string& name) {
        return addOneByOne(
            node, name, [](Touch*) { return false; }, false);
    }

    // An all-at-once listener that logs "name:phase:<touch ids>".
    EventListenerTouchAllAtOnce* addAllAtOnce(Node* node, const std::string& name) {
        auto* listener = EventListenerTouchAllAtOnce::create();
        auto logAs = [this, name](const char* phase) {
            return [this, name, phase](const std::vector<Touch*>& touches, Event*) {
                std::string ids;
                for (Touch* t : touches) ids += std::to_string(t->getId());
                log_.push_back(name + ":" + phase + ":" + ids);
            };
        };
        listener->onTouchesBegan = logAs("began");
        listener->onTouchesMoved = logAs("moved");
        listener->onTouchesEnded = logAs("ended");
        listener->onTouchesCancelled = logAs("cancelled");
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, node);
        return listener;
    }

    // One touch from `from` to `to`: began, moved, ended.
    void tap(const Vec2& from, const Vec2& to) {
        Touch touch(0, from);
        send(Code::Began, {&touch});
        touch.moveTo(to);
        send(Code::Moved, {&touch});
        send(Code::Ended, {&touch});
    }

    Log log_;
};

TEST_F(TouchDispatch, ListenersAreAskedFrontToBackThenByFixedPriority) {
    // Draw order is underlay, scene, backBehind, back, middle, front, frontChild, since a negative
    // z is drawn before the parent; listeners are asked in the reverse of that.
    Node* underlay = addNode(-1);
    Node* back = addNode(0);
    Node* backBehind = addNode(-1, back);
    Node* middle = addNode(0);
    Node* front = addNode(1);
    Node* frontChild = addNode(0, front);

    // Registered out of order on purpose; the scene graph decides.
    auto* fixedLate = addAsker(nullptr, "fixed+3");
    dispatcher()->addEventListenerWithFixedPriority(fixedLate, 3);
    addAsker(scene_, "scene");
    addAsker(back, "back");
    addAsker(frontChild, "frontChild");
    addAsker(middle, "middle#1");
    auto* fixedEarly = addAsker(nullptr, "fixed-5");
    dispatcher()->addEventListenerWithFixedPriority(fixedEarly, -5);
    addAsker(underlay, "underlay");
    addAsker(backBehind, "backBehind");
    addAsker(front, "front");
    addAsker(middle, "middle#2");

    Touch touch(0, Vec2(10, 10));
    send(Code::Began, {&touch});
    // The two listeners on middle share a place and keep the order they were added in. Fixed
    // priorities come after the whole scene graph, lowest number first.
    EXPECT_EQ(log_, (Log{"frontChild:began", "front:began", "middle#1:began", "middle#2:began", "back:began",
                         "backBehind:began", "scene:began", "underlay:began", "fixed-5:began", "fixed+3:began"}));

    log_.clear();
    back->setLocalZOrder(2);  // now drawn last, its negative-z child just before it
    // Nothing is registered again and no frame is stepped, so the dispatcher has to pick up the
    // new order by itself.
    send(Code::Began, {&touch});
    EXPECT_EQ(log_, (Log{"back:began", "backBehind:began", "frontChild:began", "front:began", "middle#1:began",
                         "middle#2:began", "scene:began", "underlay:began", "fixed-5:began", "fixed+3:began"}));
}

TEST_F(TouchDispatch, OnlyClaimersFollowATouchAndASwallowingClaimerHidesItFromThoseBehind) {
    Node* back = addNode(0);
    Node* middle = addNode(1);
    Node* front = addNode(2);
    Node* frontmost = addNode(3);
    auto always = [](Touch*) { return true; };
    addAsker(frontmost, "asker");
    // Claims without swallowing, so the touch goes on to the listeners behind while this one still
    // follows it.
    auto* sharing = addOneByOne(front, "sharing", always, false);
    auto* swallowing = addOneByOne(middle, "swallowing", always, true);
    auto* behind = addOneByOne(back, "behind", always, false);

    tap(Vec2(5, 5), Vec2(6, 6));
    // The asker declined and hears no more, and "behind" is missing altogether because the
    // swallowing claimer stopped the touch before it.
    EXPECT_EQ(log_, (Log{"asker:began", "sharing:began", "swallowing:began", "sharing:moved", "swallowing:moved",
                         "sharing:ended", "swallowing:ended"}));
    // Claims must be let go when a touch ends, or a finished touch would stay on the listener's
    // list.
    EXPECT_TRUE(sharing->claimedTouches.empty());
    EXPECT_TRUE(swallowing->claimedTouches.empty());
    EXPECT_TRUE(behind->claimedTouches.empty());
}

// A menu-like claimer (swallows, claims only on its button) in front of a full-screen claimer.
TEST_F(TouchDispatch, AMenuInFrontTakesOnlyTouchesThatBeginOnItsButton) {
    const Rect button(100, 100, 50, 50);
    Node* screen = addNode(0);
    Node* menu = addNode(10);
    // Swallowing applies to a touch the listener claims, so a press off the button still reaches
    // the screen behind.
    addOneByOne(
        menu, "menu", [button](Touch* t) { return button.containsPoint(t->getLocation()); }, true);
    addOneByOne(
        screen, "screen", [](Touch*) { return true; }, true);

    struct Path {
        const char* what;
        Vec2 from, to;
        Log expected;
    };
    // The claim is settled where the touch begins: (10, 10) misses the button, so the screen keeps
    // that touch even after it moves to (120, 120), and the reverse holds for the menu.
    const std::vector<Path> paths = {
        {"on the button", {120, 120}, {125, 125}, {"menu:began", "menu:moved", "menu:ended"}},
        {"off the button", {10, 10}, {20, 20}, {"menu:began", "screen:began", "screen:moved", "screen:ended"}},
        {"off, then onto the button",
         {10, 10},
         {120, 120},
         {"menu:began", "screen:began", "screen:moved", "screen:ended"}},
        {"on, then off the button", {120, 120}, {10, 10}, {"menu:began", "menu:moved", "menu:ended"}},
    };
    for (const Path& path : paths) {
        SCOPED_TRACE(path.what);
        log_.clear();
        tap(path.from, path.to);
        EXPECT_EQ(log_, path.expected);
    }
}

TEST_F(TouchDispatch, AllAtOnceListenersGetTheTouchesNoOneSwallowed) {
    const Rect button(100, 100, 50, 50);
    Node* layer = addNode(0);
    Node* menu = addNode(5);
    Node* watcher = addNode(10);
    addAllAtOnce(layer, "layer");
    addOneByOne(
        menu, "menu", [button](Touch* t) { return button.containsPoint(t->getLocation()); }, true);
    addOneByOne(
        watcher, "watcher", [](Touch*) { return true; }, false);  // claims, never swallows

    Touch onButton(1, Vec2(120, 120));
    Touch elsewhere(2, Vec2(10, 10));
    // Touches are offered one at a time to the one-by-one listeners: the menu takes touch 1 and
    // declines touch 2, and the layer then gets a single call with touch 2.
    send(Code::Began, {&onButton, &elsewhere});
    onButton.moveTo(Vec2(121, 121));
    elsewhere.moveTo(Vec2(11, 11));
    // Touch 1 stays hidden from the layer in the later phases too, not just when it begins.
    send(Code::Moved, {&onButton, &elsewhere});
    send(Code::Ended, {&onButton, &elsewhere});

    EXPECT_EQ(log_, (Log{"watcher:began", "menu:began", "watcher:began", "menu:began", "layer:began:2", "watcher:moved",
                         "menu:moved", "watcher:moved", "layer:moved:2", "watcher:ended", "menu:ended", "watcher:ended",
                         "layer:ended:2"}));
}

TEST_F(TouchDispatch, RemovingANodeWithCleanupRemovesItsListenersAndItsSubtrees) {
    Node* parent = addNode();
    Node* child = addNode(0, parent);
    addAsker(parent, "parent");
    addAsker(child, "child");
    ASSERT_EQ(dispatcher()->getListenerCount(), 2u);

    parent->removeFromParentAndCleanup(true);
    // The count falls to zero, so the listeners are gone from the dispatcher and not merely
    // skipped.
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
    tap(Vec2(1, 1), Vec2(2, 2));
    EXPECT_TRUE(log_.empty());
}

TEST_F(TouchDispatch, ANodeRemovedWithoutCleanupIsSkippedUntilItIsBack) {
    RefPtr<Node> node(addNode());
    addAsker(node.get(), "node");

    node->removeFromParentAndCleanup(false);
    // Still registered, yet silent: a listener is passed over while its node is outside the
    // running scene.
    EXPECT_EQ(dispatcher()->getListenerCount(), 1u);
    tap(Vec2(1, 1), Vec2(2, 2));
    EXPECT_TRUE(log_.empty());

    scene_->addChild(node.get());
    tap(Vec2(1, 1), Vec2(2, 2));
    EXPECT_EQ(log_, Log{"node:began"});
}

TEST_F(TouchDispatch, ExplicitRemovalForTargetCanIncludeDescendants) {
    Node* parent = addNode();
    Node* child = addNode(0, parent);
    Node* grandchild = addNode(0, child);
    addAsker(parent, "parent");
    addAsker(child, "child");
    addAsker(grandchild, "grandchild");

    // Without the second argument the listeners of child alone go, and the grandchild's stays.
    dispatcher()->removeEventListenersForTarget(child);
    tap(Vec2(1, 1), Vec2(2, 2));
    EXPECT_EQ(log_, (Log{"grandchild:began", "parent:began"}));

    log_.clear();
    dispatcher()->removeEventListenersForTarget(parent, true);
    tap(Vec2(1, 1), Vec2(2, 2));
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(dispatcher()->getListenerCount(), 0u);
}

TEST_F(TouchDispatch, AClaimerRemovedMidTouchHearsNothingMore) {
    Node* node = addNode();
    auto* claimer = addOneByOne(
        node, "claimer", [](Touch*) { return true; }, true);
    Touch touch(0, Vec2(1, 1));
    send(Code::Began, {&touch});
    // Removed between began and moved, so the claim lapses without even a cancelled call.
    dispatcher()->removeEventListener(claimer);
    send(Code::Moved, {&touch});
    send(Code::Ended, {&touch});
    EXPECT_EQ(log_, Log{"claimer:began"});
}

TEST_F(TouchDispatch, PausedDisabledAndDetachedNodesAreSkipped) {
    Node* paused = addNode(3);
    Node* detached = Node::create();  // never added: not running
    Node* active = addNode(1);
    Node* disabledOwner = addNode(2);
    addAsker(paused, "paused");
    addAsker(detached, "detached");
    addAsker(active, "active");
    addAsker(disabledOwner, "disabled")->setEnabled(false);

    paused->pause();
    tap(Vec2(1, 1), Vec2(2, 2));
    // The active node lies behind the paused and disabled ones, so skipping them must not stop the
    // touch from travelling on.
    EXPECT_EQ(log_, Log{"active:began"});

    log_.clear();
    paused->resume();
    tap(Vec2(1, 1), Vec2(2, 2));
    EXPECT_EQ(log_, (Log{"paused:began", "active:began"}));
}

TEST_F(TouchDispatch, WhileBlockedNothingBeginsAndHeldTouchesEndAsCancelled) {
    Node* node = addNode();
    addOneByOne(
        node, "claimer", [](Touch*) { return true; }, false);
    addAllAtOnce(node, "all");

    Touch held(1, Vec2(1, 1));
    send(Code::Began, {&held});
    // The touch held at this point must not be left open: its listeners get cancelled in place of
    // the moved and ended sent below.
    dispatcher()->setTouchBlocked(true);
    Touch late(2, Vec2(5, 5));
    send(Code::Began, {&late});
    held.moveTo(Vec2(2, 2));
    send(Code::Moved, {&held});
    send(Code::Ended, {&held});
    dispatcher()->setTouchBlocked(false);

    // Touch 2 appears nowhere, and each listener is cancelled once, for touch 1, although two more
    // events were sent for it.
    EXPECT_EQ(log_, (Log{"claimer:began", "all:began:1", "claimer:cancelled", "all:cancelled:1"}));
}

TEST_F(TouchDispatch, StoppingPropagationEndsTheDispatch) {
    Node* back = addNode(0);
    Node* front = addNode(1);
    auto* first = addAsker(front, "front");
    addAsker(back, "back");
    // Replaces the asker's callback after registration. It returns false, so neither a claim nor
    // swallowing can be why the back listener hears nothing.
    first->onTouchBegan = [this](Touch*, Event* event) {
        log_.push_back("front:stops");
        event->stopPropagation();
        return false;
    };
    tap(Vec2(1, 1), Vec2(2, 2));
    EXPECT_EQ(log_, Log{"front:stops"});
}

}  // namespace
}  // namespace actions_events_test
