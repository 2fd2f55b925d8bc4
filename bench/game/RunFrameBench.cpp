// A frame of a run in each stage of the real game (stage step, player step, actions, tree walk
// and drawing off-screen at 640 × 1136), against a bare loop handing the same frame's quads
// straight to SDL_RenderGeometry; and the creation of each stage's layer from its real maps.
#include "GameBenchWorld.h"
#include "play/GameScene.h"
#include "stage/GameMapLayer.h"

#include <engine/Ref.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

using gamebench::CapturedFrames;
using gamebench::GameBenchWorld;

// Frames into a run before measuring (the course is scrolling by then), and the most frames of
// one run that are measured before a fresh one starts (a run without jumps ends on its own).
constexpr int WARM_UP_FRAMES = 60;
constexpr int FRAMES_PER_RUN = 150;

std::map<int, CapturedFrames> capturedFrames;  // by stage: the frames measured in a run

void BM_RunFrame(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    GameBenchWorld world(true, stage);
    if (!world.launched() || !world.backend() || !world.startRun(stage)) {
        state.SkipWithError("the run did not start");
        return;
    }
    // One run's measured frames, recorded for the bare replay; every run measured after it is
    // the same (no input, a fixed seed), so both cases go over the same frames.
    world.step(WARM_UP_FRAMES);
    CapturedFrames& captured = capturedFrames[stage];
    captured = CapturedFrames();
    for (int frame = WARM_UP_FRAMES; frame < FRAMES_PER_RUN; ++frame) {
        world.captureFrame(captured);
        GameScene* scene = world.playScene();
        if (!scene || scene->getIsGameOver()) break;
    }
    if (!world.startRun(stage)) {
        state.SkipWithError("a new run did not start");
        return;
    }
    world.step(WARM_UP_FRAMES);
    int framesInRun = WARM_UP_FRAMES;
    for (auto _ : state) {
        world.step();
        GameScene* scene = world.playScene();
        if (++framesInRun >= FRAMES_PER_RUN || !scene || scene->getIsGameOver()) {
            state.PauseTiming();
            if (!world.startRun(stage)) {
                state.SkipWithError("a new run did not start");
                break;
            }
            world.step(WARM_UP_FRAMES);
            framesInRun = WARM_UP_FRAMES;
            state.ResumeTiming();
        }
    }
    state.counters["quads"] = captured.averageQuads();
    state.counters["draw_calls"] = captured.averageCalls();
}

void BM_BareGeometry(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    auto found = capturedFrames.find(stage);
    if (found == capturedFrames.end() || found->second.frames.empty()) {
        state.SkipWithError("no captured frame for this stage");
        return;
    }
    gamebench::BareReplay replay(found->second);
    if (!replay.ok()) {
        state.SkipWithError("no software renderer");
        return;
    }
    size_t frame = 0;
    for (auto _ : state) replay.drawFrame(frame++);
    state.counters["quads"] = found->second.averageQuads();
}

void BM_StageCreation(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    GameBenchWorld world(true, 0);  // the title: the launch sheets are loaded, no stage yet
    if (!world.launched()) {
        state.SkipWithError("the game did not launch");
        return;
    }
    world.step();
    for (auto _ : state) {
        engine::RefPtr<GameMapLayer> layer(GameMapLayer::create(stage));
        if (!layer) {
            state.SkipWithError("the stage was not created");
            break;
        }
        state.PauseTiming();
        layer.reset();
        engine::AutoreleasePool::drain();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_RunFrame)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_BareGeometry)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_StageCreation)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Keeps each case's time per iteration in ms (the fastest repetition), for the figures below.
class FigureReporter : public benchmark::ConsoleReporter {
public:
    FigureReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration) continue;
            const double ms = run.GetAdjustedCPUTime();  // CPU time: steadier than wall time on a busy machine
            const std::string name = run.run_name.function_name + "/" + run.run_name.args;
            auto found = millis.find(name);
            if (found == millis.end() || ms < found->second) millis[name] = ms;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double figure(const std::string& name) const {
        auto found = millis.find(name);
        return found == millis.end() ? -1.0 : found->second;
    }
    std::map<std::string, double> millis;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int stage = 1; stage <= 3; ++stage) {
        const std::string arg = "/" + std::to_string(stage);
        const double ours = reporter.figure("BM_RunFrame" + arg);
        const double bare = reporter.figure("BM_BareGeometry" + arg);
        const double create = reporter.figure("BM_StageCreation" + arg);
        if (ours > 0) std::printf("stage %d run frame, off-screen 640x1136: %.3f ms\n", stage, ours);
        if (bare > 0) std::printf("stage %d same quads, bare SDL_RenderGeometry: %.3f ms\n", stage, bare);
        if (ours > 0 && bare > 0) std::printf("stage %d run frame / bare: %.3f (target < 1.25)\n", stage, ours / bare);
        if (create > 0) std::printf("stage %d creation: %.3f ms (target < 20)\n", stage, create);
    }
    benchmark::Shutdown();
    return 0;
}
