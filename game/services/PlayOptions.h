// The player's options from the settings page, kept in the saved records ("Vornack_" keys, each
// setter flushes): the one-switch jet and the slow speed. Both are off by default.
#pragma once

#include "services/GameMode.h"

class PlayOptions {
public:
    // The speed of a slow run: the whole game runs at this share of its normal speed.
    static constexpr float SLOW_SPEED = 0.75f;

    // "OneSwitchJet": in jet mode a tap turns the thrust on and the next one off, instead of the
    // thrust lasting while the screen is held; false when absent.
    static bool getOneSwitchJet();
    static void setOneSwitchJet(bool on);

    // "SlowSpeed": runs started from the screens are slow runs; false when absent.
    static bool getSlowSpeed();
    static void setSlowSpeed(bool on);

    // The mode a run chosen as `mode` is played in: a normal run becomes a slow one while the
    // slow speed is on; every other mode stays as it is (practice keeps its own rules).
    static GameMode modeForRun(GameMode mode);
    // The speed of a run in `mode`: SLOW_SPEED for a slow run, and for practice while the slow
    // speed is on; 1 otherwise.
    static float speedForRun(GameMode mode);
};
