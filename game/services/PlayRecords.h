// Saved records of the features around the runs: the stage select's practice switch, and per
// stage the number of normal runs and where they ended in a death, per tenth of the course.
// Keys carry the "Vornack_" prefix like every game record; each setter flushes.
#pragma once

#include <cstdint>

class PlayRecords {
public:
    static constexpr int DEATH_CELLS = 10;

    // "PracticeSwitch": runs started from the stage select are practice runs; false when absent.
    static bool getPracticeSwitch();
    static void setPracticeSwitch(bool on);
};
