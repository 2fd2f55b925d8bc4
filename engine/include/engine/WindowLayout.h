// Where a portrait game of a fixed shape sits in a window of any shape, and how large a window
// to open on a screen.
#pragma once

#include <engine/Types.h>

namespace engine {

// The game's area inside a window's drawable: whole pixels for the viewport, and the view's
// frame size (which may be fractional when the game is shrunk below one pixel a point).
struct GameViewport {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    Size frame;       // the view's frame in pixels; its width over designWidth is the scale
    float scale = 0;  // pixels per design point
    bool wholeScale = false;
};

// The game's design area is `design` points (320 wide; its height fixes the shape). In a
// drawable of `drawableWidth` × `drawableHeight` pixels it is scaled by the largest whole
// number that fits when that is at least 1, else by the largest fraction that fits, and
// centred with black bars around it. The view computes the same design height from the frame
// (width fixed, height rounded up), so the design area never changes with the window. An empty
// drawable (a minimised window) gives an empty viewport.
GameViewport letterboxGame(int drawableWidth, int drawableHeight, const Size& design);

// The design area of a game shown in frames of `frame`'s shape: designWidth wide and the
// height rounded up to a whole point, as the view computes it. 9:16 when the frame is empty.
Size gameDesignForFrame(const Size& frame, float designWidth);

// A window size (screen coordinates) for a game of `design` points on a screen whose usable
// area is `usableWidth` × `usableHeight`: `requested` scaled down (keeping its shape) to fit
// FIT_SHARE of that area when it is larger, or, when `requested` is empty, the largest whole
// multiple of the design size that fits there (a smaller 9:16 window when even 1× is too big).
// Without a usable area (0 × 0) the request stands, or 450 × 800.
constexpr double WINDOW_FIT_SHARE = 0.9;
void fitWindowToScreen(const Size& requested, const Size& design, int usableWidth, int usableHeight, int& width,
                       int& height);

}  // namespace engine
