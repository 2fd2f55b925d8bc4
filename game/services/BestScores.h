// A stage's three best scores per play mode (rank 1 best), kept in the saved records. Normal,
// premium and slow runs keep their own three; practice keeps none.
#pragma once

#include <cstdint>

#include "services/GameMode.h"

class BestScores {
public:
    static constexpr int RANKS = 3;

    // True for the modes that keep bests: normal, premium and slow.
    static bool keepsBests(GameMode mode);
    // The score at a rank (1 best); 0 when absent or for a mode that keeps no bests.
    static int64_t get(GameMode mode, int stage, int rank);
    // Stores the score at a rank and flushes; nothing for a mode that keeps no bests.
    static void set(GameMode mode, int stage, int rank, int64_t value);
    // Inserts `value` at the first rank it beats, moving the lower ones down (an equal score goes
    // below). The writes are one store transaction with one commit, so the stored list is never
    // left half-shifted. Returns the rank taken, or 0 when the score beats none (nothing is
    // written or flushed).
    static int insert(GameMode mode, int stage, int64_t value);
};
