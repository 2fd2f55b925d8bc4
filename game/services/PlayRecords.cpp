/*
 * Keeps the two switches, the run and death counters and the practice text under names built from
 * the stage number. Nothing is cached: each getter reads the saved value, and counting a run reads
 * the old count and writes it back one higher.
 */
#include "services/PlayRecords.h"

#include <engine/Log.h>

#include <algorithm>
#include <string>

#include "services/PrivateUserDefault.h"

namespace {

std::string runsKey(int stage) { return PrivateUserDefault::getKeyName("Stage_%d_Runs", stage); }

// The pattern takes the stage and the cell is appended, as in "Stage_3_Deaths_7".
std::string deathsKey(int stage, int cell) {
    return PrivateUserDefault::getKeyName("Stage_%d_Deaths_", stage) + std::to_string(cell);
}

}  // namespace

bool PlayRecords::getPracticeSwitch() {
    return PrivateUserDefault::getValue(PrivateUserDefault::getKeyName("PracticeSwitch"), false);
}

void PlayRecords::setPracticeSwitch(bool on) {
    PrivateUserDefault::setValue(PrivateUserDefault::getKeyName("PracticeSwitch"), on);
}

bool PlayRecords::getGhostSwitch() {
    return PrivateUserDefault::getValue(PrivateUserDefault::getKeyName("GhostSwitch"), false);
}

void PlayRecords::setGhostSwitch(bool on) {
    PrivateUserDefault::setValue(PrivateUserDefault::getKeyName("GhostSwitch"), on);
}

int PlayRecords::getRunCount(int stage) { return PrivateUserDefault::getValue(runsKey(stage), 0); }

int PlayRecords::getDeaths(int stage, int cell) {
    // An outside cell is answered here, before a key is built for it.
    if (cell < 0 || cell >= DEATH_CELLS) return 0;
    return PrivateUserDefault::getValue(deathsKey(stage, cell), 0);
}

int PlayRecords::cellOf(int64_t score) {
    // Each cell spans 10000 / 10 = 1000, so 4370 lies in cell 4. The goal at 10000 would give 10
    // and is clamped to 9; negative progress ends up in 0.
    return static_cast<int>(std::clamp<int64_t>(score / (10000 / DEATH_CELLS), 0, DEATH_CELLS - 1));
}

void PlayRecords::recordRun(int stage, bool lost, int64_t score) {
    // The group holds back the setters' own flushes, so the run count and the death count are
    // committed together.
    PrivateUserDefault::beginGroup();
    PrivateUserDefault::setValue(runsKey(stage), getRunCount(stage) + 1);
    if (lost) {
        const int cell = cellOf(score);
        PrivateUserDefault::setValue(deathsKey(stage, cell), getDeaths(stage, cell) + 1);
    }
    if (!PrivateUserDefault::endGroup())
        ENGINE_LOG_ERROR("PLAY", "stage %d: the run counters could not be saved", stage);
}

// Reading and writing both take the name from here, so messages show the key really used.
std::string PlayRecords::practiceRecordKey(int stage) {
    return PrivateUserDefault::getKeyName("Stage_%d_Practice", stage);
}

std::string PlayRecords::getPracticeRecord(int stage) {
    return PrivateUserDefault::getValue(practiceRecordKey(stage), std::string());
}

void PlayRecords::setPracticeRecord(int stage, const std::string& text) {
    PrivateUserDefault::setValue(practiceRecordKey(stage), text);
}
