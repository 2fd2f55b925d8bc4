/*
 * Reads the visible rectangle from the engine's view and derives the anchor points from it. Each
 * anchor goes through getVisibleRect, which refreshes the shared rectangle first, so a changed
 * view shows up at the next call.
 */
#include "ui/VisibleRect.h"

#include <engine/Director.h>
#include <engine/View.h>

engine::Rect VisibleRect::s_visibleRect;

void VisibleRect::lazyInit() {
    const engine::View* view = engine::Director::getInstance()->getOpenGLView();
    s_visibleRect = view ? engine::Rect(view->getVisibleOrigin(), view->getVisibleSize()) : engine::Rect();
}

engine::Rect VisibleRect::getVisibleRect() {
    lazyInit();
    return s_visibleRect;
}

engine::Vec2 VisibleRect::left() {
    // One local copy, so both coordinates come from the same reading.
    const engine::Rect r = getVisibleRect();
    return {r.getMinX(), r.getMidY()};
}

engine::Vec2 VisibleRect::right() {
    const engine::Rect r = getVisibleRect();
    return {r.getMaxX(), r.getMidY()};
}

engine::Vec2 VisibleRect::top() {
    const engine::Rect r = getVisibleRect();
    return {r.getMidX(), r.getMaxY()};
}

engine::Vec2 VisibleRect::bottom() {
    const engine::Rect r = getVisibleRect();
    return {r.getMidX(), r.getMinY()};
}

engine::Vec2 VisibleRect::center() {
    const engine::Rect r = getVisibleRect();
    return {r.getMidX(), r.getMidY()};
}

// Y grows upwards, so the top is the maximum: origin (0, 40) and size 320 × 480 give (0, 520) here
// and (0, 40) in leftBottom.
engine::Vec2 VisibleRect::leftTop() {
    const engine::Rect r = getVisibleRect();
    return {r.getMinX(), r.getMaxY()};
}

engine::Vec2 VisibleRect::rightTop() {
    const engine::Rect r = getVisibleRect();
    return {r.getMaxX(), r.getMaxY()};
}

engine::Vec2 VisibleRect::leftBottom() {
    const engine::Rect r = getVisibleRect();
    return {r.getMinX(), r.getMinY()};
}

engine::Vec2 VisibleRect::rightBottom() {
    const engine::Rect r = getVisibleRect();
    return {r.getMaxX(), r.getMinY()};
}
