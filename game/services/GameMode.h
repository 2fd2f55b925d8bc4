// The play mode of a run. Each mode keeps its own best scores; every run the screens start is
// in the normal mode.
#pragma once

#include <cstdint>

enum GameMode : int32_t {
    GAME_MODE_NORMAL = 0,
    GAME_MODE_PREMIUM = 1,
};
