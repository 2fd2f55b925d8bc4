// The bar progress timer: which part of its sprite it reveals and how it crops positions and
// texture coordinates to it.
#include "TextUiFixture.h"

#include <engine/ProgressTimer.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrame.h>
#include <engine/Texture2D.h>

#include <cmath>
#include <limits>
#include <vector>

using engine::ProgressTimer;
using engine::Quad;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace textui_test {
namespace {

// Shared builders for the tests below. The backend in use maps two pixels to one point, so pixel
// sizes given to texture() come out halved in the quads and content sizes.
class ProgressTimerTest : public TextUiTest {
protected:
    // Fills the picture with opaque white. The width is cast first so that the byte count is
    // computed in size_t and not in int.
    engine::Texture2D* texture(int width, int height) {
        std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 255);
        return engine::Texture2D::createWithPixels(width, height, rgba.data(), &backend());
    }
    // A 100 x 20 pixel picture: 50 x 10 points.
    ProgressTimer* bar(const Vec2& midpoint, const Vec2& rate) {
        ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(texture(100, 20)));
        EXPECT_NE(timer, nullptr);
        timer->setType(ProgressTimer::Type::Bar);
        timer->setMidpoint(midpoint);
        timer->setBarChangeRate(rate);
        return timer;
    }
};

// Checks two opposite corners only, which is enough for an upright rectangle; the rotated frame
// further down is compared corner by corner instead. Texture coordinates get an absolute tolerance
// because many expected values are 0, where a relative comparison would forgive almost no
// rounding.
void expectQuad(const Quad& q, const Rect& points, float u0, float u1, float v0, float v1, const char* what) {
    EXPECT_FLOAT_EQ(q.bl.position.x, points.getMinX()) << what;
    EXPECT_FLOAT_EQ(q.tr.position.x, points.getMaxX()) << what;
    EXPECT_FLOAT_EQ(q.bl.position.y, points.getMinY()) << what;
    EXPECT_FLOAT_EQ(q.tr.position.y, points.getMaxY()) << what;
    EXPECT_NEAR(q.bl.u, u0, 1e-6) << what;
    EXPECT_NEAR(q.tr.u, u1, 1e-6) << what;
    // Texture rows run top-down: the bottom edge has the larger v.
    EXPECT_NEAR(q.bl.v, v1, 1e-6) << what;
    EXPECT_NEAR(q.tr.v, v0, 1e-6) << what;
}

TEST_F(ProgressTimerTest, RevealsThePartGivenByMidpointRateAndPercentage) {
    struct Case {
        const char* what;
        Vec2 midpoint, rate;
        float percentage;
        Rect points;  // expected quad in the bar's space
        float u0, u1, v0, v1;
    };
    // The midpoint is the part that stays put while the bar grows, and a rate of 0 leaves that
    // axis at full size. Right to left at 37 % keeps 18.5 of 50 points and starts at 50 - 18.5 =
    // 31.5, so u starts at 0.63. From the middle, half of 50 x 10 is 25 x 5, centred at (25, 5).
    // Growing upwards cuts the top, hence v from 0.63 to 1.
    const std::vector<Case> cases = {
        {"left to right, 37 %", {0, 0}, {1, 0}, 37, Rect(0, 0, 18.5f, 10), 0, 0.37f, 0, 1},
        {"left to right, 100 %", {0, 0}, {1, 0}, 100, Rect(0, 0, 50, 10), 0, 1, 0, 1},
        {"right to left, 37 %", {1, 0}, {1, 0}, 37, Rect(31.5f, 0, 18.5f, 10), 0.63f, 1, 0, 1},
        {"from the middle out, 50 %", {0.5f, 0.5f}, {1, 1}, 50, Rect(12.5f, 2.5f, 25, 5), 0.25f, 0.75f, 0.25f, 0.75f},
        {"bottom to top, 37 %", {0, 0}, {0, 1}, 37, Rect(0, 0, 50, 3.7f), 0, 1, 0.63f, 1},
    };
    for (const Case& c : cases) {
        ProgressTimer* timer = bar(c.midpoint, c.rate);
        ASSERT_NE(timer, nullptr);
        timer->setPercentage(c.percentage);
        Quad quad;
        ASSERT_TRUE(timer->getRevealedQuad(quad)) << c.what;
        expectQuad(quad, c.points, c.u0, c.u1, c.v0, c.v1, c.what);
    }
}

TEST_F(ProgressTimerTest, DrawsNothingAtZeroAndTheRevealedPartOtherwise) {
    ProgressTimer* timer = bar({0, 0}, {1, 0});
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->getContentSize(), Size(50, 10));
    EXPECT_EQ(timer->getAnchorPoint(), Vec2(0.5f, 0.5f));
    timer->setPosition(100, 100);
    // At zero there is no quad at all, not one of zero width: the query returns false and the draw
    // list stays empty.
    timer->setPercentage(0);
    Quad quad;
    EXPECT_FALSE(timer->getRevealedQuad(quad));
    EXPECT_TRUE(drawQuads(timer).empty());

    timer->setPercentage(37);
    timer->setOpacity(128);
    timer->setColor(engine::Color3B(255, 128, 0));
    std::vector<DrawnQuad> quads = drawQuads(timer);
    ASSERT_EQ(quads.size(), 1u);
    // Anchored at its centre: the bar's left edge is at 100 - 25.
    EXPECT_FLOAT_EQ(quads[0].minX(), 75.0f);
    // 37 % of 50 points is 18.5. The vertical rate is 0, so the full 10 points of height show,
    // from 95 to 105.
    EXPECT_FLOAT_EQ(quads[0].maxX(), 75.0f + 18.5f);
    EXPECT_FLOAT_EQ(quads[0].minY(), 95.0f);
    EXPECT_FLOAT_EQ(quads[0].maxY(), 105.0f);
    // Opacity goes to alpha alone: green stays 128 and is not scaled down by the half opacity.
    EXPECT_EQ(quads[0].bl().g, 128);
    EXPECT_EQ(quads[0].bl().b, 0);
    EXPECT_EQ(quads[0].bl().a, 128);
}

TEST_F(ProgressTimerTest, ClampsThePercentage) {
    ProgressTimer* timer = bar({0, 0}, {1, 0});
    ASSERT_NE(timer, nullptr);
    // NaN compares false with everything, so a clamp made of plain comparisons could let it
    // through; it has to read back as 0.
    const std::vector<std::pair<float, float>> cases = {
        {150.0f, 100.0f}, {-5.0f, 0.0f}, {42.5f, 42.5f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}};
    for (const auto& c : cases) {
        timer->setPercentage(c.first);
        EXPECT_EQ(timer->getPercentage(), c.second) << c.first;
    }
    timer->setPercentage(150);
    Quad quad;
    ASSERT_TRUE(timer->getRevealedQuad(quad));
    EXPECT_FLOAT_EQ(quad.tr.position.x, 50.0f) << "never past the picture";
}

TEST_F(ProgressTimerTest, CropsFramesOfASheetIncludingRotatedAndTrimmedOnes) {
    engine::Texture2D* atlas = texture(64, 64);

    // An upright frame at (16, 8), 32 x 16 pixels: 50 % shows its left half.
    ProgressTimer* upright = ProgressTimer::create(Sprite::createWithTexture(atlas, Rect(8, 4, 16, 8)));
    ASSERT_NE(upright, nullptr);
    upright->setMidpoint({0, 0});
    upright->setBarChangeRate({1, 0});
    upright->setPercentage(50);
    Quad quad;
    ASSERT_TRUE(upright->getRevealedQuad(quad));
    // The sprite's rectangle is given in points, so in the 64-pixel atlas u runs from 16/64 to
    // 32/64, half of the frame's 32 pixels, and v from 8/64 to 24/64.
    expectQuad(quad, Rect(0, 0, 8, 8), 0.25f, 0.5f, 0.125f, 0.375f, "upright frame");

    // The same rectangle stored turned: texture coordinates follow the frame's own corners,
    // so the revealed right edge lies half-way along the frame's bottom edge.
    engine::SpriteFrame* turned =
        engine::SpriteFrame::createWithTexture(atlas, Rect(16, 8, 32, 16), true, Vec2(0, 0), Size(32, 16));
    Sprite* turnedSprite = Sprite::createWithSpriteFrame(turned);
    ASSERT_NE(turnedSprite, nullptr);
    // The uncropped quad is the reference for the cropped one, read before the timer takes the
    // sprite.
    const Quad full = turnedSprite->getLocalQuad();
    ProgressTimer* rotated = ProgressTimer::create(turnedSprite);
    ASSERT_NE(rotated, nullptr);
    rotated->setMidpoint({0, 0});
    rotated->setBarChangeRate({1, 0});
    rotated->setPercentage(50);
    ASSERT_TRUE(rotated->getRevealedQuad(quad));
    // The left edge must keep its coordinates, while both right corners move to the middle of the
    // bottom and top edges. Mixing up u and v for a turned frame would fail here.
    EXPECT_NEAR(quad.bl.u, full.bl.u, 1e-6);
    EXPECT_NEAR(quad.bl.v, full.bl.v, 1e-6);
    EXPECT_NEAR(quad.br.u, (full.bl.u + full.br.u) / 2, 1e-6);
    EXPECT_NEAR(quad.br.v, (full.bl.v + full.br.v) / 2, 1e-6);
    EXPECT_NEAR(quad.tr.u, (full.tl.u + full.tr.u) / 2, 1e-6);
    EXPECT_NEAR(quad.tr.v, (full.tl.v + full.tr.v) / 2, 1e-6);

    // A trimmed frame: a 20 x 20 pixel picture kept from a 40 x 20 original, shifted right by
    // 10 pixels, so it covers x 10..20 of the 20 x 10 point box.
    engine::SpriteFrame* trimmed =
        engine::SpriteFrame::createWithTexture(atlas, Rect(0, 0, 20, 20), false, Vec2(10, 0), Size(40, 20));
    ProgressTimer* cropped = ProgressTimer::create(Sprite::createWithSpriteFrame(trimmed));
    ASSERT_NE(cropped, nullptr);
    // The bar measures itself by the untrimmed 40 x 20 pixels, so percentages count the
    // transparent margin too.
    EXPECT_EQ(cropped->getContentSize(), Size(20, 10));
    cropped->setMidpoint({0, 0});
    cropped->setBarChangeRate({1, 0});
    cropped->setPercentage(25);
    EXPECT_FALSE(cropped->getRevealedQuad(quad)) << "the revealed 0..5 misses the picture";
    // 75 % reveals x 0..15 of the box, and the picture covers 10..20, so 10..15 is left. That is 5
    // points, or 10 of the picture's 20 pixels, which gives u up to 10/64.
    cropped->setPercentage(75);
    ASSERT_TRUE(cropped->getRevealedQuad(quad));
    expectQuad(quad, Rect(10, 0, 5, 10), 0, 10.0f / 64, 0, 20.0f / 64, "trimmed frame");
}

TEST_F(ProgressTimerTest, NeedsASprite) { EXPECT_EQ(ProgressTimer::create(nullptr), nullptr); }

}  // namespace
}  // namespace textui_test
