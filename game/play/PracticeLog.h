// What a practice run is rebuilt from: the frame times of its play layer since the layer was
// made, the inputs the layer received between frames, and the checkpoints the run reached (the
// start of each section, as the frame count and score at that point).
//
// The simulation is deterministic, so stepping a fresh play layer through the same frame times
// with the same inputs brings back the course, the enemies, the items and the player exactly as
// they were at a checkpoint. One log per stage lives for the process, and its record is kept in
// the store (PracticeRecord), so the stage select can start practice at a checkpoint reached
// earlier, also in an earlier launch.
#pragma once

#include <engine/Types.h>

#include <algorithm>
#include <cstdint>
#include <vector>

class PracticeLog {
public:
    enum class Input : uint8_t { Start, Began, Moved, Ended };
    struct Entry {
        uint32_t frame = 0;  // delivered before this frame ran
        Input input = Input::Start;
        engine::Vec2 point;
    };
    struct Checkpoint {
        int section = 1;
        uint32_t frame = 0;  // the state after this many frames
        int64_t score = 0;
    };
    // About an hour of frames; a longer run stops adding checkpoints (memory stays bounded).
    static constexpr size_t MAX_FRAMES = 60 * 60 * 60;

    // The log of a stage (1 to 3; others share one spare log), kept for the process.
    static PracticeLog& forStage(int stage);

    // Starts afresh: no frames, no inputs, only the checkpoint at the start of section 1.
    void clear();
    // Appends one frame's time; false (nothing kept) once the log is full.
    bool addFrame(float dt);
    // Records an input delivered before the next frame.
    void addInput(Input input, const engine::Vec2& point);
    // Records reaching the start of `section` now; nothing unless it lies beyond the last
    // checkpoint, or when the log is full.
    void addCheckpoint(int section, int64_t score);
    // Cuts the log back to the state at `checkpoint`: later frames, inputs and checkpoints go.
    void rewindTo(const Checkpoint& checkpoint);
    // Sets the inputs, the checkpoints past the start and the furthest progress of a log read
    // back from the store (its frames added before); the caller has checked them.
    void restore(std::vector<Entry> inputs, const std::vector<Checkpoint>& later, int64_t furthestProgress);

    uint32_t frameCount() const { return static_cast<uint32_t>(frameTimes.size()); }
    bool isFull() const { return frameTimes.size() >= MAX_FRAMES; }
    float frameTime(uint32_t frame) const { return frameTimes[frame]; }
    const std::vector<Entry>& inputs() const { return entries; }
    const std::vector<Checkpoint>& getCheckpoints() const { return checkpoints; }
    const Checkpoint& lastCheckpoint() const { return checkpoints.back(); }
    // The furthest checkpoint at or before `score`, that is where a run that got that far
    // restarts; the start when none lies before it.
    const Checkpoint& checkpointAtOrBefore(int64_t score) const;
    // Keeps the furthest progress a practice run of the log got to (kept over rewinds).
    void noteProgress(int64_t score) { furthest = std::max(furthest, score); }
    int64_t getFurthest() const { return furthest; }
    // Where practice of the part of the course from `from` to `to` (progress) starts: the last
    // checkpoint before its end that the log holds; null when no run has got into the part.
    const Checkpoint* checkpointForPart(int64_t from, int64_t to) const;

private:
    std::vector<float> frameTimes;
    std::vector<Entry> entries;
    std::vector<Checkpoint> checkpoints{Checkpoint{}};
    int64_t furthest = 0;
};
