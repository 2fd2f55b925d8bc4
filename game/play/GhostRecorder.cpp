#include "play/GhostRecorder.h"

void GhostRecorder::addStep(float frameTime, float timeScale) {
    if (!usable) return;
    // A replay steps with one frame time; a run whose steps differed could not be repeated.
    if (steps == 0) {
        record.frameTime = frameTime;
        record.timeScale = timeScale;
    } else if (frameTime != record.frameTime || timeScale != record.timeScale) {
        usable = false;
        return;
    }
    if (++steps > GhostRecord::MAX_STEPS) usable = false;
}

void GhostRecorder::markStart(bool oneSwitchJet) {
    if (started) return;
    started = true;
    record.oneSwitchJet = oneSwitchJet;
    record.startStep = steps;
}

void GhostRecorder::addTouch(bool released) {
    if (!usable || !started) return;
    if (record.touches.size() >= GhostRecord::MAX_TOUCHES) {
        usable = false;
        return;
    }
    record.touches.push_back(GhostRecord::Touch{steps, released});
}

std::optional<GhostRecord> GhostRecorder::finish(int64_t score) const {
    if (!usable || !started || steps == 0 || score < 1 || score > 10000) return std::nullopt;
    GhostRecord done = record;
    done.score = score;
    // What the store refuses to read back is not written either.
    GhostRecord check;
    std::string error;
    if (!GhostRecord::decode(done.encode(), check, error)) return std::nullopt;
    return done;
}
