// A sprite: one textured quad, usually a sprite frame of a sheet.
#pragma once

#include <engine/Node.h>
#include <engine/Renderer.h>
#include <engine/SpriteFrame.h>

#include <string>

namespace engine {

// Anchor (0.5, 0.5). Its content size is the frame's untrimmed size in points; a different
// content size stretches the picture to it. Flips mirror the picture inside the same box, so
// the bounding box does not change. Colour and opacity go out as vertex colour; a sprite with
// white colour and full opacity emits white opaque vertices (the renderer's fast path).
class Sprite : public Node {
public:
    // An empty sprite with no texture (draws nothing).
    static Sprite* create();
    // A sprite of a whole image file found through TextureCache; null with an error line when
    // the file cannot be loaded.
    static Sprite* create(const std::string& filename);
    // A rectangle of an image file, in points from the image's top-left.
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated = false);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // Null with a "SPRITE" error line when no frame of that name is in the sprite-frame cache.
    static Sprite* createWithSpriteFrameName(const std::string& frameName);

    // The initialisers behind the factories above; false (the node left uninitialised) when the
    // image, texture or frame is missing.
    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithFile(const std::string& filename, const Rect& rect);
    bool initWithTexture(Texture2D* texture);
    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated);
    bool initWithSpriteFrame(SpriteFrame* frame);
    bool initWithSpriteFrameName(const std::string& frameName);
    ~Sprite() override;

    // Shows another frame; the content size becomes the new frame's untrimmed size. A null
    // frame is ignored.
    void setSpriteFrame(SpriteFrame* frame);
    // False (nothing changes, with a "SPRITE" error line) when the cache has no such frame.
    bool setSpriteFrame(const std::string& frameName);
    SpriteFrame* getSpriteFrame() const { return frame_; }
    bool isFrameDisplayed(const SpriteFrame* frame) const { return frame == frame_; }
    Texture2D* getTexture() const;

    void setFlippedX(bool flipped);
    void setFlippedY(bool flipped);
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }
    void setBlendMode(BlendMode mode) { blendMode_ = mode; }
    BlendMode getBlendMode() const { return blendMode_; }

    void setContentSize(const Size& size) override;

    // The quad in the sprite's own space (points), with texture coordinates (flips and frame
    // rotation built in) and the displayed colour and opacity. Progress bars crop it.
    Quad getLocalQuad() const;
    // The same quad mapped to world space by `nodeToWorld`.
    Quad getWorldQuad(const AffineTransform& nodeToWorld) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

protected:
    Sprite();
    void updateLocalGeometry() const;
    template <class Init>
    static Sprite* makeSprite(Init&& initialise);

    SpriteFrame* frame_ = nullptr;  // retained
    bool flippedX_ = false;
    bool flippedY_ = false;
    BlendMode blendMode_ = BlendMode::Normal;

    // Cached corner positions and texture coordinates in node space (bl, br, tl, tr).
    mutable bool geometryDirty_ = true;
    mutable Vec2 corners_[4];
    mutable float u_[4] = {0, 0, 0, 0};
    mutable float v_[4] = {0, 0, 0, 0};
};

}  // namespace engine
