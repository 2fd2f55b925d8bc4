// One frame of the engine core under load: 2,000 nodes, each running a repeat-forever sequence
// of moves, fades and a call-back, stepped and drawn (into a backend that drops the geometry).
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Layer.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/Scene.h>
#include <engine/Scheduler.h>
#include <benchmark/benchmark.h>

#include <memory>

#include "HeadlessDirector.h"

namespace {

constexpr int NODE_COUNT = 2000;

// A running scene with NODE_COUNT small colour quads, every one with its own endless sequence.
struct LoadedScene {
    testsupport::HeadlessDirector headless;
    std::unique_ptr<engine::RenderBackend> backend = engine::createNullRenderBackend(640, 960);
    engine::Renderer renderer{backend.get()};
    engine::Scene* scene = nullptr;
    long callbacks = 0;

    LoadedScene() {
        scene = engine::Scene::create();
        for (int i = 0; i < NODE_COUNT; ++i) {
            auto* node = engine::LayerColor::create(engine::Color4B(200, 120, 40, 255), 8, 8);
            node->setPosition(static_cast<float>(i % 40) * 8.0f, static_cast<float>(i / 40) * 9.0f);
            const float t = 0.2f + 0.001f * static_cast<float>(i % 100);
            node->runAction(engine::RepeatForever::create(engine::Sequence::create({
                engine::MoveBy::create(t, engine::Vec2(12, 0)),
                engine::FadeOut::create(t),
                engine::MoveBy::create(t, engine::Vec2(-12, 0)),
                engine::FadeIn::create(t),
                engine::CallFunc::create([this] { ++callbacks; }),
            })));
            scene->addChild(node);
        }
        headless.run(scene);
        headless.step(3);  // past every action's time-zero step
    }
};

// The director's whole frame: actions, updates and timers, then the tree walk and drawing.
void BM_FrameActionsAndDraw(benchmark::State& state) {
    LoadedScene loaded;
    engine::Director* director = loaded.headless.director();
    director->setRenderer(&loaded.renderer);
    for (auto _ : state) director->mainLoop(testsupport::HeadlessDirector::FRAME_DT);
    director->setRenderer(nullptr);
    state.counters["nodes"] = NODE_COUNT;
    state.counters["quads"] = loaded.renderer.getQuadCount();
    benchmark::DoNotOptimize(loaded.callbacks);
}

// The two halves on their own.
void BM_ActionStepOnly(benchmark::State& state) {
    LoadedScene loaded;
    engine::Scheduler* scheduler = loaded.headless.director()->getScheduler();
    for (auto _ : state) scheduler->update(testsupport::HeadlessDirector::FRAME_DT);
    benchmark::DoNotOptimize(loaded.callbacks);
}

void BM_TreeWalkOnly(benchmark::State& state) {
    LoadedScene loaded;
    for (auto _ : state) {
        loaded.renderer.beginFrame(engine::Color4B::BLACK);
        loaded.scene->visit(loaded.renderer, engine::AffineTransform::identity());
        loaded.renderer.endFrame();
    }
    state.counters["quads"] = loaded.renderer.getQuadCount();
}

}  // namespace

BENCHMARK(BM_FrameActionsAndDraw)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ActionStepOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TreeWalkOnly)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
