// The scene changes between the play scene and the screens around it. The application registers
// a table of scene makers before its first scene; the play scene and the screens ask it for the
// next scene, so neither includes the other.
#pragma once

#include <cstdint>
#include <functional>

#include "services/GameMode.h"

namespace engine {
class Scene;
}  // namespace engine

class Navigation {
public:
    struct Screens {
        std::function<engine::Scene*()> title;
        std::function<engine::Scene*()> stageSelect;
        // A practice run from the checkpoint of a section (reached earlier) or the start.
        std::function<engine::Scene*(int stage, int section)> practice;
        std::function<engine::Scene*(GameMode mode, int stage)> play;
        std::function<engine::Scene*(GameMode mode, int64_t score, int stage, bool isClear)> result;
        // Starts loading what the result screen needs, while the screen before it still shows.
        std::function<void()> preloadResult;
    };

    // Replaces the table.
    static void registerScreens(Screens screens);

    // A new scene of that screen (autoreleased), or null when no maker is registered for it or
    // the scene cannot be built.
    static engine::Scene* title();
    static engine::Scene* stageSelect();
    static engine::Scene* practice(int stage, int section);
    static engine::Scene* play(GameMode mode, int stage);
    static engine::Scene* result(GameMode mode, int64_t score, int stage, bool isClear);
    // Starts loading the result screen's sheet ahead (nothing without a registered maker).
    static void preloadResult();
};
