/*
 * Shows one sprite frame as a textured quad that can be stretched, flipped and tinted. The create
 * functions differ only in how they find a frame; apart from the plain init, which leaves the
 * sprite without one, they all lead to initWithSpriteFrame and setSpriteFrame. Changes of frame,
 * size or flip just set geometryDirty_, and the next request for a quad rebuilds the cached
 * corners and texture coordinates. Code that changes anything those caches depend on must set the
 * flag as well. The sprite holds a reference to its frame and reaches the texture through it.
 */
#include <engine/Sprite.h>

#include <engine/Director.h>
#include <engine/Log.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>

#include <utility>

namespace engine {
namespace {

// Corner indices used throughout: 0 bottom-left, 1 bottom-right, 2 top-left, 3 top-right.
enum Corner { BL = 0, BR = 1, TL = 2, TR = 3 };

// Factor from points to texture pixels; zero or a negative value counts as 1, so a rectangle never
// collapses or turns inside out.
float contentScale() {
    float scale = Director::getInstance()->getContentScaleFactor();
    return scale > 0.0f ? scale : 1.0f;
}

}  // namespace

// Sprites centre on their position unless told otherwise.
Sprite::Sprite() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Sprite::~Sprite() {
    if (frame_) frame_->release();
}

// Shared by all create functions. The sprite enters the autorelease pool only after its setup has
// succeeded, because a failed one is deleted here and the pool must not keep a pointer to it.
template <class Init>
Sprite* Sprite::makeSprite(Init&& initialise) {
    Sprite* sprite = new Sprite();
    if (!initialise(sprite)) {
        delete sprite;
        return nullptr;
    }
    sprite->autorelease();
    return sprite;
}

Sprite* Sprite::create() {
    return makeSprite([](Sprite* s) { return s->init(); });
}

Sprite* Sprite::create(const std::string& filename) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(filename); });
}

Sprite* Sprite::create(const std::string& filename, const Rect& rect) {
    return makeSprite([&](Sprite* s) { return s->initWithFile(filename, rect); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture); });
}

Sprite* Sprite::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    return makeSprite([&](Sprite* s) { return s->initWithTexture(texture, rect, rotated); });
}

Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}

Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return makeSprite([&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}

bool Sprite::init() { return Node::init(); }

bool Sprite::initWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture && initWithTexture(texture);
}

bool Sprite::initWithFile(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    return texture && initWithTexture(texture, rect, false);
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (!texture) return false;
    return initWithSpriteFrame(SpriteFrame::createWithTexture(texture));
}

bool Sprite::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated) {
    if (!texture) return false;
    const float scale = contentScale();
    // The caller gives the rectangle in points and the frame takes pixels: at scale 2, origin (10,
    // 20) and size 30 x 40 become (20, 40) and 60 x 80. The zero offset and the original size
    // equal to the rectangle mean that nothing was trimmed.
    Rect pixels(rect.origin.x * scale, rect.origin.y * scale, rect.size.width * scale, rect.size.height * scale);
    return initWithSpriteFrame(SpriteFrame::createWithTexture(texture, pixels, rotated, Vec2(), pixels.size));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    // Every initialiser ends here, so subclasses that call one directly get a set-up node.
    if (!frame || !Node::init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        ENGINE_LOG_ERROR("SPRITE", "%s: no such sprite frame in the cache", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// Setting the current frame again still has an effect: the content size returns to the frame's
// original size, which undoes a stretch made with setContentSize. A null frame is ignored and the
// old one stays.
void Sprite::setSpriteFrame(SpriteFrame* frame) {
    if (!frame) return;
    if (frame != frame_) {
        frame->retain();
        if (frame_) frame_->release();
        frame_ = frame;
    }
    setContentSize(frame->getOriginalSize());
    geometryDirty_ = true;
}

// An unknown name leaves the present frame and size as they were.
bool Sprite::setSpriteFrame(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->getSpriteFrameByName(frameName);
    if (!frame) {
        ENGINE_LOG_ERROR("SPRITE", "%s: no such sprite frame in the cache", frameName.c_str());
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

Texture2D* Sprite::getTexture() const { return frame_ ? frame_->getTexture() : nullptr; }

void Sprite::setFlippedX(bool flipped) {
    if (flipped == flippedX_) return;
    flippedX_ = flipped;
    geometryDirty_ = true;
}

void Sprite::setFlippedY(bool flipped) {
    if (flipped == flippedY_) return;
    flippedY_ = flipped;
    geometryDirty_ = true;
}

void Sprite::setContentSize(const Size& size) {
    Node::setContentSize(size);
    geometryDirty_ = true;
}

// Rebuilds corners_, u_ and v_ from the frame, the content size and the flips. Take an original
// size of 100 x 80, a kept part of 60 x 40, offset (5, -10) and content size 200 x 80: stretchX is
// 2 and stretchY 1, so left = (20 + 5) * 2 = 50, right = 50 + 120 = 170, bottom = 20 - 10 = 10 and
// top = 50.
void Sprite::updateLocalGeometry() const {
    geometryDirty_ = false;
    if (!frame_) {
        for (Vec2& corner : corners_) corner = Vec2();
        return;
    }
    const Size& original = frame_->getOriginalSize();
    const Size& trimmed = frame_->getRect().size;
    const Vec2& offset = frame_->getOffset();
    // The kept rectangle sits in the untrimmed box centred, moved by the trim offset (y up);
    // a content size other than the untrimmed size stretches the whole box to it.
    const float stretchX = original.width > 0.0f ? contentSize_.width / original.width : 1.0f;
    const float stretchY = original.height > 0.0f ? contentSize_.height / original.height : 1.0f;
    float left = ((original.width - trimmed.width) * 0.5f + offset.x) * stretchX;
    float bottom = ((original.height - trimmed.height) * 0.5f + offset.y) * stretchY;
    float right = left + trimmed.width * stretchX;
    float top = bottom + trimmed.height * stretchY;

    float u[4];
    float v[4];
    frame_->getTexCoords(u, v);
    // A flip mirrors the kept rectangle inside the content box and swaps the texture corners, so
    // the vertices stay in the same winding and the bounding box stays the content box.
    if (flippedX_) {
        // The new left needs the old right and the other way round, hence the temporary. With a
        // content width of 200, a span of 50 to 170 becomes 30 to 150.
        float mirroredLeft = contentSize_.width - right;
        right = contentSize_.width - left;
        left = mirroredLeft;
        std::swap(u[BL], u[BR]), std::swap(v[BL], v[BR]);
        std::swap(u[TL], u[TR]), std::swap(v[TL], v[TR]);
    }
    if (flippedY_) {
        float mirroredBottom = contentSize_.height - top;
        top = contentSize_.height - bottom;
        bottom = mirroredBottom;
        std::swap(u[BL], u[TL]), std::swap(v[BL], v[TL]);
        std::swap(u[BR], u[TR]), std::swap(v[BR], v[TR]);
    }
    corners_[BL] = Vec2(left, bottom);
    corners_[BR] = Vec2(right, bottom);
    corners_[TL] = Vec2(left, top);
    corners_[TR] = Vec2(right, top);
    for (int i = 0; i < 4; ++i) {
        u_[i] = u[i];
        v_[i] = v[i];
    }
}

Quad Sprite::getLocalQuad() const { return getWorldQuad(AffineTransform::identity()); }

Quad Sprite::getWorldQuad(const AffineTransform& t) const {
    if (geometryDirty_) updateLocalGeometry();
    // The colour is read on every call and not cached with the corners, so a change of tint or
    // opacity needs no geometry rebuild.
    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    Quad quad;
    quad.bl = {t.apply(corners_[BL]), color, u_[BL], v_[BL]};
    quad.br = {t.apply(corners_[BR]), color, u_[BR], v_[BR]};
    quad.tl = {t.apply(corners_[TL]), color, u_[TL], v_[TL]};
    quad.tr = {t.apply(corners_[TR]), color, u_[TR], v_[TR]};
    return quad;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    // A sprite set up through plain init has no frame until one is set, and draws nothing until
    // then.
    if (!frame_) return;
    renderer.drawQuad(frame_->getTexture(), getWorldQuad(nodeToWorld), blendMode_);
}

}  // namespace engine
