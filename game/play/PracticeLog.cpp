/*
 * Each input and checkpoint is stamped with the number of frames logged so far, so one frame count
 * is enough to cut all three lists back to the same moment of the run.
 */
#include "play/PracticeLog.h"

#include <algorithm>
#include <array>

PracticeLog& PracticeLog::forStage(int stage) {
    static std::array<PracticeLog, 4> logs;
    return logs[(stage >= 1 && stage <= 3) ? stage : 0];
}

void PracticeLog::clear() {
    frameTimes.clear();
    entries.clear();
    // The list is never left empty: lastCheckpoint() and checkpointAtOrBefore() read its ends
    // unchecked.
    checkpoints.assign(1, Checkpoint{});
    furthest = 0;
}

bool PracticeLog::addFrame(float dt) {
    if (isFull()) return false;
    frameTimes.push_back(dt);
    return true;
}

void PracticeLog::addInput(Input input, const engine::Vec2& point) {
    if (isFull()) return;
    // After 10 frames the stamp is 10, so a replay delivers the input before frameTime(10).
    entries.push_back(Entry{frameCount(), input, point});
}

void PracticeLog::addCheckpoint(int section, int64_t score) {
    if (isFull() || section <= checkpoints.back().section) return;
    checkpoints.push_back(Checkpoint{section, frameCount(), score});
}

void PracticeLog::rewindTo(const Checkpoint& checkpoint) {
    // A copy: the reference may point into the list being cut.
    const Checkpoint kept = checkpoint;
    // Only ever shortens; growing would pad the log with frames of zero time.
    if (kept.frame < frameTimes.size()) frameTimes.resize(kept.frame);
    // An input of the checkpoint's own frame came after the state it keeps.
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.frame >= kept.frame; }),
        entries.end());
    checkpoints.erase(std::remove_if(checkpoints.begin(), checkpoints.end(),
                                     [&](const Checkpoint& point) { return point.section > kept.section; }),
                      checkpoints.end());
}

void PracticeLog::restore(std::vector<Entry> inputs, const std::vector<Checkpoint>& later, int64_t furthestProgress) {
    entries = std::move(inputs);
    checkpoints.assign(1, Checkpoint{});
    checkpoints.insert(checkpoints.end(), later.begin(), later.end());
    furthest = furthestProgress;
}

const PracticeLog::Checkpoint& PracticeLog::checkpointAtOrBefore(int64_t score) const {
    const Checkpoint* found = &checkpoints.front();
    for (const Checkpoint& point : checkpoints)
        if (point.score <= score) found = &point;
    return *found;
}

const PracticeLog::Checkpoint* PracticeLog::checkpointForPart(int64_t from, int64_t to) const {
    if (furthest < from) return nullptr;
    // `to` is exclusive. With checkpoints at 0, 1000 and 2000, the part 1000 to 2000 and a
    // furthest of 2500, the search uses 1999 and finds 1000, not the next part's 2000.
    return &checkpointAtOrBefore(std::min(furthest, to - 1));
}
