// The play mode of a run. Normal and premium keep their own best scores; a practice run keeps
// none and reports nothing (it restarts at checkpoints instead of ending). A slow run is a
// normal run at the slow speed: its bests are kept apart and it never reaches the leaderboard.
#pragma once

#include <cstdint>

enum GameMode : int32_t {
    GAME_MODE_NORMAL = 0,
    GAME_MODE_PREMIUM = 1,
    GAME_MODE_PRACTICE = 2,
    GAME_MODE_SLOW = 3,
};
