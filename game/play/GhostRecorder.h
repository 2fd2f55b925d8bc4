// Records a run that may become the stage's best, so that later runs can replay it: the play
// layer reports each of its steps, the start and the touches it passed on to the stage. The
// recording costs a counter and a few bytes a touch.
#pragma once

#include <optional>

#include "services/GhostRecord.h"

class GhostRecorder {
public:
    // One step: the frame's time before the play speed, and the speed.
    void addStep(float frameTime, float timeScale);
    // The first release; `oneSwitchJet`: the option the run's player steers with.
    void markStart(bool oneSwitchJet);
    void addTouch(bool released);
    // The record of the run, ended with `score`; none when the run cannot be replayed from it:
    // its frame time or speed changed on the way, or it outgrew the record's bounds.
    std::optional<GhostRecord> finish(int64_t score) const;

private:
    GhostRecord record;
    uint32_t steps = 0;
    bool started = false;
    bool usable = true;
};
