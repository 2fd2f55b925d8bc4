#include <engine/View.h>

#include <cmath>

namespace engine {

View::View(std::string name, Size frameSize) : name_(std::move(name)), frameSize_(frameSize) { recompute(); }

void View::setFrameSize(const Size& frameSize) {
    frameSize_ = frameSize;
    recompute();
    if (resizeListener_) resizeListener_();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy) {
    requestedDesign_ = Size(width, height);
    hasDesign_ = true;
    recompute();
    if (resizeListener_) resizeListener_();
}

void View::recompute() {
    const double frameWidth = frameSize_.width;
    const double frameHeight = frameSize_.height;
    if (!hasDesign_) {
        // No design resolution yet: one point per frame pixel.
        designSize_ = frameSize_;
        scale_ = 1.0f;
        return;
    }
    const double designWidth = requestedDesign_.width;
    if (!(frameWidth > 0.0) || !(frameHeight > 0.0) || !(designWidth > 0.0)) {
        // A minimised window can report an empty frame; keep the requested size until it has one.
        designSize_ = requestedDesign_;
        scale_ = 1.0f;
        return;
    }
    // Fixed width: the height follows the frame's aspect, rounded up to a whole point. In double,
    // frameHeight * designWidth / frameWidth is exact whenever the true quotient is a whole
    // number, so an exact fit is never rounded up by one.
    scale_ = static_cast<float>(frameWidth / designWidth);
    designSize_ = Size(requestedDesign_.width, static_cast<float>(std::ceil(frameHeight * designWidth / frameWidth)));
}

Vec2 View::frameToDesign(float pixelX, float pixelY) const {
    if (!(scale_ > 0.0f)) return Vec2();
    return Vec2(pixelX / scale_, (frameSize_.height - pixelY) / scale_);
}

Vec2 View::designToFrame(const Vec2& point) const {
    return Vec2(point.x * scale_, frameSize_.height - point.y * scale_);
}

}  // namespace engine
