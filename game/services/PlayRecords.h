// Saved records of the features around the runs: the stage select's practice and ghost switches,
// and per stage the number of normal runs, where they ended in a death, per tenth of the course,
// and the practice record.
// Keys carry the "Vornack_" prefix like every game record; each setter flushes.
#pragma once

#include <cstdint>
#include <string>

class PlayRecords {
public:
    static constexpr int DEATH_CELLS = 10;

    // "PracticeSwitch": runs started from the stage select are practice runs; false when absent.
    static bool getPracticeSwitch();
    static void setPracticeSwitch(bool on);
    // "GhostSwitch": runs show the figure replaying the stage's best run; false when absent.
    static bool getGhostSwitch();
    static void setGhostSwitch(bool on);

    // "Stage_<stage>_Runs": the normal runs of the stage that ended (lost or cleared); 0 when absent.
    static int getRunCount(int stage);
    // "Stage_<stage>_Deaths_<cell>": the lost normal runs whose progress at the death lay in
    // tenth `cell` (0 to 9) of the course; 0 when absent or for a cell outside 0 to 9.
    static int getDeaths(int stage, int cell);
    // The tenth of the course a progress (0 to 10000) lies in: 0 to 9, the goal in the last.
    static int cellOf(int64_t score);
    // Counts one ended normal run, and for a lost one its death, in one store commit.
    static void recordRun(int stage, bool lost, int64_t score);

    // "Stage_<stage>_Practice": the stage's practice record as stored text; "" when absent.
    static std::string getPracticeRecord(int stage);
    static void setPracticeRecord(int stage, const std::string& text);
    // The full name of that key, for messages about its value.
    static std::string practiceRecordKey(int stage);
};
