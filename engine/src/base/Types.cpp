/*
 * Defines the shared colour constants and the arithmetic for 2D affine transforms: building a
 * rotation, inverting a transform and finding the bounds of a transformed rectangle. The formulas
 * agree on one layout, x' = a*x + c*y + tx and y' = b*x + d*y + ty, so a change to it must reach
 * all of them.
 */
#include <engine/DeterministicMath.h>
#include <engine/Types.h>

#include <algorithm>
#include <limits>

namespace engine {

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::GRAY(166, 166, 166);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);

const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);

AffineTransform AffineTransform::rotationDegrees(float degrees) {
    // Clockwise in a y-up space: (1, 0) turns towards (0, -1).
    const double radians = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    const float cosine = static_cast<float>(dmath::cos(radians));
    const float sine = static_cast<float>(dmath::sin(radians));
    AffineTransform t;
    t.a = cosine;
    t.b = -sine;
    t.c = sine;
    t.d = cosine;
    return t;
}

AffineTransform AffineTransform::inverse() const {
    const float determinant = a * d - b * c;
    // The finite test also catches a determinant that overflowed or became NaN, which would spoil
    // every term below.
    if (determinant == 0.0f || !std::isfinite(determinant)) {
        // A singular transform (a zero scale) has no inverse. Every point is sent to infinity so
        // that hit tests against such a node fail instead of matching at the origin.
        AffineTransform far;
        far.a = far.b = far.c = far.d = 0.0f;
        far.tx = far.ty = std::numeric_limits<float>::infinity();
        return far;
    }
    const float inv = 1.0f / determinant;
    AffineTransform r;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    // The inverse translation is the negated original passed through the inverted 2x2 part. With a
    // = d = 2 and tx = 10, inv is 0.25 and tx becomes -20 * 0.25 = -5, undoing 2x + 10 as 0.5x -
    // 5.
    r.tx = (c * ty - d * tx) * inv;
    r.ty = (b * tx - a * ty) * inv;
    return r;
}

// Returns the upright box around the four moved corners. A 4 by 2 rectangle at the origin turned
// by 90 degrees gives about x 0, y -4, width 2, height 4.
Rect transformRect(const Rect& r, const AffineTransform& t) {
    const Vec2 corners[4] = {
        t.apply(Vec2(r.getMinX(), r.getMinY())),
        t.apply(Vec2(r.getMaxX(), r.getMinY())),
        t.apply(Vec2(r.getMinX(), r.getMaxY())),
        t.apply(Vec2(r.getMaxX(), r.getMaxY())),
    };
    // Starts from a real corner, since starting from zero would stretch every box to the origin.
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& p : corners) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return Rect(minX, minY, maxX - minX, maxY - minY);
}

}  // namespace engine
