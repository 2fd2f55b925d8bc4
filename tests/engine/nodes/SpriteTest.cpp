/*
 * Checks the quads a sprite builds from frames of a small sheet: corner positions, texture
 * coordinates and vertex colours. The fixture loads the sheet into the shared frame cache before
 * each test, and the tests then create sprites by frame name and read their local quad. Sizes in
 * the sheet are pixels and sizes on the sprite are points, two pixels to a point. The last test
 * covers names, files and frames that do not exist, and sprites made straight from an image file.
 */
#include "RenderTestSupport.h"

#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>

#include <gtest/gtest.h>

using engine::Quad;
using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::Vec2;

namespace {

class SpriteTest : public rendertest::RenderFixture {
protected:
    // The base fixture is set up first, since loading the sheet builds on it. A failed ASSERT here
    // makes the test framework skip the test body, so no test runs without its frames.
    void SetUp() override {
        RenderFixture::SetUp();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_format2.plist"));
    }
    engine::SpriteFrame* frame(const char* name) {
        return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
};

struct Corners {
    Vec2 bl, br, tl, tr;
};
Corners positions(const Quad& q) { return {q.bl.position, q.br.position, q.tl.position, q.tr.position}; }

// Texture coordinates as (u, v) pairs in bl, br, tl, tr order.
std::vector<float> texCoords(const Quad& q) { return {q.bl.u, q.bl.v, q.br.u, q.br.v, q.tl.u, q.tl.v, q.tr.u, q.tr.v}; }

TEST_F(SpriteTest, TrimmedFrameSitsInItsUntrimmedBoxAndFlipsMirrorInsideIt) {
    // "trimmed.png": 8 x 8 pixels kept of 16 x 16, offset (4, 4) pixels: a 4 x 4-point square in
    // the top-right corner of an 8 x 8-point box.
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(8, 8));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // With the anchor in the middle, the 8 x 8 box reaches 4 points to each side: from 96 to 104
    // and from 46 to 54.
    sprite->setPosition(100, 50);
    const Rect box = sprite->getBoundingBox();
    EXPECT_EQ(box, Rect(96, 46, 8, 8));

    // Taken before any flip, as the reference for the texture coordinates below.
    const Quad plain = sprite->getLocalQuad();
    struct Case {
        bool flipX, flipY;
        Rect kept;  // left, bottom, width, height in node space
    } cases[] = {
        {false, false, Rect(4, 4, 4, 4)},
        {true, false, Rect(0, 4, 4, 4)},
        {false, true, Rect(4, 0, 4, 4)},
        {true, true, Rect(0, 0, 4, 4)},
    };
    // One sprite goes through all four cases, so a flip must also be undone when its flag is
    // cleared, as flipX is in the third case.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flipX " << c.flipX << " flipY " << c.flipY);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        // Mirroring happens inside the untrimmed box, not inside the kept part: x 4..8 of a box 8
        // wide becomes 0..4.
        const Quad q = sprite->getLocalQuad();
        EXPECT_EQ(q.bl.position, c.kept.origin);
        EXPECT_EQ(q.tr.position, Vec2(c.kept.getMaxX(), c.kept.getMaxY()));
        EXPECT_EQ(q.br.position, Vec2(c.kept.getMaxX(), c.kept.getMinY()));
        EXPECT_EQ(q.tl.position, Vec2(c.kept.getMinX(), c.kept.getMaxY()));
        EXPECT_EQ(sprite->getBoundingBox(), box) << "flipping never moves the box";
        // Each corner shows what the mirrored corner showed unflipped.
        const Quad& p = plain;
        // The corners are listed in the order bl, br, tl, tr. Only their texture coordinates are
        // compared, so the positions copied along do not matter.
        const Quad expectedUv = c.flipX && c.flipY ? Quad{p.tr, p.tl, p.br, p.bl}
                                : c.flipX          ? Quad{p.br, p.bl, p.tr, p.tl}
                                : c.flipY          ? Quad{p.tl, p.tr, p.bl, p.br}
                                                   : p;
        EXPECT_EQ(texCoords(q), texCoords(expectedUv));
    }
}

TEST_F(SpriteTest, ContentSizeStretchesTheWholeBox) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("trimmed.png");
    ASSERT_NE(sprite, nullptr);
    sprite->setContentSize(Size(16, 4));
    const Quad q = sprite->getLocalQuad();
    // The box goes from 8 x 8 to 16 x 4, a factor of 2 across and 0.5 up. The kept corner (4, 4)
    // moves to (8, 2) and (8, 8) to (16, 4), so the trimmed margin stretches along with the
    // picture.
    EXPECT_EQ(q.bl.position, Vec2(8, 2));
    EXPECT_EQ(q.tr.position, Vec2(16, 4));
    sprite->setAnchorPoint(Vec2(0, 0));
    EXPECT_EQ(sprite->getBoundingBox(), Rect(0, 0, 16, 4));

    // A new frame brings its own untrimmed size back.
    sprite->setSpriteFrame(frame("plain.png"));
    EXPECT_EQ(sprite->getContentSize(), Size(8, 4));
    EXPECT_EQ(sprite->getLocalQuad().tr.position, Vec2(8, 4));
}

TEST_F(SpriteTest, RotatedFrameShowsUprightWithItsShownSize) {
    Sprite* turned = Sprite::createWithSpriteFrameName("turned.png");
    Sprite* plain = Sprite::createWithSpriteFrameName("plain.png");
    ASSERT_TRUE(turned && plain);
    EXPECT_EQ(turned->getContentSize(), plain->getContentSize());
    EXPECT_EQ(positions(turned->getLocalQuad()).tr, Vec2(8, 4));
    // The stored region is 8 x 16 pixels at (16, 0) in the 64 x 32 texture; the picture's
    // top-left corner is the region's top-right.
    const Quad q = turned->getLocalQuad();
    EXPECT_FLOAT_EQ(q.tl.u, 24.0f / 64);
    EXPECT_FLOAT_EQ(q.tl.v, 0.0f);
    // The picture's bottom-right corner is the region's bottom-left, at pixel (16, 16).
    EXPECT_FLOAT_EQ(q.br.u, 16.0f / 64);
    EXPECT_FLOAT_EQ(q.br.v, 16.0f / 32);
}

TEST_F(SpriteTest, ColourAndOpacityBecomeVertexColour) {
    Sprite* sprite = Sprite::createWithSpriteFrameName("white.png");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getLocalQuad().tl.color, engine::Color4B::WHITE) << "untinted stays white and opaque";
    sprite->setColor(engine::Color3B(255, 128, 0));
    sprite->setOpacity(100);
    const Quad q = sprite->getLocalQuad();
    for (const engine::QuadVertex* v : {&q.bl, &q.br, &q.tl, &q.tr})
        EXPECT_EQ(v->color, engine::Color4B(255, 128, 0, 100));

    // Transforms apply to every corner.
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setRotation(90);
    const Quad w = sprite->getWorldQuad(sprite->getNodeToParentTransform());
    // Positive angles turn clockwise, so the top-right corner (4, 4) lands at (4, -4) around the
    // bottom-left anchor. The tolerance covers the rounding of sine and cosine.
    EXPECT_NEAR(w.tr.position.x, 4.0f, 1e-5);
    EXPECT_NEAR(w.tr.position.y, -4.0f, 1e-5);
}

TEST_F(SpriteTest, CreationFailsCleanlyOnMissingData) {
    rendertest::LogCapture log;
    EXPECT_EQ(Sprite::createWithSpriteFrameName("nothing.png"), nullptr);
    EXPECT_TRUE(log.hasError({"SPRITE", "nothing.png"}));
    EXPECT_EQ(Sprite::create("no_such_file.png"), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);

    Sprite* sprite = Sprite::createWithSpriteFrameName("white.png");
    ASSERT_NE(sprite, nullptr);
    // A failed change reports false and leaves the old frame on show.
    EXPECT_FALSE(sprite->setSpriteFrame(std::string("nothing.png")));
    EXPECT_TRUE(sprite->isFrameDisplayed(frame("white.png")));

    // A whole image file as a sprite, and a rectangle of it in points.
    Sprite* whole = Sprite::create("sheet.png");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->getContentSize(), Size(32, 16));
    Sprite* part = Sprite::create("sheet.png", Rect(16, 0, 4, 4));
    ASSERT_NE(part, nullptr);
    // The rectangle is given in points and stored in pixels: (16, 0, 4, 4) doubles to (32, 0, 8,
    // 8).
    EXPECT_EQ(part->getSpriteFrame()->getRectInPixels(), Rect(32, 0, 8, 8));
}

}  // namespace
