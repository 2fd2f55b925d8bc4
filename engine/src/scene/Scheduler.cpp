#include <engine/Action.h>
#include <engine/ElapsedTime.h>
#include <engine/Node.h>
#include <engine/Scheduler.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace engine {

namespace {

struct UpdateEntry;

// Per target: whether it is paused, how many live entries it has, and its live update.
struct TargetInfo {
    bool paused = false;
    unsigned liveEntries = 0;
    UpdateEntry* update = nullptr;
};

struct UpdateEntry {
    void* target = nullptr;
    TargetInfo* info = nullptr;  // valid while the entry is live
    std::function<void(float)> callback;
    bool removed = false;
};

struct TimerEntry {
    void* target = nullptr;
    TargetInfo* info = nullptr;  // valid while the entry is live
    std::string key;
    std::function<void(float)> callback;
    float interval = 0.0f;
    unsigned repeat = 0;
    float delay = 0.0f;
    bool useDelay = false;
    bool started = false;  // the first step after scheduling counts as time zero
    double elapsed = 0.0;  // since the last call (or the start), see ElapsedTime.h
    unsigned timesExecuted = 0;
    bool removed = false;
};

}  // namespace

struct Scheduler::Impl {
    // Entries are never erased while a step walks the lists: removal marks them and compact()
    // sweeps them afterwards. unique_ptr keeps an entry in place while its callback adds others.
    std::vector<std::unique_ptr<UpdateEntry>> updates;
    std::vector<std::unique_ptr<TimerEntry>> timers;
    std::unordered_map<const void*, TargetInfo> targets;  // node-based: TargetInfo addresses are stable
    bool stepping = false;
    bool needsCompaction = false;

    // A target that already has entries (or was paused on purpose) keeps its state; otherwise
    // the caller's flag decides.
    TargetInfo* infoFor(void* target, bool paused) {
        TargetInfo& info = targets[target];
        if (info.liveEntries == 0 && !info.paused) info.paused = paused;
        return &info;
    }

    void forgetIfUnused(const void* target) {
        const auto found = targets.find(target);
        if (found != targets.end() && found->second.liveEntries == 0 && !found->second.paused) targets.erase(found);
    }

    template <class Entry>
    void markRemoved(Entry& entry) {
        if (entry.removed) return;
        entry.removed = true;
        --entry.info->liveEntries;
        if constexpr (std::is_same_v<Entry, UpdateEntry>) entry.info->update = nullptr;
        entry.info = nullptr;
        needsCompaction = true;
    }

    TimerEntry* findTimer(const std::string& key, const void* target) const {
        for (const auto& timer : timers) {
            if (!timer->removed && timer->target == target && timer->key == key) return timer.get();
        }
        return nullptr;
    }

    void compactIfIdle() {
        if (stepping || !needsCompaction) return;
        auto isRemoved = [](const auto& entry) { return entry->removed; };
        updates.erase(std::remove_if(updates.begin(), updates.end(), isRemoved), updates.end());
        timers.erase(std::remove_if(timers.begin(), timers.end(), isRemoved), timers.end());
        needsCompaction = false;
    }

    // Runs the timer for this frame; false once it has run its last time.
    bool stepTimer(TimerEntry& timer, float dt) {
        if (!timer.started) {
            timer.started = true;
            return true;
        }
        timer.elapsed += dt;
        if (timer.useDelay) {
            if (!hasReached(timer.elapsed, timer.delay)) return true;
            timer.elapsed -= timer.delay;
            timer.useDelay = false;
            if (!fire(timer, timer.delay)) return false;
            if (timer.interval <= 0.0f) {
                timer.elapsed = 0.0;  // every frame from the next one on
                return true;
            }
        }
        if (timer.interval <= 0.0f) {  // every frame, with the time since the last call
            const float since = static_cast<float>(timer.elapsed);
            timer.elapsed = 0.0;
            return fire(timer, since);
        }
        // A long frame catches up on every interval it spanned. The time past each call carries
        // over (a hair below zero too, when a call came within the tolerance), so calls never drift.
        while (hasReached(timer.elapsed, timer.interval)) {
            timer.elapsed -= timer.interval;
            if (!fire(timer, timer.interval)) return false;
        }
        return true;
    }

    // Calls the timer's callback; false when it has now run its last time or was removed.
    bool fire(TimerEntry& timer, float dt) {
        ++timer.timesExecuted;
        const bool last = timer.repeat != Node::REPEAT_FOREVER && timer.timesExecuted > timer.repeat;
        // A callback that schedules its own key again replaces this entry (see schedule), so
        // the copy keeps the running function alive until it returns.
        const std::function<void(float)> callback = timer.callback;
        callback(dt);
        if (timer.removed) return false;
        if (last) {
            markRemoved(timer);
            return false;
        }
        return true;
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() = default;

void Scheduler::setTimeScale(float scale) {
    if (scale > 0.0f && std::isfinite(scale)) timeScale_ = scale;
}

void Scheduler::update(float dt) {
    frameTime_ = dt;
    // Multiplying by exactly 1 leaves dt's bits as they are.
    dt *= timeScale_;
    Impl& s = *impl_;
    assert(!s.stepping && "Scheduler::update is not re-entrant");
    s.stepping = true;
    if (actionManager_) actionManager_->update(dt);

    // Entries added during the step sit past these counts and wait for the next frame.
    const size_t updateCount = s.updates.size();
    for (size_t i = 0; i < updateCount; ++i) {
        UpdateEntry* entry = s.updates[i].get();
        if (!entry->removed && !entry->info->paused) entry->callback(dt);
    }
    const size_t timerCount = s.timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        TimerEntry* timer = s.timers[i].get();
        if (!timer->removed && !timer->info->paused) s.stepTimer(*timer, dt);
    }
    s.stepping = false;
    s.compactIfIdle();
}

void Scheduler::scheduleUpdate(void* target, const std::function<void(float)>& callback, bool paused) {
    assert(target && callback);
    if (!target || !callback) return;
    Impl& s = *impl_;
    TargetInfo* info = s.infoFor(target, paused);
    if (info->update) return;  // one update per target; it keeps its place in the order
    auto entry = std::make_unique<UpdateEntry>();
    entry->target = target;
    entry->info = info;
    ++info->liveEntries;
    info->update = entry.get();
    entry->callback = callback;
    s.updates.push_back(std::move(entry));
}

void Scheduler::unscheduleUpdate(void* target) {
    Impl& s = *impl_;
    const auto found = s.targets.find(target);
    if (found == s.targets.end() || !found->second.update) return;
    s.markRemoved(*found->second.update);
    s.forgetIfUnused(target);
    s.compactIfIdle();
}

void Scheduler::schedule(const std::function<void(float)>& callback, void* target, float interval, unsigned repeat,
                         float delay, bool paused, const std::string& key) {
    assert(target && callback);
    if (!target || !callback) return;
    Impl& s = *impl_;
    // Scheduling a key again restarts it with the new settings, at the end of the order.
    if (TimerEntry* existing = s.findTimer(key, target)) s.markRemoved(*existing);

    auto timer = std::make_unique<TimerEntry>();
    timer->target = target;
    timer->info = s.infoFor(target, paused);
    ++timer->info->liveEntries;
    timer->key = key;
    timer->callback = callback;
    timer->interval = std::isfinite(interval) && interval > 0.0f ? interval : 0.0f;
    timer->repeat = repeat;
    timer->delay = std::isfinite(delay) && delay > 0.0f ? delay : 0.0f;
    timer->useDelay = timer->delay > 0.0f;
    s.timers.push_back(std::move(timer));
    s.compactIfIdle();
}

void Scheduler::unschedule(const std::string& key, void* target) {
    Impl& s = *impl_;
    if (TimerEntry* timer = s.findTimer(key, target)) s.markRemoved(*timer);
    s.forgetIfUnused(target);
    s.compactIfIdle();
}

void Scheduler::unscheduleAllForTarget(void* target) {
    Impl& s = *impl_;
    const auto found = s.targets.find(target);
    if (found == s.targets.end()) return;
    if (found->second.update) s.markRemoved(*found->second.update);
    if (found->second.liveEntries > 0) {
        for (const auto& timer : s.timers) {
            if (!timer->removed && timer->target == target) s.markRemoved(*timer);
        }
    }
    s.targets.erase(target);  // forgets its paused state too
    s.compactIfIdle();
}

bool Scheduler::isScheduled(const std::string& key, const void* target) const {
    return impl_->findTimer(key, target) != nullptr;
}

void Scheduler::pauseTarget(void* target) { impl_->infoFor(target, true)->paused = true; }

void Scheduler::resumeTarget(void* target) {
    const auto found = impl_->targets.find(target);
    if (found == impl_->targets.end()) return;
    found->second.paused = false;
    impl_->forgetIfUnused(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    const auto found = impl_->targets.find(target);
    return found != impl_->targets.end() && found->second.paused;
}

}  // namespace engine
