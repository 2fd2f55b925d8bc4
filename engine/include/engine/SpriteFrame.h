// A sprite frame: a rectangle of a texture with the trim data of the picture it was cut from.
#pragma once

#include <engine/Ref.h>
#include <engine/Texture2D.h>
#include <engine/Types.h>

namespace engine {

// All "InPixels" values are texture pixels as sheet files write them; the others are points
// (pixels ÷ the director's content scale factor at creation).
//   rect      : where the frame sits in the texture (x, y from the top-left), with the width and
//               height of the picture as shown; a rotated frame is stored turned 90° clockwise,
//               so it covers height × width texture pixels.
//   offset    : trim offset, the centre of the kept rectangle relative to the centre of the
//               untrimmed picture, y up.
//   originalSize : the untrimmed picture size.
class SpriteFrame : public Ref {
public:
    // A frame over the whole texture, or null for a null texture.
    static SpriteFrame* createWithTexture(Texture2D* texture);
    // A frame of a texture rectangle given in pixels, untrimmed. Null for a null texture.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                          const Vec2& offsetInPixels, const Size& originalSizeInPixels);
    bool initWithTexture(Texture2D* texture, const Rect& rectInPixels, bool rotated, const Vec2& offsetInPixels,
                         const Size& originalSizeInPixels);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    const Rect& getRectInPixels() const { return rectInPixels_; }
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }
    const Size& getOriginalSize() const { return originalSize_; }

    // Texture coordinates of the frame's corners as shown (before flips): bottom-left,
    // bottom-right, top-left, top-right. Rotation is built in.
    void getTexCoords(float u[4], float v[4]) const;

protected:
    SpriteFrame() = default;
    Texture2D* texture_ = nullptr;  // retained
    Rect rectInPixels_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offsetInPixels_;
    Vec2 offset_;
    Size originalSizeInPixels_;
    Size originalSize_;
};

}  // namespace engine
