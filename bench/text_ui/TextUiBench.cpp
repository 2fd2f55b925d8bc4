// Per-frame costs of labels and particles: re-rendering a changing TrueType label (the play
// screen's percentage), re-laying out a bitmap-font label, and stepping and drawing a
// particle system, all on the null backend so only our own work is measured.
#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/Label.h>
#include <engine/ParticleSystem.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/TextureCache.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Times text changes on two kinds of label and a full update-and-draw frame of a particle system.
// The benchmarks share one lazily built environment, which points the engine's singletons at the
// fixture folder and a null backend. Each one calls setup before creating its label or system,
// because the asset roots must be set by then.
struct Setup {
    // The renderer takes the backend's pointer, so the backend has to be declared first: members
    // are built in that order and destroyed in reverse.
    Setup() : backend(engine::createNullRenderBackend(640, 1136)), renderer(backend.get()) {
        engine::FileUtils::getInstance()->setAssetRoots({std::string(VORNACK_FIXTURE_DIR) + "/text_ui"});
        engine::Director::getInstance()->setContentScaleFactor(2.0f);
        engine::TextureCache::getInstance()->setRenderBackend(backend.get());
        renderer.setViewTransform(2.0f, 1136.0f);
    }
    std::unique_ptr<engine::RenderBackend> backend;
    engine::Renderer renderer;
};

// Built on the first call and kept until the program exits, so the backend pointer held by the
// texture cache stays valid from one benchmark to the next.
Setup& setup() {
    static Setup shared;
    return shared;
}

void BM_TTFLabelTextChange(benchmark::State& state) {
    setup();
    engine::RefPtr<engine::Label> label(
        engine::Label::createWithTTF(engine::TTFConfig("mplus-code-latin50-regular.otf", 16), "0%"));
    // The benchmark argument is the outline size, so the label is timed with 0 and with 1.
    label->enableOutline(engine::Color4B(0, 0, 0, 255), static_cast<int>(state.range(0)));
    int percent = 0;
    for (auto _ : state) {
        // Cycles through 0 to 100, so each new text differs from the one before.
        percent = (percent + 1) % 101;
        label->setString(std::to_string(percent) + "%");
        benchmark::DoNotOptimize(label->getContentSize());
    }
}
BENCHMARK(BM_TTFLabelTextChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BMFontLabelTextChange(benchmark::State& state) {
    setup();
    engine::RefPtr<engine::Label> label(engine::Label::createWithBMFont("digits.fnt", "0 s"));
    int value = 0;
    for (auto _ : state) {
        // 7 shares no factor with 10,000, so all values come up before one repeats, with one to
        // four digits; 9996 is followed by 3.
        value = (value + 7) % 10000;
        label->setString(std::to_string(value) + " s");
        benchmark::DoNotOptimize(label->getGlyphQuadCount());
    }
}
BENCHMARK(BM_BMFontLabelTextChange)->Unit(benchmark::kMicrosecond);

void BM_ParticleFrame(benchmark::State& state) {
    Setup& s = setup();
    engine::RefPtr<engine::ParticleSystem> system(engine::ParticleSystem::create("gravity.plist"));
    engine::ParticleDescription description = system->getDescription();
    // The argument replaces the particle limit from the file. The changed description and the
    // fixed seed are set before the first update, so the warm-up starts from the same state each
    // time.
    description.maxParticles = static_cast<int>(state.range(0));
    description.duration = -1;
    system->setDescription(description);
    system->setRandomSeed(1);
    // 240 steps of 1/60 s are four simulated seconds, run outside the timing.
    for (int i = 0; i < 240; ++i) system->update(1.0f / 60);  // reach the steady state
    for (auto _ : state) {
        system->update(1.0f / 60);
        s.renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
        system->visit(s.renderer, engine::AffineTransform::identity());
        s.renderer.endFrame();
    }
    // The number alive after the last frame, which may be below the limit.
    state.counters["particles"] = static_cast<double>(system->getParticleCount());
}
BENCHMARK(BM_ParticleFrame)->Arg(120)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
