/*
 * Reads and writes the two player options and turns the slow one into the mode and speed of a run.
 */
#include "services/PlayOptions.h"

#include "services/PrivateUserDefault.h"

namespace {

constexpr const char* ONE_SWITCH_JET = "OneSwitchJet";
constexpr const char* SLOW_SPEED_KEY = "SlowSpeed";

}  // namespace

bool PlayOptions::getOneSwitchJet() {
    return PrivateUserDefault::getValue(PrivateUserDefault::getKeyName(ONE_SWITCH_JET), false);
}

void PlayOptions::setOneSwitchJet(bool on) {
    PrivateUserDefault::setValue(PrivateUserDefault::getKeyName(ONE_SWITCH_JET), on);
}

bool PlayOptions::getSlowSpeed() {
    return PrivateUserDefault::getValue(PrivateUserDefault::getKeyName(SLOW_SPEED_KEY), false);
}

void PlayOptions::setSlowSpeed(bool on) {
    PrivateUserDefault::setValue(PrivateUserDefault::getKeyName(SLOW_SPEED_KEY), on);
}

GameMode PlayOptions::modeForRun(GameMode mode) {
    return mode == GAME_MODE_NORMAL && getSlowSpeed() ? GAME_MODE_SLOW : mode;
}

// A slow run stays slow whatever the option says now, while practice follows the option at the
// time of the call. Premium gets 1 even with the option on.
float PlayOptions::speedForRun(GameMode mode) {
    if (mode == GAME_MODE_SLOW) return SLOW_SPEED;
    if (mode == GAME_MODE_PRACTICE && getSlowSpeed()) return SLOW_SPEED;
    return 1.0f;
}
