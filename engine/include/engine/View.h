// The view: the frame in device pixels and the design resolution mapped onto it.
#pragma once

#include <engine/Types.h>

#include <functional>
#include <string>

namespace engine {

enum class ResolutionPolicy {
    // The visible width is exactly the design width; the height follows the frame's aspect,
    // rounded up to a whole point: ceil(frame height ÷ (frame width ÷ design width)).
    FixedWidth,
};

class View {
public:
    explicit View(std::string name, Size frameSize = {640, 1136});

    const std::string& getName() const { return name_; }
    Size getFrameSize() const { return frameSize_; }
    void setFrameSize(const Size& frameSize);  // keeps the policy, recomputes the design size
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    bool hasDesignResolution() const { return hasDesign_; }
    // The adjusted design size (= the director's win size and visible size).
    Size getDesignResolutionSize() const { return designSize_; }
    Size getVisibleSize() const { return designSize_; }
    Vec2 getVisibleOrigin() const { return {0, 0}; }
    // Frame pixels per design point (frame width ÷ design width).
    float getScale() const { return scale_; }
    // Frame pixel (y down) to design point (y up), and back.
    Vec2 frameToDesign(float pixelX, float pixelY) const;
    Vec2 designToFrame(const Vec2& point) const;
    // Called after each change of the frame or the design size (the director publishes the win
    // size through it).
    void setResizeListener(std::function<void()> listener) { resizeListener_ = std::move(listener); }

private:
    void recompute();
    std::string name_;
    Size frameSize_;
    Size requestedDesign_{320, 480};
    Size designSize_{320, 480};
    float scale_ = 2.0f;
    bool hasDesign_ = false;
    std::function<void()> resizeListener_;
};

}  // namespace engine
