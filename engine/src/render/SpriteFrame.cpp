/*
 * Ties a rectangle of a texture to the data needed to draw it as one picture, and turns that
 * rectangle into texture coordinates. The create functions end in the five-argument one, which
 * hands the work to initWithTexture and returns an autoreleased frame, or null when there is no
 * texture. Geometry is kept twice, in pixels as given and divided by the content scale read at
 * init, so a later scale change does not reach an existing frame. The frame holds one reference on
 * its texture until it is destroyed.
 */
#include <engine/SpriteFrame.h>

#include <engine/ContentScale.h>

namespace engine {
namespace {
float contentScale() {
    // Callers divide by this, so zero, a negative scale or NaN becomes 1.
    float scale = getContentScale();
    return scale > 0.0f ? scale : 1.0f;
}
}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture) return nullptr;
    Size pixels(static_cast<float>(texture->getPixelsWide()), static_cast<float>(texture->getPixelsHigh()));
    return createWithTexture(texture, Rect(Vec2(), pixels), false, Vec2(), pixels);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels) {
    return createWithTexture(texture, rectInPixels, false, Vec2(), rectInPixels.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                            const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    SpriteFrame* frame = new SpriteFrame();
    if (!frame->initWithTexture(texture, rectInPixels, rotated, offsetInPixels, originalSizeInPixels)) {
        delete frame;
        return nullptr;
    }
    frame->autorelease();
    return frame;
}

bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                  const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    if (!texture) return false;
    // Retained before the old texture is released, so initialising again with the same texture
    // cannot drop its last reference in between.
    texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
    const float scale = contentScale();
    rectInPixels_ = rectInPixels;
    // With a scale of 2, a 64 x 32 pixel region at (128, 0) becomes 32 x 16 at (64, 0).
    rect_ = Rect(rectInPixels.origin.x / scale, rectInPixels.origin.y / scale, rectInPixels.size.width / scale,
                 rectInPixels.size.height / scale);
    rotated_ = rotated;
    offsetInPixels_ = offsetInPixels;
    offset_ = Vec2(offsetInPixels.x / scale, offsetInPixels.y / scale);
    originalSizeInPixels_ = originalSizeInPixels;
    originalSize_ = Size(originalSizeInPixels.width / scale, originalSizeInPixels.height / scale);
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) texture_->release();
}

// Needs a frame whose initWithTexture succeeded, as texture_ is used without a check. It works
// from the pixel rectangle, so the content scale has no effect.
void SpriteFrame::getTexCoords(float u[4], float v[4]) const {
    const float textureWidth = static_cast<float>(texture_->getPixelsWide());
    const float textureHeight = static_cast<float>(texture_->getPixelsHigh());
    const Rect& r = rectInPixels_;
    // Indices: 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right of the picture as shown.
    if (!rotated_) {
        const float left = r.origin.x / textureWidth;
        const float right = (r.origin.x + r.size.width) / textureWidth;
        const float top = r.origin.y / textureHeight;
        const float bottom = (r.origin.y + r.size.height) / textureHeight;
        u[0] = left, v[0] = bottom;
        u[1] = right, v[1] = bottom;
        u[2] = left, v[2] = top;
        u[3] = right, v[3] = top;
        return;
    }
    // Stored turned 90° clockwise: the region is height × width pixels, the picture's top edge
    // runs down its right side and the picture's top-left corner sits at its top-right.
    const float left = r.origin.x / textureWidth;
    // Width and height swap here because the rectangle keeps the size as shown. A 40 x 20 picture
    // at (0, 0) of a 100 x 100 texture covers 20 x 40 pixels: right is 0.2 and bottom is 0.4, and
    // its top-left corner gets (0.2, 0).
    const float right = (r.origin.x + r.size.height) / textureWidth;
    const float top = r.origin.y / textureHeight;
    const float bottom = (r.origin.y + r.size.width) / textureHeight;
    u[0] = left, v[0] = top;
    u[1] = left, v[1] = bottom;
    u[2] = right, v[2] = top;
    u[3] = right, v[3] = bottom;
}

}  // namespace engine
