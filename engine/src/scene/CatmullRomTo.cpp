#include <engine/Actions.h>
#include <engine/Node.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A cardinal spline with tension c uses the tangents (1 − c) / 2 · (next − previous) at each
// point; Catmull-Rom paths here use c = 0.5.
constexpr float TENSION = 0.5f;
constexpr float TANGENT_SCALE = (1.0f - TENSION) * 0.5f;

// The Hermite segment from p1 to p2 at local time u, with the tangents taken from p0 and p3.
Vec2 cardinalPoint(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float u) {
    const float u2 = u * u;
    const float u3 = u2 * u;
    const float s = TANGENT_SCALE;
    const float b0 = s * (-u3 + 2.0f * u2 - u);
    const float b1 = s * (-u3 + u2) + (2.0f * u3 - 3.0f * u2 + 1.0f);
    const float b2 = s * (u3 - 2.0f * u2 + u) + (-2.0f * u3 + 3.0f * u2);
    const float b3 = s * (u3 - u2);
    return {p0.x * b0 + p1.x * b1 + p2.x * b2 + p3.x * b3, p0.y * b0 + p1.y * b1 + p2.y * b2 + p3.y * b3};
}

}  // namespace

CatmullRomTo* CatmullRomTo::create(float duration, const std::vector<Vec2>& points) {
    return createAutoreleased<CatmullRomTo>(duration, points);
}

bool CatmullRomTo::init(float duration, const std::vector<Vec2>& points) {
    if (points.empty() || !initWithDuration(duration)) return false;
    points_ = points;
    return true;
}

void CatmullRomTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    previousPoint_ = target->getPosition();
    accumulatedShift_ = Vec2();
}

Vec2 CatmullRomTo::pointAt(float t) const {
    const size_t count = points_.size();
    if (count == 1) return points_[0];
    // Every segment gets an equal share of the time; the end points stand in for the missing
    // neighbours of the first and last segment.
    const float segments = static_cast<float>(count - 1);
    const float scaled = t * segments;
    const float segment = std::clamp(std::floor(scaled), 0.0f, segments - 1.0f);
    const auto index = static_cast<long>(segment);
    const auto last = static_cast<long>(count - 1);
    auto at = [&](long i) { return points_[static_cast<size_t>(std::clamp(i, 0L, last))]; };
    return cardinalPoint(at(index - 1), at(index), at(index + 1), at(index + 2), scaled - segment);
}

void CatmullRomTo::update(float t) {
    if (!target_) return;
    // Shifts made to the node by others since the last step carry the whole path along; the
    // first step puts the node on the first point.
    accumulatedShift_ += target_->getPosition() - previousPoint_;
    const Vec2 next = pointAt(t) + accumulatedShift_;
    target_->setPosition(next);
    previousPoint_ = next;
}

}  // namespace engine
