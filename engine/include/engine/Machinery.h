// A scheduler, an action manager and an event dispatcher of their own, for a tree of nodes that
// steps apart from the running scene (a run replayed out of sight beside the one on the screen).
//
// While a Machinery::Scope is alive the director hands out these three instead of its own, so the
// nodes that are made, entered, stepped, left or cleaned up then register here and hear only the
// events dispatched here: the running scene's machinery sees nothing of the tree, and the tree
// nothing of the scene. Every call that touches the tree belongs inside a scope; step() and the
// destructor open their own. The tree's top node is not part of any scene: the machinery ranks its
// scene-graph listeners by their place under that node, as the director's own ranks those of the
// running scene.
#pragma once

#include <memory>

namespace engine {

class ActionManager;
class EventDispatcher;
class Node;
class Scheduler;

class Machinery {
public:
    Machinery();
    // Stops every action and removes every listener still held, inside a scope of its own.
    ~Machinery();
    Machinery(const Machinery&) = delete;
    Machinery& operator=(const Machinery&) = delete;

    // The top node of the tree stepped here, by which its listeners are ranked (not retained:
    // the owner clears it with setRoot(nullptr) before letting the node go).
    void setRoot(const Node* root);
    // One frame of the tree: its actions, updates and timers, inside a scope of its own.
    void step(float dt);

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // Makes the machinery the director's for its lifetime, then restores whatever was before
    // (scopes nest).
    class Scope {
    public:
        explicit Scope(Machinery& machinery);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Machinery* previous_;
    };

private:
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
};

}  // namespace engine
