/*
 * Draws a sprite cropped to an upright window that grows with a percentage, as a progress bar
 * needs. The setters only store clamped values; each draw works out the window afresh as fractions
 * of the content box, intersects it with the sprite's picture, then moves the corners to world
 * space and tints them. The timer keeps its own reference to the sprite and takes its local quad,
 * texture and blend mode, so the sprite's own transform plays no part.
 */
#include <engine/ProgressTimer.h>

#include <engine/Sprite.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

float clamp01(float value) { return std::isnan(value) ? 0.0f : std::min(1.0f, std::max(0.0f, value)); }

// Texture coordinates are affine over the quad, so one corner and the two edge vectors give
// the coordinates of any point of it (frame rotation and flips come along for free).
QuadVertex pointOnQuad(const Quad& quad, const Vec2& point) {
    // s and t place the point as fractions of the quad's width and height; a side of zero length
    // gives 0 instead of a division by zero.
    const float spanX = quad.br.position.x - quad.bl.position.x;
    const float spanY = quad.tl.position.y - quad.bl.position.y;
    const float s = spanX != 0.0f ? (point.x - quad.bl.position.x) / spanX : 0.0f;
    const float t = spanY != 0.0f ? (point.y - quad.bl.position.y) / spanY : 0.0f;
    QuadVertex vertex;
    vertex.position = point;
    vertex.color = quad.bl.color;
    vertex.u = quad.bl.u + s * (quad.br.u - quad.bl.u) + t * (quad.tl.u - quad.bl.u);
    vertex.v = quad.bl.v + s * (quad.br.v - quad.bl.v) + t * (quad.tl.v - quad.bl.v);
    return vertex;
}

// The product is computed as int, so it cannot overflow, and the division rounds down: 128 with
// 128 gives 16384 / 255 = 64, while 255 leaves the other factor unchanged.
uint8_t multiply(uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * b / 255); }

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    ProgressTimer* timer = new ProgressTimer();
    if (timer->initWithSprite(sprite)) {
        timer->autorelease();
        return timer;
    }
    delete timer;
    return nullptr;
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!sprite || !Node::init()) return false;
    setAnchorPoint(Vec2(0.5f, 0.5f));
    type_ = Type::Bar;
    percentage_ = 0.0f;
    midpoint_ = Vec2(0.5f, 0.5f);
    barChangeRate_ = Vec2(1.0f, 1.0f);
    setSprite(sprite);
    return true;
}

ProgressTimer::~ProgressTimer() {
    if (sprite_) sprite_->release();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (!sprite || sprite == sprite_) return;
    // Retained before the old sprite is released, in case that one held the last other reference
    // to the new one.
    sprite->retain();
    if (sprite_) sprite_->release();
    sprite_ = sprite;
    setContentSize(sprite->getContentSize());
}

void ProgressTimer::setPercentage(float percentage) {
    percentage_ = std::isnan(percentage) ? 0.0f : std::min(100.0f, std::max(0.0f, percentage));
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) { midpoint_ = Vec2(clamp01(midpoint.x), clamp01(midpoint.y)); }

void ProgressTimer::setBarChangeRate(const Vec2& rate) { barChangeRate_ = Vec2(clamp01(rate.x), clamp01(rate.y)); }

Rect ProgressTimer::getRevealedRect() const {
    const float alpha = percentage_ / 100.0f;
    auto axis = [alpha](float mid, float rate, float& low, float& high) {
        // The rate is the share of the axis that the percentage controls: at 25 percent, rate 1
        // gives a span of 0.25 and rate 0 the whole axis. With mid 0 the quarter span starts as
        // -0.125 to 0.125 and slides to 0 to 0.25; with mid 1 it ends up as 0.75 to 1.
        const float fraction = (1.0f - rate) + rate * alpha;
        low = mid - fraction * 0.5f;
        high = mid + fraction * 0.5f;
        // Slide the span back inside [0, 1] without changing its length.
        if (low < 0.0f) {
            high -= low;
            low = 0.0f;
        }
        if (high > 1.0f) {
            low -= high - 1.0f;
            high = 1.0f;
        }
        // The span is at most 1 long, so only rounding can leave low below zero here.
        low = std::max(0.0f, low);
    };
    float x0, x1, y0, y1;
    axis(midpoint_.x, barChangeRate_.x, x0, x1);
    axis(midpoint_.y, barChangeRate_.y, y0, y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

bool ProgressTimer::getRevealedQuad(Quad& quad) const {
    if (!sprite_) return false;
    const Quad full = sprite_->getLocalQuad();
    const Rect revealed = getRevealedRect();
    const Size& size = contentSize_;
    // The picture may cover only part of the box (a trimmed frame): crop it to the revealed
    // part of the box.
    const float pictureMinX = std::min(full.bl.position.x, full.tr.position.x);
    const float pictureMaxX = std::max(full.bl.position.x, full.tr.position.x);
    const float pictureMinY = std::min(full.bl.position.y, full.tr.position.y);
    const float pictureMaxY = std::max(full.bl.position.y, full.tr.position.y);
    const float minX = std::max(pictureMinX, revealed.getMinX() * size.width);
    const float maxX = std::min(pictureMaxX, revealed.getMaxX() * size.width);
    const float minY = std::max(pictureMinY, revealed.getMinY() * size.height);
    const float maxY = std::min(pictureMaxY, revealed.getMaxY() * size.height);
    // Nothing to show, as at 0 percent with a rate of 1; written as negations so that NaN bounds
    // are refused too.
    if (!(maxX > minX) || !(maxY > minY)) return false;
    quad.bl = pointOnQuad(full, Vec2(minX, minY));
    quad.br = pointOnQuad(full, Vec2(maxX, minY));
    quad.tl = pointOnQuad(full, Vec2(minX, maxY));
    quad.tr = pointOnQuad(full, Vec2(maxX, maxY));
    return true;
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    Quad quad;
    if (!sprite_ || !sprite_->getTexture() || !getRevealedQuad(quad)) return;
    const Color3B color = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    for (QuadVertex* vertex : {&quad.bl, &quad.br, &quad.tl, &quad.tr}) {
        vertex->position = nodeToWorld.apply(vertex->position);
        vertex->color = Color4B(multiply(vertex->color.r, color.r), multiply(vertex->color.g, color.g),
                                multiply(vertex->color.b, color.b), multiply(vertex->color.a, opacity));
    }
    // One corner speaks for all four, since pointOnQuad gives each of them the bottom-left colour.
    if (quad.bl.color.a == 0) return;
    renderer.drawQuad(sprite_->getTexture(), quad, sprite_->getBlendMode());
}

}  // namespace engine
