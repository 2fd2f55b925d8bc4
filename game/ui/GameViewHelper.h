// Screen metrics shared by the screens: the factors that scale full-screen backgrounds, the
// orientation, how much taller than 1136:640 the device is, design points per device pixel, the
// advertising banner's height; and a label font-size changer.
//
// The background scale rate and the native screen scale are worked out once and then kept for
// the life of the process (a cache holding (0, 0) counts as not yet worked out).
#pragma once

#include <engine/Types.h>

namespace engine {
class Label;
}

class GameViewHelper {
public:
    // The window size divided by (320, 480) in portrait, by (480, 320) otherwise.
    static engine::Vec2 getBGScaleRate();
    // True when the visible area is narrower than it is tall (a square one is landscape).
    static bool isOrientationPortrait();
    // The frame's height-to-width ratio divided by 1136:640; 1.0 without a usable frame.
    static float getPortraitDeviceScale();
    // The visible size of the 640 × 1136 reference frame in portrait: 320 × 568 points.
    static engine::Size getReferenceVisibleSize();
    // What getBGScaleRate gives on the reference frame in portrait: (1, 568 ÷ 480).
    static engine::Vec2 getReferenceBGScaleRate();
    // The part of the visible size the frame shows: the visible height is rounded up to a whole
    // point, so the frame may show a fraction of a point less. The visible size without a frame.
    static engine::Size getShownVisibleSize();
    // The visible size divided by the frame size; (0, 0), not kept, without a usable frame.
    static engine::Vec2 getNativeScreenScale();
    // Design points kept free for an advertising banner.
    static float getAdHeight() { return 50.0f; }
    // Changes only the font size of a TrueType label; nothing for null.
    static void changeLabelTTFFontSize(engine::Label* label, float size);

    // Forgets the kept metrics, so the next calls work them out again (a view re-created with
    // another orientation, tests).
    static void clearCachedMetrics();
};
