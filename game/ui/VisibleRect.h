// The part of the design area that is visible on the device, and its nine anchor points. Every
// call reads the rectangle afresh from the engine's view.
#pragma once

#include <engine/Types.h>

class VisibleRect {
public:
    // Refreshes the cached rectangle from the view (all 0 without a view).
    static void lazyInit();
    static engine::Rect getVisibleRect();
    static engine::Vec2 left();
    static engine::Vec2 right();
    static engine::Vec2 top();
    static engine::Vec2 bottom();
    static engine::Vec2 center();
    static engine::Vec2 leftTop();
    static engine::Vec2 rightTop();
    static engine::Vec2 leftBottom();
    static engine::Vec2 rightBottom();

private:
    static engine::Rect s_visibleRect;
};
