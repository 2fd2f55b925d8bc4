/*
 * Drives the renderer against a recording backend and checks the draw calls that come out: how
 * quads merge into runs, how design points become frame pixels and which textures are left out.
 * Quads go in between `beginFrame` and `endFrame`, and the recorded calls are read after
 * `endFrame`. The fixture supplies two 1 x 1 textures made by its own recorder. The tree-walk test
 * starts further back, from a loaded sheet and a node tree, so it also uses the cache singletons
 * and destroys them at its end.
 */
#include "RecordingBackend.h"
#include "RenderTestSupport.h"

#include <engine/Layer.h>
#include <engine/Node.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/Sprite.h>
#include <engine/SpriteBatchNode.h>
#include <engine/SpriteFrameCache.h>
#include <engine/Texture2D.h>
#include <engine/TextureCache.h>

#include <SDL.h>
#include <gtest/gtest.h>

using engine::BlendMode;
using engine::Color4B;
using engine::Quad;
using engine::Renderer;
using engine::Texture2D;
using engine::Vec2;

namespace {

// Texture v runs against y: the bottom corners get v 1 and the top ones v 0, so a picture stored
// top row first shows upright.
Quad quadAt(float x, float y, float size, Color4B color = Color4B::WHITE) {
    Quad q;
    q.bl = {Vec2(x, y), color, 0, 1};
    q.br = {Vec2(x + size, y), color, 1, 1};
    q.tl = {Vec2(x, y + size), color, 0, 0};
    q.tr = {Vec2(x + size, y + size), color, 1, 0};
    return q;
}

class RendererTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        const uint8_t pixel[4] = {255, 255, 255, 255};
        // The textures come back autoreleased; without the `retain` calls below, a pool drain
        // inside a test would free them.
        a = Texture2D::createWithPixels(1, 1, pixel, &backend);
        b = Texture2D::createWithPixels(1, 1, pixel, &backend);
        a->retain();
        b->retain();
    }
    void TearDown() override {
        a->release();
        b->release();
        RenderFixture::TearDown();
    }
    rendertest::RecordingBackend backend;
    Texture2D* a = nullptr;
    Texture2D* b = nullptr;
};

TEST_F(RendererTest, RunsOfOneTextureAndBlendModeBecomeOneCall) {
    Renderer renderer(&backend);
    // (texture, blend mode, quads): a run breaks when either changes; solid quads form runs too.
    struct Step {
        // Null asks for a solid quad, and the recorded call then has a null texture handle.
        Texture2D* texture;
        BlendMode mode;
        int quads;
    };
    const Step steps[] = {
        {a, BlendMode::Normal, 5},       {a, BlendMode::Normal, 2},        // one run of 7
        {b, BlendMode::Normal, 3},                                         // texture change
        {b, BlendMode::Additive, 1},                                       // blend change
        {nullptr, BlendMode::Normal, 2}, {nullptr, BlendMode::Normal, 1},  // solid run of 3
        {a, BlendMode::Normal, 4},
    };
    renderer.beginFrame(Color4B::BLACK);
    for (const Step& s : steps)
        for (int i = 0; i < s.quads; ++i) renderer.drawQuad(s.texture, quadAt(float(i), 0, 1), s.mode);
    renderer.endFrame();

    struct Expected {
        engine::TextureHandle texture;
        BlendMode mode;
        size_t quads;
    };
    const Expected expected[] = {{a->getHandle(), BlendMode::Normal, 7},
                                 {b->getHandle(), BlendMode::Normal, 3},
                                 {b->getHandle(), BlendMode::Additive, 1},
                                 {nullptr, BlendMode::Normal, 3},
                                 {a->getHandle(), BlendMode::Normal, 4}};
    // Fatal on a mismatch, because the loop below indexes `backend.calls` by the expected count.
    ASSERT_EQ(backend.calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto& call = backend.calls[i];
        EXPECT_EQ(call.texture, expected[i].texture);
        EXPECT_EQ(call.mode, expected[i].mode);
        EXPECT_EQ(call.vertices.size(), 4 * expected[i].quads);
        ASSERT_EQ(call.indices.size(), 6 * expected[i].quads);
        // Indices count from the start of their own call's vertices: a run of 3 quads has 12
        // vertices, so its indices must stay within 0 to 11 even though other runs came before it.
        for (int index : call.indices) EXPECT_LT(static_cast<size_t>(index), call.vertices.size());
    }
    EXPECT_EQ(renderer.getDrawCallCount(), 5u);
    EXPECT_EQ(renderer.getQuadCount(), 18u);
    EXPECT_EQ(backend.presented, 1);

    // A second frame on the same renderer: anything left over from the 18 quads above would show
    // in the counter or in the recorded calls.
    renderer.beginFrame(Color4B::BLACK);
    EXPECT_EQ(renderer.getDrawCallCount(), 0u) << "counters are per frame";
    renderer.drawQuads(a, nullptr, 0, BlendMode::Normal);
    renderer.endFrame();
    EXPECT_TRUE(backend.calls.empty()) << "an empty frame sends nothing";
}

TEST_F(RendererTest, MapsDesignPointsToFramePixelsAndKeepsEveryCorner) {
    Renderer renderer(&backend);
    // With scale 2 and a baseline at 100, the quad's bottom-left (10, 5) lands on (20, 90) and its
    // top-right (14, 9) on (28, 82).
    renderer.setViewTransform(2.0f, 100.0f);
    renderer.beginFrame(Color4B::BLACK);
    Quad q = quadAt(10, 5, 4);
    // One corner differs from the rest, so spreading a single colour over the quad would fail the
    // check on `tr` or the one on `bl`.
    q.tr.color = Color4B(1, 2, 3, 4);
    renderer.drawQuad(a, q, BlendMode::Normal);
    renderer.endFrame();
    ASSERT_EQ(backend.calls.size(), 1u);
    const auto& v = backend.calls[0].vertices;
    // Frame pixels are y down: (x × 2, 100 − y × 2).
    auto find = [&](float x, float y) -> const engine::RenderVertex* {
        // Looking corners up by position leaves the vertex order free. Exact float comparison
        // works because the coordinates are small whole numbers.
        for (const auto& vertex : v)
            if (vertex.x == x && vertex.y == y) return &vertex;
        return nullptr;
    };
    const engine::RenderVertex* bl = find(20, 90);
    const engine::RenderVertex* br = find(28, 90);
    const engine::RenderVertex* tl = find(20, 82);
    const engine::RenderVertex* tr = find(28, 82);
    ASSERT_TRUE(bl && br && tl && tr);
    EXPECT_EQ(bl->u, 0.0f);
    EXPECT_EQ(bl->v, 1.0f);
    EXPECT_EQ(tr->u, 1.0f);
    EXPECT_EQ(tr->v, 0.0f);
    EXPECT_EQ((std::vector<int>{tr->r, tr->g, tr->b, tr->a}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(bl->a, 255);
    // The two triangles cover the quad and share the top-left to bottom-right diagonal: the one
    // pairing SDL's software renderer turns into a blit (the other diagonal is 15 times slower).
    const auto& idx = backend.calls[0].indices;
    ASSERT_EQ(idx.size(), 6u);
    // Collects the vertices used by both triangles. Indices 0 1 2 and 2 1 3, for example, share 1
    // and 2, which would then have to be the top-left and bottom-right corners.
    std::vector<int> shared;
    for (int i = 0; i < 3; ++i)
        for (int j = 3; j < 6; ++j)
            if (idx[static_cast<size_t>(i)] == idx[static_cast<size_t>(j)])
                shared.push_back(idx[static_cast<size_t>(i)]);
    ASSERT_EQ(shared.size(), 2u);
    auto corner = [&](int index) { return &v[static_cast<size_t>(index)]; };
    EXPECT_TRUE((corner(shared[0]) == tl && corner(shared[1]) == br) ||
                (corner(shared[0]) == br && corner(shared[1]) == tl));
}

// A renderer named in SDL_RENDER_DRIVER is SDL's to make, whatever devices the machine has.
TEST_F(RendererTest, ARendererNamedBySdlsHintIsNeverOverridden) {
    for (const char* named : {"opengl", "opengles2", "software"}) {
        SCOPED_TRACE(named);
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, named);
        EXPECT_FALSE(engine::windowRendererShouldBeSoftware());
    }
    // The hint is process-wide and would otherwise carry over into later tests.
    SDL_ResetHint(SDL_HINT_RENDER_DRIVER);
}

TEST_F(RendererTest, TexturesWithoutADeviceTextureAreSkipped) {
    const uint8_t pixel[4] = {0, 0, 0, 0};
    // Without a backend the texture exists but its handle is null. A null `Texture2D` pointer
    // draws a solid quad; a texture with a null handle must draw nothing instead of turning into a
    // solid block.
    Texture2D* sizeOnly = Texture2D::createWithPixels(1, 1, pixel, nullptr);
    ASSERT_NE(sizeOnly, nullptr);
    EXPECT_EQ(sizeOnly->getHandle(), nullptr);
    Renderer renderer(&backend);
    renderer.beginFrame(Color4B::BLACK);
    renderer.drawQuad(sizeOnly, quadAt(0, 0, 1), BlendMode::Normal);
    renderer.endFrame();
    EXPECT_TRUE(backend.calls.empty());
}

TEST_F(RendererTest, TextureSizesAreCheckedAndDeviceTexturesFreed) {
    std::string error;
    EXPECT_EQ(Texture2D::createWithPixels(0, 4, nullptr, &backend, &error), nullptr);
    EXPECT_NE(error.find("out of range"), std::string::npos);
    EXPECT_EQ(Texture2D::createWithPixels(100000, 4, nullptr, &backend, &error), nullptr);
    // Null pixels are accepted as long as the size is in range. The content size is in points,
    // half of the 4 x 2 pixels.
    Texture2D* t = Texture2D::createWithPixels(4, 2, nullptr, &backend);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getContentSize(), engine::Size(2, 1));
    engine::AutoreleasePool::drain();
    // Only `t` goes: `a` and `b` come from the same backend but are retained by the fixture.
    EXPECT_EQ(backend.destroyed, 1);
}

// A batch node and a plain parent: sprites of one sheet texture go out as one call either way,
// and a solid or foreign quad in between splits the run.
TEST_F(RendererTest, SpritesOfOneSheetBatchInTheTreeWalk) {
    engine::TextureCache::getInstance()->setRenderBackend(&backend);
    ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_format2.plist"));
    engine::Texture2D* sheet = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName("white.png")->getTexture();

    engine::RefPtr<engine::Node> root(engine::Node::create());
    engine::SpriteBatchNode* batch = engine::SpriteBatchNode::createWithTexture(sheet);
    ASSERT_NE(batch, nullptr);
    root->addChild(batch);
    const char* names[] = {"plain.png", "turned.png", "trimmed.png", "white.png", "square.png"};
    // The names repeat after 5 sprites, every third sprite is turned and every fourth is faded.
    // None of this changes the texture or the blend mode, so it belongs in the vertices and must
    // not split the run.
    for (int i = 0; i < 20; ++i) {
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(names[i % 5]);
        s->setPosition(float(i), float(i));
        s->setRotation(i % 3 ? 0.0f : 30.0f);
        if (i % 4 == 0) s->setOpacity(100);
        batch->addChild(s, -i);  // reverse z-order: the batch still draws in one run
    }
    for (int i = 0; i < 10; ++i) root->addChild(engine::Sprite::createWithSpriteFrameName(names[i % 5]));
    // The layer has no texture, so it ends the sheet's run. The sprite added after it cannot join
    // the first call, or it would be drawn beneath the layer.
    root->addChild(engine::LayerColor::create(Color4B(0, 0, 0, 128), 10, 10));
    root->addChild(engine::Sprite::createWithSpriteFrameName("white.png"));

    Renderer renderer(&backend);
    renderer.beginFrame(Color4B::BLACK);
    root->visit(renderer, engine::AffineTransform::identity());
    renderer.endFrame();
    // 20 batched + 10 plain sprites of the sheet, the layer, then one sprite.
    ASSERT_EQ(backend.calls.size(), 3u);
    EXPECT_EQ(backend.calls[0].vertices.size(), 4u * 30);
    EXPECT_EQ(backend.calls[1].texture, nullptr);
    EXPECT_EQ(backend.calls[2].vertices.size(), 4u);

    // A sprite of another texture cannot join the batch.
    engine::Sprite* foreign = engine::Sprite::createWithTexture(a);
    rendertest::LogCapture log;
    batch->addChild(foreign);
    EXPECT_EQ(foreign->getParent(), nullptr);
    EXPECT_TRUE(log.hasError({"BATCH"}));
    // The cache singletons outlive a test, and `TextureCache` was given the address of this
    // fixture's `backend`, so they are destroyed while it still exists.
    root->removeAllChildren();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
}

}  // namespace
