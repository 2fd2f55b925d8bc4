// Shared set-up of the label, menu, progress bar and particle tests: the fixture folder as the
// only asset root, a content scale factor of 2, captured error lines, and a drawing backend
// that records every quad so tests can check what a node draws.
#pragma once

#include "TestSupport.h"

#include <engine/BMFont.h>
#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/FileUtils.h>
#include <engine/FontCache.h>
#include <engine/Log.h>
#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/TextureCache.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace textui_test {

// A recorded quad in design points (y up), as the node emitted it. Corners are found by their
// place, not by the order the renderer sends them in (tests draw axis-aligned quads).
struct DrawnQuad {
    engine::TextureHandle texture;
    engine::BlendMode mode;
    engine::RenderVertex vertices[4];

    float minX() const { return std::min({vertices[0].x, vertices[1].x, vertices[2].x, vertices[3].x}); }
    float maxX() const { return std::max({vertices[0].x, vertices[1].x, vertices[2].x, vertices[3].x}); }
    float minY() const { return std::min({vertices[0].y, vertices[1].y, vertices[2].y, vertices[3].y}); }
    float maxY() const { return std::max({vertices[0].y, vertices[1].y, vertices[2].y, vertices[3].y}); }
    const engine::RenderVertex& corner(bool right, bool top) const {
        for (const engine::RenderVertex& v : vertices) {
            if ((v.x == (right ? maxX() : minX())) && (v.y == (top ? maxY() : minY()))) return v;
        }
        ADD_FAILURE() << "no vertex at that corner";
        return vertices[0];
    }
    const engine::RenderVertex& bl() const { return corner(false, false); }
    const engine::RenderVertex& br() const { return corner(true, false); }
    const engine::RenderVertex& tl() const { return corner(false, true); }
    const engine::RenderVertex& tr() const { return corner(true, true); }
};

// Records geometry instead of drawing it. Output size 320 x 480 at one frame pixel a point.
class RecordingBackend : public engine::RenderBackend {
public:
    static constexpr float HEIGHT = 480.0f;
    struct Image {
        int width, height;
        std::vector<uint8_t> rgba;
    };

    engine::TextureHandle createTexture(int width, int height, const uint8_t* rgba, std::string*) override {
        Image image{width, height, std::vector<uint8_t>(rgba, rgba + static_cast<size_t>(width) * height * 4)};
        textures.push_back(std::move(image));
        return reinterpret_cast<engine::TextureHandle>(textures.size());
    }
    // The pixels a texture was made from.
    const Image& imageOf(engine::TextureHandle handle) const {
        return textures.at(reinterpret_cast<size_t>(handle) - 1);
    }
    void destroyTexture(engine::TextureHandle) override {}
    engine::Size getOutputSize() const override { return {320, HEIGHT}; }
    void clear(const engine::Color4B&) override {}
    void drawGeometry(engine::TextureHandle texture, const engine::RenderVertex* vertices, int vertexCount, const int*,
                      int, engine::BlendMode mode) override {
        ++drawCalls;
        // The renderer sends four vertices a quad.
        for (int i = 0; i + 3 < vertexCount; i += 4) {
            DrawnQuad quad{texture, mode, {vertices[i], vertices[i + 1], vertices[i + 2], vertices[i + 3]}};
            for (engine::RenderVertex& v : quad.vertices) v.y = HEIGHT - v.y;
            quads.push_back(quad);
        }
    }
    void present() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

    std::vector<Image> textures;  // every texture made, by handle - 1
    std::vector<DrawnQuad> quads;
    int drawCalls = 0;
};

class TextUiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("text_ui")});
        engine::FileUtils::getInstance()->setSearchPaths({});
        engine::Director::getInstance()->setContentScaleFactor(2.0f);
        engine::TextureCache::getInstance()->setRenderBackend(&backend());
        backend().quads.clear();
        backend().drawCalls = 0;
        previousSink_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level == engine::LogLevel::Error) errors.push_back(line);
        });
    }

    void TearDown() override {
        engine::setLogSink(previousSink_);
        engine::shutdown();
        engine::BMFontCache::clear();
        engine::FontCache::clear();
        engine::TextureCache::destroyInstance();
    }

    // Lives for the whole run, so textures never outlive their backend.
    static RecordingBackend& backend() {
        static RecordingBackend recording;
        return recording;
    }

    // Draws `node` (as the root of a tree) and returns the quads it emitted.
    std::vector<DrawnQuad> drawQuads(engine::Node* node) {
        backend().quads.clear();
        backend().drawCalls = 0;
        engine::Renderer renderer(&backend());
        renderer.setViewTransform(1.0f, RecordingBackend::HEIGHT);
        renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
        node->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
        return backend().quads;
    }

    // Error lines that mention `text`.
    size_t errorsMentioning(const std::string& text) const {
        size_t count = 0;
        for (const std::string& line : errors) count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    std::vector<std::string> errors;

private:
    engine::LogSink previousSink_;
};

}  // namespace textui_test
