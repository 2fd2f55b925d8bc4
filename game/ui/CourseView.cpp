/*
 * Works out how the fixed course window is placed on the director's visible area. One helper
 * computes the scale and the corner, and both the transform and the side bars are derived from it,
 * so the bars meet the edges of the scaled window. Nothing is cached, so each call follows the
 * current visible area.
 */
#include "ui/CourseView.h"

#include <engine/Director.h>

#include <algorithm>

#include "ui/GameViewHelper.h"

namespace {

struct Placement {
    float scale = 1.0f;
    engine::Vec2 origin;  // the window's lower-left corner on the screen
    engine::Rect visible;
};

Placement placementFor(const engine::Size& window) {
    engine::Director* director = engine::Director::getInstance();
    Placement placement;
    placement.visible = engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    // Guards the division below; the negated tests also catch NaN. The placement then keeps scale
    // 1 and a zero corner.
    if (!(window.width > 0.0f) || !(window.height > 0.0f) || !(placement.visible.size.height > 0.0f)) return placement;
    placement.scale = placement.visible.size.height / window.height;
    // A 320 × 568 window in a 360 × 568 area has scale 1 and 40 spare, so it starts 20 from the
    // left. In a 320 × 640 area the spare width is negative and is held at 0, which keeps the left
    // edges together.
    const float spare = placement.visible.size.width - window.width * placement.scale;
    placement.origin =
        engine::Vec2(placement.visible.origin.x + std::max(0.0f, spare * 0.5f), placement.visible.origin.y);
    return placement;
}

}  // namespace

engine::Size CourseView::referenceWindow() { return GameViewHelper::getReferenceVisibleSize(); }

engine::AffineTransform CourseView::transformFor(const engine::Size& window) {
    const Placement placement = placementFor(window);
    if (placement.scale == 1.0f && placement.origin == engine::Vec2()) return engine::AffineTransform::identity();
    return engine::AffineTransform::translation(placement.origin.x, placement.origin.y) *
           engine::AffineTransform::scaling(placement.scale, placement.scale);
}

std::vector<engine::Rect> CourseView::barsFor(const engine::Size& window) {
    const Placement placement = placementFor(window);
    const engine::Rect& visible = placement.visible;
    const float left = placement.origin.x - visible.getMinX();
    if (!(left > 0.0f)) return {};
    const float shown = window.width * placement.scale;
    // Measured from the window's right edge instead of reusing the left width, so the bar ends at
    // the visible edge.
    const float right = visible.getMaxX() - (placement.origin.x + shown);
    return {engine::Rect(visible.getMinX(), visible.getMinY(), left, visible.size.height),
            engine::Rect(placement.origin.x + shown, visible.getMinY(), right, visible.size.height)};
}
