#include <engine/Action.h>
#include <engine/Node.h>

#include <algorithm>
#include <cassert>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

// The running actions of one target. The entry holds one reference on the target for as long
// as it exists, so a target cannot be destroyed while one of its actions steps.
struct TargetEntry {
    Node* target = nullptr;
    std::vector<Action*> actions;  // retained; a null slot is an action removed during a step
    bool paused = false;
    bool hasHoles = false;
};

}  // namespace

struct ActionManager::Impl {
    std::vector<TargetEntry*> entries;  // in the order targets got their first action
    std::unordered_map<const Node*, TargetEntry*> byTarget;
    bool stepping = false;
    // Released once the step is over: an action removed mid-step may still be on the call stack.
    std::vector<Ref*> deferredReleases;

    TargetEntry* find(const Node* target) const {
        auto it = byTarget.find(target);
        return it == byTarget.end() ? nullptr : it->second;
    }

    // Takes the action out of its slot and stops it. The reference is dropped now, or after the
    // step when one is running.
    void retireSlot(TargetEntry& entry, size_t index, std::vector<Ref*>& releases) {
        Action* action = entry.actions[index];
        entry.actions[index] = nullptr;
        entry.hasHoles = true;
        action->stop();
        releases.push_back(action);
    }

    void retireAll(TargetEntry& entry, std::vector<Ref*>& releases) {
        for (size_t i = 0; i < entry.actions.size(); ++i) {
            if (entry.actions[i]) retireSlot(entry, i, releases);
        }
    }

    // Drops null slots and empty entries. Only called outside a step.
    void compact(std::vector<Ref*>& releases) {
        auto out = entries.begin();
        for (TargetEntry* entry : entries) {
            if (entry->hasHoles) {
                auto& list = entry->actions;
                list.erase(std::remove(list.begin(), list.end(), nullptr), list.end());
                entry->hasHoles = false;
            }
            if (entry->actions.empty()) {
                byTarget.erase(entry->target);
                releases.push_back(entry->target);
                delete entry;
            } else {
                *out++ = entry;
            }
        }
        entries.erase(out, entries.end());
    }

    // Ends a change made outside a step: compacts, then drops references. Releasing may destroy
    // nodes whose destructors call back into the manager, so the tables are consistent first.
    void finishChange(std::vector<Ref*>& releases) {
        if (stepping) {
            deferredReleases.insert(deferredReleases.end(), releases.begin(), releases.end());
            return;
        }
        compact(releases);
        for (Ref* object : releases) object->release();
    }
};

ActionManager::ActionManager() : impl_(std::make_unique<Impl>()) {}

ActionManager::~ActionManager() { removeAllActions(); }

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target);
    assert(!(action && action->getTarget()) && "an action runs on one target at a time");
    if (!action || !target || action->getTarget()) return;

    TargetEntry* entry = impl_->find(target);
    if (!entry) {
        entry = new TargetEntry;
        entry->target = target;
        entry->paused = paused;
        target->retain();
        impl_->entries.push_back(entry);
        impl_->byTarget.emplace(target, entry);
    }
    action->retain();
    entry->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    Node* target = action->getOriginalTarget();
    TargetEntry* entry = target ? impl_->find(target) : nullptr;
    if (!entry) return;
    auto it = std::find(entry->actions.begin(), entry->actions.end(), action);
    if (it == entry->actions.end()) return;
    std::vector<Ref*> releases;
    impl_->retireSlot(*entry, static_cast<size_t>(it - entry->actions.begin()), releases);
    impl_->finishChange(releases);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    TargetEntry* entry = target ? impl_->find(target) : nullptr;
    if (!entry) return;
    std::vector<Ref*> releases;
    impl_->retireAll(*entry, releases);
    impl_->finishChange(releases);
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (tag == Action::INVALID_TAG) return;
    TargetEntry* entry = target ? impl_->find(target) : nullptr;
    if (!entry) return;
    for (size_t i = 0; i < entry->actions.size(); ++i) {
        Action* action = entry->actions[i];
        if (action && action->getTag() == tag) {
            std::vector<Ref*> releases;
            impl_->retireSlot(*entry, i, releases);
            impl_->finishChange(releases);
            return;
        }
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    if (tag == Action::INVALID_TAG) return nullptr;
    const TargetEntry* entry = target ? impl_->find(target) : nullptr;
    if (!entry) return nullptr;
    for (Action* action : entry->actions) {
        if (action && action->getTag() == tag) return action;
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    const TargetEntry* entry = target ? impl_->find(target) : nullptr;
    if (!entry) return 0;
    return static_cast<size_t>(
        std::count_if(entry->actions.begin(), entry->actions.end(), [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (TargetEntry* entry = impl_->find(target)) entry->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (TargetEntry* entry = impl_->find(target)) entry->paused = false;
}

void ActionManager::removeAllActions() {
    std::vector<Ref*> releases;
    // Index loop: stopping an action may not add entries, but stays safe if it does.
    for (size_t e = 0; e < impl_->entries.size(); ++e) impl_->retireAll(*impl_->entries[e], releases);
    impl_->finishChange(releases);
}

void ActionManager::update(float dt) {
    assert(!impl_->stepping && "the action manager is not re-entrant");
    if (impl_->stepping) return;
    impl_->stepping = true;
    // Targets and actions added during this step are left out until the next frame: the counts
    // are taken before stepping, and additions go to the ends of the lists.
    const size_t entryCount = impl_->entries.size();
    for (size_t e = 0; e < entryCount; ++e) {
        TargetEntry* entry = impl_->entries[e];
        if (entry->paused) continue;
        const size_t actionCount = entry->actions.size();
        for (size_t i = 0; i < actionCount; ++i) {
            Action* action = entry->actions[i];
            if (!action) continue;
            action->step(dt);
            // The slot is re-read: the step may have removed this action (and the vector may
            // have grown and moved).
            if (entry->actions[i] == action && action->isDone()) {
                impl_->retireSlot(*entry, i, impl_->deferredReleases);
            }
        }
    }
    impl_->stepping = false;

    std::vector<Ref*> releases;
    releases.swap(impl_->deferredReleases);
    impl_->finishChange(releases);
}

}  // namespace engine
