/*
 * Bundles a scheduler, an action manager and an event dispatcher. Stepping and destruction run
 * inside a scope that makes the bundle the director's active machinery and afterwards restores the
 * previous one, so scopes can nest.
 */
#include <engine/Action.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Machinery.h>
#include <engine/Scheduler.h>

namespace engine {

Machinery::Machinery()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {
    scheduler_->setActionManager(actionManager_.get());
}

Machinery::~Machinery() {
    // Inside a scope: the nodes these releases destroy unregister from this machinery.
    Scope scope(*this);
    // Actions retain their targets, so this may destroy nodes, whose destructors still need the
    // scheduler and the dispatcher.
    actionManager_->removeAllActions();
    eventDispatcher_->removeAllEventListeners();
}

void Machinery::setRoot(const Node* root) { eventDispatcher_->setOrderRoot(root); }

void Machinery::step(float dt) {
    Scope scope(*this);
    scheduler_->update(dt);
}

Machinery::Scope::Scope(Machinery& machinery) : previous_(Director::getInstance()->getActiveMachinery()) {
    Director::getInstance()->setActiveMachinery(&machinery);
}

Machinery::Scope::~Scope() { Director::getInstance()->setActiveMachinery(previous_); }

}  // namespace engine
