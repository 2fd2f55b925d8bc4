/*
 * Keeps the window's size and fullscreen flag in the engine's key-value store, checking the size
 * on the way in and avoiding needless writes on the way out.
 */
#include "desktop/WindowState.h"

#include <engine/UserDefault.h>

WindowState WindowState::load() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    WindowState state;
    const int width = store->getIntegerForKey(WIDTH_KEY, 0);
    const int height = store->getIntegerForKey(HEIGHT_KEY, 0);
    // Both sides must be in range or neither is used: 1280 by 100 leaves the size at 0 × 0.
    if (width >= MIN_SIDE && width <= MAX_SIDE && height >= MIN_SIDE && height <= MAX_SIDE)
        state.size = engine::Size(static_cast<float>(width), static_cast<float>(height));
    state.fullscreen = store->getBoolForKey(FULLSCREEN_KEY, false);
    return state;
}

void WindowState::save(const WindowState& state) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const int width = static_cast<int>(state.size.width);
    const int height = static_cast<int>(state.size.height);
    const bool sizeKnown = width >= MIN_SIDE && height >= MIN_SIDE;
    // The key test makes the first save write even when fullscreen is false, which equals the
    // default. An unknown size is left out of the comparison and, below, keeps the stored one.
    if ((!sizeKnown ||
         (store->getIntegerForKey(WIDTH_KEY, 0) == width && store->getIntegerForKey(HEIGHT_KEY, 0) == height)) &&
        store->getBoolForKey(FULLSCREEN_KEY, false) == state.fullscreen && store->hasKey(FULLSCREEN_KEY))
        return;
    if (sizeKnown) {
        store->setIntegerForKey(WIDTH_KEY, width);
        store->setIntegerForKey(HEIGHT_KEY, height);
    }
    store->setBoolForKey(FULLSCREEN_KEY, state.fullscreen);
    store->flush();
}
