// A progress bar over a sprite: draws only the revealed part of the sprite's picture.
#pragma once

#include <engine/Node.h>
#include <engine/Renderer.h>

namespace engine {

class Sprite;

// Anchor (0.5, 0.5); content size = the sprite's. The sprite is held, not added as a child: the
// bar draws the sprite's picture itself, cropped (positions and texture coordinates) to the
// revealed rectangle, tinted by the bar's colour and opacity times the sprite's.
//
// Bar type: along each axis the revealed fraction is (1 − rate) + rate × percentage / 100, so a
// change rate of (1, 0) grows horizontally and keeps the full height. The revealed rectangle is
// centred on the midpoint and slid back inside the picture, so midpoint (0, y) grows from the
// left edge, (1, y) from the right edge and (0.5, y) from the middle outwards.
class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    // Null when the sprite is null.
    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);
    ~ProgressTimer() override;

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    // Clamped to [0, 100]; a value that is not a number counts as 0.
    void setPercentage(float percentage);
    float getPercentage() const { return percentage_; }
    // Both take each component clamped to [0, 1].
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);
    const Vec2& getBarChangeRate() const { return barChangeRate_; }

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_; }

    // The revealed part of the content box, normalised (0..1 on both axes, y up).
    Rect getRevealedRect() const;
    // The quad drawn for the current percentage, in the bar's own space (points); false when
    // nothing is revealed or there is no sprite.
    bool getRevealedQuad(Quad& quad) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

private:
    Sprite* sprite_ = nullptr;  // retained
    Type type_ = Type::Bar;
    float percentage_ = 0.0f;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.0f, 1.0f};
};

}  // namespace engine
