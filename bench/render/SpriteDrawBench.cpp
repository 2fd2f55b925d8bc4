// 10,000 sprites of one sheet drawn off-screen at 640 x 1136, against the same quads handed by a
// bare loop straight to SDL_RenderGeometry, and against a null backend (our own cost only).
#include <engine/Director.h>
#include <engine/Node.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/Sprite.h>
#include <engine/SpriteBatchNode.h>
#include <engine/SpriteFrameCache.h>
#include <engine/Texture2D.h>
#include <engine/TextureCache.h>

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures the drawing of a fixed, repeatable sprite scene and sets it beside a raw SDL loop fed
// the same geometry. SpriteScene builds the scene on whichever backend it is given, and drawFrame
// takes it through the engine's renderer. For the raw case one such frame goes into
// CapturingBackend, and the loop then replays the stored vertices and indices. RecordingReporter
// collects the times as the benchmarks run, and main turns them into the closing figures. A
// backend must outlive the scene built on it, because the scene's teardown comes after its last
// frame and still lets go of the texture made there.
constexpr int FRAME_WIDTH = 640;
constexpr int FRAME_HEIGHT = 1136;
constexpr int SPRITE_COUNT = 10000;
constexpr int SHEET_SIDE = 256;
constexpr int CELL = 32;  // frame size in texture pixels: 16 x 16 points

std::vector<uint8_t> sheetPixels() {
    std::vector<uint8_t> pixels(SHEET_SIDE * SHEET_SIDE * 4);
    for (int y = 0; y < SHEET_SIDE; ++y)
        for (int x = 0; x < SHEET_SIDE; ++x) {
            uint8_t* p = &pixels[(y * SHEET_SIDE + x) * 4];
            // Cells are numbered along each row, eight to a row: pixel (70, 40) is in column 2 of
            // row 1, so its cell is 10 and its red is 70. The last cell, 63, gives red 229 and
            // blue 74, so both stay within a byte.
            const int cell = (y / CELL) * (SHEET_SIDE / CELL) + x / CELL;
            p[0] = static_cast<uint8_t>(40 + cell * 3);
            // The cast keeps the low eight bits, since x * 7 alone reaches 1785.
            p[1] = static_cast<uint8_t>((x * 7) ^ (y * 3));
            p[2] = static_cast<uint8_t>(200 - cell * 2);
            p[3] = 255;
        }
    return pixels;
}

// Which sprites need more than the plain path: one in ten tinted, one in ten fading, one in
// ten rotated; the other seven in ten are white, opaque and axis-aligned.
enum class Kind { Plain, Tinted, Fading, Rotated };
// The remainder scatters the kinds through the drawing order instead of grouping them: 3, 13 and
// 23 are tinted, with plain sprites in between.
Kind kindOf(int i) {
    switch (i % 10) {
        case 3:
            return Kind::Tinted;
        case 6:
            return Kind::Fading;
        case 9:
            return Kind::Rotated;
        default:
            return Kind::Plain;
    }
}

// The scene: 10,000 sprites under one batch node, spread over the 320 x 568-point design area.
struct SpriteScene {
    // The content scale and the cache's backend are set on singletons, so they reach beyond this
    // object; both are in place before the texture and frames are made.
    explicit SpriteScene(engine::RenderBackend* backend) {
        engine::Director::getInstance()->setContentScaleFactor(2.0f);
        engine::TextureCache::getInstance()->setRenderBackend(backend);
        std::vector<uint8_t> pixels = sheetPixels();
        texture = engine::Texture2D::createWithPixels(SHEET_SIDE, SHEET_SIDE, pixels.data(), backend);
        std::vector<engine::SpriteFrame*> frames;
        for (int y = 0; y < SHEET_SIDE; y += CELL)
            for (int x = 0; x < SHEET_SIDE; x += CELL)
                frames.push_back(engine::SpriteFrame::createWithTexture(
                    texture.get(), engine::Rect(float(x), float(y), float(CELL), float(CELL))));
        root = engine::Node::create();
        engine::SpriteBatchNode* batch = engine::SpriteBatchNode::createWithTexture(texture.get(), SPRITE_COUNT);
        root->addChild(batch);
        for (int i = 0; i < SPRITE_COUNT; ++i) {
            engine::Sprite* sprite =
                engine::Sprite::createWithSpriteFrame(frames[static_cast<size_t>(i) % frames.size()]);
            // x runs from 8 to 311 and y from 8 to 559, a margin of half a sprite inside the
            // design area. Sprite 100 lands at (60, 340).
            sprite->setPosition(float((i * 37) % 304 + 8), float((i * 53) % 552 + 8));
            switch (kindOf(i)) {
                case Kind::Tinted:
                    sprite->setColor(engine::Color3B(255, 160, 80));
                    break;
                case Kind::Fading:
                    // Indices here end in 6, so the opacity runs from 46 to 236: it fits a byte
                    // and never becomes fully opaque.
                    sprite->setOpacity(static_cast<uint8_t>(40 + i % 200));
                    break;
                case Kind::Rotated:
                    // Indices here end in 9, so the angles run from 14 to 94 in steps of ten; none
                    // is a multiple of 90, which would leave the quad axis-aligned.
                    sprite->setRotation(float(i % 90) + 5);
                    break;
                case Kind::Plain:
                    break;
            }
            batch->addChild(sprite);
        }
        renderer = std::make_unique<engine::Renderer>(backend);
        // 640 / 320 gives two output pixels per point, and 568 points at that scale fill the 1136
        // rows.
        renderer->setViewTransform(float(FRAME_WIDTH) / 320.0f, float(FRAME_HEIGHT));
    }
    // The scene's own references go first, then the pool is drained, and the caches are destroyed
    // last. The texture cache was given the raw backend pointer, so it must not stay behind once
    // the caller's backend is gone.
    ~SpriteScene() {
        renderer.reset();
        root.reset();
        texture.reset();
        engine::AutoreleasePool::drain();
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
    }
    void drawFrame() {
        renderer->beginFrame(engine::Color4B(20, 20, 30, 255));
        root->visit(*renderer, engine::AffineTransform::identity());
        renderer->endFrame();
    }

    engine::RefPtr<engine::Texture2D> texture;
    engine::RefPtr<engine::Node> root;
    std::unique_ptr<engine::Renderer> renderer;
};

// Keeps the geometry of the last call, to give the bare loop exactly the quads we drew.
class CapturingBackend : public engine::RenderBackend {
public:
    // Nothing is uploaded: the handle is a non-null marker that this class never dereferences.
    engine::TextureHandle createTexture(int, int, const uint8_t*, std::string*) override {
        return reinterpret_cast<engine::TextureHandle>(1);
    }
    void destroyTexture(engine::TextureHandle) override {}
    engine::Size getOutputSize() const override { return engine::Size(FRAME_WIDTH, FRAME_HEIGHT); }
    void clear(const engine::Color4B&) override {
        vertices.clear();
        indices.clear();
        calls = 0;
    }
    void drawGeometry(engine::TextureHandle, const engine::RenderVertex* v, int vertexCount, const int* idx,
                      int indexCount, engine::BlendMode) override {
        // Each call's indices count from its own first vertex, so they are shifted by the vertices
        // already stored. After a call with 4 vertices, index 0 of the next becomes 4. The base
        // has to be read before the insert.
        const int base = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), v, v + vertexCount);
        for (int i = 0; i < indexCount; ++i) indices.push_back(idx[i] + base);
        ++calls;
    }
    void present() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

    std::vector<engine::RenderVertex> vertices;
    std::vector<int> indices;
    int calls = 0;
};

void BM_OurSpritesOffscreen(benchmark::State& state) {
    std::string error;
    std::unique_ptr<engine::RenderBackend> backend =
        engine::createOffscreenRenderBackend(FRAME_WIDTH, FRAME_HEIGHT, &error);
    if (!backend) {
        state.SkipWithError(error.c_str());
        return;
    }
    SpriteScene scene(backend.get());
    for (auto _ : state) scene.drawFrame();
    state.counters["draw_calls"] = scene.renderer->getDrawCallCount();
    state.counters["quads"] = scene.renderer->getQuadCount();
}

void BM_BareRenderGeometry(benchmark::State& state) {
    CapturingBackend capture;
    {
        // The scene lives just long enough to draw one frame; the geometry stays in the capture,
        // which is declared outside this block.
        SpriteScene scene(&capture);
        scene.drawFrame();
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, FRAME_WIDTH, FRAME_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    std::vector<uint8_t> pixels = sheetPixels();
    // RGBA32 means the byte order R, G, B, A on any machine, which is how sheetPixels lays out its
    // bytes.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, SHEET_SIDE, SHEET_SIDE);
    SDL_UpdateTexture(texture, nullptr, pixels.data(), SHEET_SIDE * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    // The cast relies on RenderVertex having the layout of SDL_Vertex: position, colour, texture
    // coordinates. A change to either field order or size breaks this loop.
    const auto* vertices = reinterpret_cast<const SDL_Vertex*>(capture.vertices.data());
    for (auto _ : state) {
        // The same clear colour as in drawFrame, so both cases do the same clearing.
        SDL_SetRenderDrawColor(renderer, 20, 20, 30, 255);
        SDL_RenderClear(renderer);
        SDL_RenderGeometry(renderer, texture, vertices, static_cast<int>(capture.vertices.size()),
                           capture.indices.data(), static_cast<int>(capture.indices.size()));
        // SDL may queue draw commands until they are flushed; presenting here keeps each frame's
        // work inside its own iteration.
        SDL_RenderPresent(renderer);
    }
    // Four vertices make a quad, so 40,000 vertices count as 10,000.
    state.counters["quads"] = static_cast<double>(capture.vertices.size() / 4);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
}

void BM_OurSpritesNullBackend(benchmark::State& state) {
    std::unique_ptr<engine::RenderBackend> backend = engine::createNullRenderBackend(FRAME_WIDTH, FRAME_HEIGHT);
    SpriteScene scene(backend.get());
    for (auto _ : state) scene.drawFrame();
    state.counters["draw_calls"] = scene.renderer->getDrawCallCount();
}

BENCHMARK(BM_OurSpritesOffscreen)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareRenderGeometry)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_OurSpritesNullBackend)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Prints without colour codes and keeps each case's fastest time per frame (ms), so the ratio
// printed after the run is taken between the two cases' best repetitions.
class RecordingReporter : public benchmark::ConsoleReporter {
public:
    RecordingReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Aggregate rows must stay out: with repetitions, a standard deviation would be
            // smaller than the real times and would win the minimum.
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double ms = run.GetAdjustedRealTime();  // every case reports in ms
            // The function name leaves out suffixes such as the minimum time, so main can look a
            // case up by its plain name.
            auto found = millis.find(run.run_name.function_name);
            if (found == millis.end() || ms < found->second) millis[run.run_name.function_name] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> millis;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A case that was filtered out or failed has no entry and yields -1; the checks below then
    // drop its line, and the ratio needs both figures. With 12 ms against 10 ms it prints 1.200.
    // The targets are only printed: the exit code is 0 even when one is missed.
    auto figure = [&](const char* name) {
        auto found = reporter.millis.find(name);
        return found == reporter.millis.end() ? -1.0 : found->second;
    };
    const double ours = figure("BM_OurSpritesOffscreen");
    const double bare = figure("BM_BareRenderGeometry");
    const double own = figure("BM_OurSpritesNullBackend");
    if (ours > 0) std::printf("10000 sprites off-screen, ours: %.2f ms per frame\n", ours);
    if (bare > 0) std::printf("the same quads, bare SDL_RenderGeometry: %.2f ms per frame\n", bare);
    if (ours > 0 && bare > 0) std::printf("ours / bare: %.3f (target <= 1.25)\n", ours / bare);
    if (own > 0) std::printf("own cost, null backend: %.3f ms per frame (target < 1)\n", own);
    benchmark::Shutdown();
    return 0;
}
