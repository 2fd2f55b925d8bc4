#include <engine/FramePacer.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Rates within this many hertz of a multiple of 60 count as that multiple (59.94 Hz modes
// report 59).
constexpr int RATE_SLACK_HZ = 1;

}  // namespace

FramePacer::FramePacer(int displayHz) {
    if (displayHz > 0) {
        refreshSeconds_ = 1.0 / displayHz;
        const int multiple = static_cast<int>(std::lround(displayHz / static_cast<double>(STEPS_PER_SECOND)));
        if (multiple >= 1 && std::abs(displayHz - multiple * STEPS_PER_SECOND) <= RATE_SLACK_HZ * multiple)
            vsyncMultiple_ = multiple;
    }
}

void FramePacer::restart(double now) {
    owed_ = STEP_SECONDS;
    last_ = now;
    lastPassEnd_ = now;
}

int FramePacer::stepsDue(double now) {
    owed_ += std::max(0.0, now - last_);
    last_ = now;
    // On vertical sync a pass lasts one refresh, give or take the scheduler's jitter: half a
    // refresh of slack lets a refresh that came early still count, and one that came late not
    // count twice. The slack is never more than half a step, so time is never given twice.
    // A microsecond of slack without vertical sync absorbs the rounding of the clock's sums.
    const double slack = usesVsync() ? refreshSeconds_ * 0.5 : 1e-6;
    int steps = static_cast<int>(std::floor((owed_ + slack) / STEP_SECONDS));
    if (steps > MAX_STEPS_PER_PASS) {
        owed_ = 0;
        return MAX_STEPS_PER_PASS;
    }
    steps = std::max(0, steps);
    owed_ -= steps * STEP_SECONDS;
    return steps;
}

double FramePacer::waitAfter(double now) {
    if (usesVsync()) {
        // Presenting waits for the refresh, so passes end about a refresh apart. Ones that end
        // much closer than that come from a driver that does not wait: those wait for it, to a
        // millisecond short of the refresh, so a real wait is never overtaken.
        double wait = 0;
        if (now - lastPassEnd_ < refreshSeconds_ * 0.5)
            wait = std::max(0.0, lastPassEnd_ + refreshSeconds_ - 0.001 - now);
        lastPassEnd_ = now + wait;
        return wait;
    }
    const double nextStep = last_ + (STEP_SECONDS - owed_);
    return std::max(0.0, nextStep - now);
}

}  // namespace engine
