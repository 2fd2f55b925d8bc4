// Actions made of other actions: delay, sequence, spawn, repeat, repeat-forever and speed.
#include <engine/Actions.h>
#include <engine/ElapsedTime.h>
#include <engine/Node.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A list is usable when it has at least one action and no null.
bool isUsableList(const std::vector<FiniteTimeAction*>& actions) {
    return !actions.empty() && std::none_of(actions.begin(), actions.end(), [](auto* a) { return a == nullptr; });
}

// Bounds the work one frame can cause when a very long dt meets a very short inner action.
constexpr int MAX_RESTARTS_PER_STEP = 64;

}  // namespace

DelayTime* DelayTime::create(float duration) {
    auto* action = new DelayTime();
    if (!action->initWithDuration(duration)) {
        delete action;
        return nullptr;
    }
    action->autorelease();
    return action;
}

void DelayTime::update(float) {}

// --- Sequence -------------------------------------------------------------------------------

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return createAutoreleased<Sequence>(actions);
}

bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!isUsableList(actions)) return false;
    float end = 0.0f;
    for (FiniteTimeAction* action : actions) {
        end += action->getDuration();
        ends_.push_back(end);
        action->retain();
        actions_.push_back(action);
    }
    // The duration is the last end exactly, so progress 1 lands on the last end.
    return initWithDuration(end);
}

Sequence::~Sequence() {
    for (FiniteTimeAction* action : actions_) action->release();
}

void Sequence::startWithTarget(Node* target) {
    stopCurrent();
    ActionInterval::startWithTarget(target);
    current_ = -1;
    currentFinished_ = false;
}

void Sequence::stop() {
    stopCurrent();
    ActionInterval::stop();
}

void Sequence::stopCurrent() {
    if (target_ && current_ >= 0 && !currentFinished_) {
        currentFinished_ = true;
        actions_[static_cast<size_t>(current_)]->stop();
    }
}

void Sequence::update(float t) {
    if (!target_) return;
    const size_t count = actions_.size();
    const float now = t * duration_;

    // The action covering `now` is the first that ends after it. Actions ending at or before
    // `now` are finished first, so an instant action at the front runs at time zero and the
    // time left over by one action goes to the next. The sequence never runs backwards (an
    // overshooting ease may ask it to); earlier times stay with the current action.
    size_t covering = current_ < 0 ? 0 : static_cast<size_t>(current_);
    if (t >= 1.0f) {
        covering = count;
    } else {
        while (covering < count && hasReached(now, ends_[covering])) ++covering;
    }

    for (size_t i = current_ < 0 ? 0 : static_cast<size_t>(current_); i < covering; ++i) {
        FiniteTimeAction* action = actions_[i];
        if (static_cast<int>(i) != current_) {
            current_ = static_cast<int>(i);
            currentFinished_ = false;
            action->startWithTarget(target_);
        }
        if (currentFinished_) continue;
        action->update(1.0f);
        if (!target_) return;  // the action stopped this sequence
        currentFinished_ = true;
        action->stop();
    }
    if (covering >= count) return;

    FiniteTimeAction* action = actions_[covering];
    if (static_cast<int>(covering) != current_) {
        current_ = static_cast<int>(covering);
        currentFinished_ = false;
        action->startWithTarget(target_);
    }
    const float duration = action->getDuration();
    if (currentFinished_ || duration <= 0.0f) return;
    // A start reached within the tolerance may lie a hair after `now`: that is the action's time zero.
    const float start = covering == 0 ? 0.0f : ends_[covering - 1];
    action->update(std::max(0.0f, (now - start) / duration));
}

// --- Spawn ----------------------------------------------------------------------------------

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    return create(std::vector<FiniteTimeAction*>(actions));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) { return createAutoreleased<Spawn>(actions); }

bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    if (!isUsableList(actions)) return false;
    float longest = 0.0f;
    for (FiniteTimeAction* action : actions) {
        longest = std::max(longest, action->getDuration());
        action->retain();
        actions_.push_back(action);
    }
    finished_.assign(actions_.size(), 1);
    return initWithDuration(longest);
}

Spawn::~Spawn() {
    for (FiniteTimeAction* action : actions_) action->release();
}

void Spawn::startWithTarget(Node* target) {
    stopUnfinished();
    ActionInterval::startWithTarget(target);
    // Every member starts now, so each reads the target's state as it is at the spawn's start.
    for (size_t i = 0; i < actions_.size(); ++i) {
        finished_[i] = 0;
        actions_[i]->startWithTarget(target);
    }
}

void Spawn::stop() {
    stopUnfinished();
    ActionInterval::stop();
}

void Spawn::stopUnfinished() {
    if (!target_) return;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (!finished_[i]) {
            finished_[i] = 1;
            actions_[i]->stop();
        }
    }
}

void Spawn::update(float t) {
    if (!target_) return;
    const float now = t * duration_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (finished_[i]) continue;
        FiniteTimeAction* action = actions_[i];
        const float duration = action->getDuration();
        // A shorter member ends at its own end and is not updated again.
        if (t >= 1.0f || duration <= 0.0f || hasReached(now, duration)) {
            action->update(1.0f);
            if (!target_) return;
            finished_[i] = 1;
            action->stop();
        } else {
            action->update(now / duration);
            if (!target_) return;
        }
    }
}

// --- Repeat ---------------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) { return createAutoreleased<Repeat>(action, times); }

bool Repeat::init(FiniteTimeAction* action, unsigned times) {
    if (!action) return false;
    if (!initWithDuration(action->getDuration() * static_cast<float>(times))) return false;
    action->retain();
    inner_ = action;
    times_ = times;
    return true;
}

Repeat::~Repeat() {
    if (inner_) inner_->release();
}

// The inner action runs from the repeat's start until the last run ends (total_ == times_).
void Repeat::startWithTarget(Node* target) {
    if (target_ && total_ < times_) inner_->stop();
    ActionInterval::startWithTarget(target);
    total_ = 0;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (target_ && total_ < times_) inner_->stop();
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (!target_ || total_ >= times_) return;
    const float innerDuration = inner_->getDuration();
    const float now = t * duration_;
    while (total_ < times_) {
        const bool runEnds =
            t >= 1.0f || innerDuration <= 0.0f || hasReached(now, static_cast<double>(innerDuration) * (total_ + 1));
        if (!runEnds) break;
        inner_->update(1.0f);
        if (!target_) return;
        ++total_;
        inner_->stop();
        if (total_ < times_) inner_->startWithTarget(target_);
    }
    if (total_ < times_ && innerDuration > 0.0f) {
        inner_->update(std::max(0.0f, (now - innerDuration * static_cast<float>(total_)) / innerDuration));
    }
}

bool Repeat::isDone() const { return total_ >= times_; }

// --- RepeatForever --------------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) { return createAutoreleased<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    action->retain();
    inner_ = action;
    return true;
}

RepeatForever::~RepeatForever() {
    if (inner_) inner_->release();
}

void RepeatForever::startWithTarget(Node* target) {
    if (target_) inner_->stop();
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (target_) inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    if (!target_) return;
    inner_->step(dt);
    // Each restart begins with the new run's time zero, then hands it the time the old run
    // went past its end; that time may finish further runs.
    for (int restarts = 0; target_ && inner_->isDone() && restarts < MAX_RESTARTS_PER_STEP; ++restarts) {
        const float leftover = static_cast<float>(inner_->getElapsed() - inner_->getDuration());
        inner_->stop();
        inner_->startWithTarget(target_);
        // A run of no length would restart endlessly: it runs once a frame, from the next step.
        if (inner_->getDuration() <= 0.0f) break;
        inner_->step(0.0f);
        if (!target_) return;
        if (leftover > 0.0f) inner_->step(leftover);
    }
}

// --- Speed ----------------------------------------------------------------------------------

Speed* Speed::create(ActionInterval* action, float speed) { return createAutoreleased<Speed>(action, speed); }

bool Speed::init(ActionInterval* action, float speed) {
    if (!action || !std::isfinite(speed)) return false;
    action->retain();
    inner_ = action;
    speed_ = speed;
    return true;
}

Speed::~Speed() {
    if (inner_) inner_->release();
}

void Speed::startWithTarget(Node* target) {
    if (target_) inner_->stop();
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    if (target_) inner_->stop();
    Action::stop();
}

void Speed::step(float dt) {
    if (!target_) return;
    inner_->step(dt * speed_);
}

bool Speed::isDone() const { return inner_->isDone(); }

}  // namespace engine
