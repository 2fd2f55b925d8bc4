// The desktop window's size and fullscreen state, kept in the saved store between runs.
#pragma once

#include <engine/Types.h>

struct WindowState {
    static constexpr const char* WIDTH_KEY = "desktop_window_width";
    static constexpr const char* HEIGHT_KEY = "desktop_window_height";
    static constexpr const char* FULLSCREEN_KEY = "desktop_window_fullscreen";
    // Remembered sizes outside this range (a damaged or hand-edited store) are ignored.
    static constexpr int MIN_SIDE = 160;
    static constexpr int MAX_SIDE = 16384;

    engine::Size size{0, 0};  // screen coordinates; 0 × 0 when none is remembered
    bool fullscreen = false;

    // What the store remembers (nothing remembered gives the defaults).
    static WindowState load();
    // Writes the state and flushes it when it differs from what is stored.
    static void save(const WindowState& state);
};
