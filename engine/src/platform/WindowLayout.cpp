/*
 * Works out sizes for a game of fixed design shape: the design that suits a frame, the centred
 * area it gets in a drawable, and the first size of its window. Whole-number scales are preferred,
 * with a fractional fit only when the design does not fit even once. The functions keep no state
 * and depend only on their arguments and constants.
 */
#include <engine/WindowLayout.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The design height the view derives from a frame (see View::recompute).
double viewDesignHeight(double frameWidth, double frameHeight, double designWidth) {
    // Rounded up to a whole point: a 1080 x 1920 frame at a design width of 320 gives 568.9, so
    // 569.
    return std::ceil(frameHeight * designWidth / frameWidth);
}

}  // namespace

Size gameDesignForFrame(const Size& frame, float designWidth) {
    // If either side is missing both are replaced, so the shape is 9:16 and not a mix of a real
    // and a default side.
    const double w = frame.width > 0 && frame.height > 0 ? frame.width : 9.0;
    const double h = frame.width > 0 && frame.height > 0 ? frame.height : 16.0;
    return Size(designWidth, static_cast<float>(std::max(1.0, viewDesignHeight(w, h, designWidth))));
}

GameViewport letterboxGame(int drawableWidth, int drawableHeight, const Size& design) {
    GameViewport out;
    if (drawableWidth <= 0 || drawableHeight <= 0 || !(design.width > 0) || !(design.height > 0)) return out;
    // The cast drops the fraction, and the tighter side decides. A 320 x 569 design in 1080 x 1920
    // fits 3 times each way, giving 960 x 1707 at x 60, y 106.
    const int whole =
        std::min(static_cast<int>(drawableWidth / design.width), static_cast<int>(drawableHeight / design.height));
    if (whole >= 1) {
        out.width = static_cast<int>(design.width) * whole;
        out.height = static_cast<int>(design.height) * whole;
        out.frame = Size(static_cast<float>(out.width), static_cast<float>(out.height));
        out.scale = static_cast<float>(whole);
        out.wholeScale = true;
    } else {
        const double scale = std::min(drawableWidth / static_cast<double>(design.width),
                                      drawableHeight / static_cast<double>(design.height));
        const float frameWidth = static_cast<float>(design.width * scale);
        float frameHeight = static_cast<float>(design.height * scale);
        // Float rounding may put the frame's height a hair above the design shape, which the view
        // would round up to one more point: step it down until it does not.
        while (frameHeight > 0 && viewDesignHeight(frameWidth, frameHeight, design.width) > design.height)
            frameHeight = std::nextafter(frameHeight, 0.0f);
        out.frame = Size(frameWidth, frameHeight);
        // Rounded up so that a partly covered pixel is included, but kept within the drawable and
        // at least 1. A 320 x 569 design in 300 x 600 has scale 0.9375, a frame height of 533.4
        // and a viewport height of 534.
        out.width = std::min(drawableWidth, std::max(1, static_cast<int>(std::ceil(frameWidth))));
        out.height = std::min(drawableHeight, std::max(1, static_cast<int>(std::ceil(frameHeight))));
        out.scale = frameWidth / design.width;
    }
    // With an odd number of spare pixels the extra one falls on the far side.
    out.x = (drawableWidth - out.width) / 2;
    out.y = (drawableHeight - out.height) / 2;
    return out;
}

void fitWindowToScreen(const Size& requested, const Size& design, int usableWidth, int usableHeight, int& width,
                       int& height) {
    const bool hasRequest = requested.width > 0 && requested.height > 0;
    // With no known screen there is nothing to fit to: the request is taken as it is, or a 9:16
    // window is used.
    if (usableWidth <= 0 || usableHeight <= 0) {
        width = hasRequest ? static_cast<int>(requested.width) : 450;
        height = hasRequest ? static_cast<int>(requested.height) : 800;
        return;
    }
    const double maxWidth = usableWidth * WINDOW_FIT_SHARE;
    const double maxHeight = usableHeight * WINDOW_FIT_SHARE;
    if (hasRequest) {
        // The 1.0 keeps a small request from being enlarged. One factor serves both sides, so the
        // shape holds: 2000 x 1000 with a limit of 1000 x 900 becomes 1000 x 500.
        const double shrink = std::min({1.0, maxWidth / requested.width, maxHeight / requested.height});
        width = std::max(1, static_cast<int>(requested.width * shrink));
        height = std::max(1, static_cast<int>(requested.height * shrink));
        return;
    }
    const int whole = std::min(static_cast<int>(maxWidth / design.width), static_cast<int>(maxHeight / design.height));
    if (whole >= 1) {
        width = static_cast<int>(design.width) * whole;
        height = static_cast<int>(design.height) * whole;
        return;
    }
    // The largest height whose matching width also fits; the width is then derived from it.
    const double fitted = std::min(maxHeight, maxWidth * design.height / design.width);
    height = std::max(16, static_cast<int>(fitted));
    width = std::max(9, static_cast<int>(fitted * design.width / design.height));
}

}  // namespace engine
