/*
 * Sends each mode's scores to that mode's own accessors in the saved records and keeps every list
 * in descending order on insertion. Inserting reads the whole list first, picks the rank, then
 * writes from that rank down inside one store group.
 */
#include "services/BestScores.h"

#include <engine/Log.h>

#include "services/PrivateUserDefault.h"

bool BestScores::keepsBests(GameMode mode) {
    return mode == GAME_MODE_NORMAL || mode == GAME_MODE_PREMIUM || mode == GAME_MODE_SLOW;
}

int64_t BestScores::get(GameMode mode, int stage, int rank) {
    switch (mode) {
        case GAME_MODE_PREMIUM:
            return PrivateUserDefault::getPremiumStageBestScore(stage, rank);
        case GAME_MODE_NORMAL:
            return PrivateUserDefault::getNormalStageBestScore(stage, rank);
        case GAME_MODE_SLOW:
            return PrivateUserDefault::getSlowStageBestScore(stage, rank);
        // Practice has no list, so it falls out of the switch to the 0 below.
        case GAME_MODE_PRACTICE:
            break;
    }
    return 0;
}

void BestScores::set(GameMode mode, int stage, int rank, int64_t value) {
    switch (mode) {
        case GAME_MODE_PREMIUM:
            PrivateUserDefault::setPremiumStageBestScore(stage, rank, value);
            return;
        case GAME_MODE_NORMAL:
            PrivateUserDefault::setNormalStageBestScore(stage, rank, value);
            return;
        case GAME_MODE_SLOW:
            PrivateUserDefault::setSlowStageBestScore(stage, rank, value);
            return;
        case GAME_MODE_PRACTICE:
            return;
    }
}

int BestScores::insert(GameMode mode, int stage, int64_t value) {
    if (!keepsBests(mode)) return 0;
    // Slot 0 stays unused so that ranks index directly. The old scores must be copied before the
    // first write, because the shift below reads them.
    int64_t best[RANKS + 1] = {};
    for (int rank = 1; rank <= RANKS; ++rank) best[rank] = get(mode, stage, rank);

    int taken = 0;
    for (int rank = 1; rank <= RANKS && taken == 0; ++rank) {
        // An equal score goes below the stored one.
        if (value > best[rank]) taken = rank;
    }
    if (taken == 0) return 0;

    // Every setter flushes; inside the group those flushes wait for endGroup, which commits the
    // whole shift at once. A process killed in between keeps the old list.
    PrivateUserDefault::beginGroup();
    set(mode, stage, taken, value);
    // With 900, 700, 500 stored and 800 coming in, rank 2 takes 800, rank 3 takes the old 700, and
    // 500 drops out.
    for (int rank = taken + 1; rank <= RANKS; ++rank) set(mode, stage, rank, best[rank - 1]);
    if (!PrivateUserDefault::endGroup())
        ENGINE_LOG_ERROR("PLAY", "stage %d: the best scores could not be saved", stage);
    return taken;
}
