/*
 * Forwards each request for a screen to the function registered for it in one process-wide table,
 * returning null, or doing nothing for the preload, where that entry is empty.
 */
#include "navigation/Navigation.h"

namespace {

Navigation::Screens& table() {
    // Constructed on first use, so registering does not depend on the initialisation order of
    // other statics.
    static Navigation::Screens screens;
    return screens;
}

}  // namespace

void Navigation::registerScreens(Screens screens) { table() = std::move(screens); }

engine::Scene* Navigation::title() { return table().title ? table().title() : nullptr; }

engine::Scene* Navigation::stageSelect() { return table().stageSelect ? table().stageSelect() : nullptr; }

engine::Scene* Navigation::practice(int stage, int section) {
    return table().practice ? table().practice(stage, section) : nullptr;
}

engine::Scene* Navigation::play(GameMode mode, int stage) { return table().play ? table().play(mode, stage) : nullptr; }

engine::Scene* Navigation::result(GameMode mode, int64_t score, int stage, bool isClear) {
    return table().result ? table().result(mode, score, stage, isClear) : nullptr;
}

void Navigation::preloadResult() {
    if (table().preloadResult) table().preloadResult();
}
