// A frame of a run in each stage of the real game (stage step, player step, actions, tree walk
// and drawing off-screen at 640 × 1136), against a bare loop handing the same frame's quads
// straight to SDL_RenderGeometry; and the creation of each stage's layer from its real maps.
// The replay is only a floor for the frames it replays, so a measured frame that draws other
// quads than its recorded copy voids the figure.
#include "GameBenchWorld.h"
#include "play/GameScene.h"
#include "stage/GameMapLayer.h"

#include <engine/Ref.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using gamebench::CapturedFrames;
using gamebench::GameBenchWorld;

// Frames into a run before measuring (the course is scrolling by then), and the most frames of
// one run that are measured before a fresh one starts (a run without jumps ends on its own).
constexpr int WARM_UP_FRAMES = 60;
constexpr int FRAMES_PER_RUN = 150;

// Thread CPU time in seconds: a frame preempted on the shared machine is not charged for it.
double threadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// By stage, one per repetition: our frame and the bare replay of the same frame, in ms (CPU time).
struct FramePair {
    double ours = -1;
    double bare = -1;
};
std::map<int, std::vector<FramePair>> framePairs;

// The repetition with the median ratio: one slow start (a cold cache, a busy core) moves no figure.
FramePair medianPair(std::vector<FramePair> pairs) {
    std::sort(pairs.begin(), pairs.end(),
              [](const FramePair& a, const FramePair& b) { return a.ours / a.bare < b.ours / b.bare; });
    return pairs[pairs.size() / 2];
}

// Our frame and the bare replay of it take turns, frame by frame, so both see the same machine
// (clock speed and load on a shared machine drift by ±20 % over seconds): the ratio of the two
// sums is the figure. The iteration's time is our frame's.
void BM_RunFrame(benchmark::State& state) {
    const int stage = static_cast<int>(state.range(0));
    GameBenchWorld world(true, stage);
    if (!world.launched() || !world.backend() || !world.startRun(stage)) {
        state.SkipWithError("the run did not start");
        return;
    }
    // A run leaves state that the next one shows (the first run's score becomes the best on the
    // head-up display), so one run is played first, as each measured one is. The second run's
    // frames are recorded for the bare replay; every run measured after it is the same (no input,
    // a fixed seed), which the drawn quads are checked for below.
    world.step(WARM_UP_FRAMES);
    for (int frame = WARM_UP_FRAMES; frame < FRAMES_PER_RUN; ++frame) {
        world.step();
        GameScene* scene = world.playScene();
        if (!scene || scene->getIsGameOver()) break;
    }
    if (!world.startRun(stage)) {
        state.SkipWithError("the second run did not start");
        return;
    }
    world.step(WARM_UP_FRAMES);
    CapturedFrames captured;
    for (int frame = WARM_UP_FRAMES; frame < FRAMES_PER_RUN; ++frame) {
        world.captureFrame(captured);
        GameScene* scene = world.playScene();
        if (!scene || scene->getIsGameOver()) break;
    }
    gamebench::BareReplay replay(captured);
    if (!replay.ok() || captured.frames.empty()) {
        state.SkipWithError("no software renderer for the bare replay");
        return;
    }
    if (!world.startRun(stage)) {
        state.SkipWithError("a new run did not start");
        return;
    }
    world.step(WARM_UP_FRAMES);
    int framesInRun = WARM_UP_FRAMES;
    double oursSeconds = 0, bareSeconds = 0;
    size_t oursIndices = 0, bareIndices = 0;
    for (auto _ : state) {
        const size_t frame = static_cast<size_t>(framesInRun - WARM_UP_FRAMES);
        const size_t drawnBefore = world.backend()->indicesDrawn;
        const double start = threadSeconds();
        world.step();
        const double stepped = threadSeconds();
        replay.drawFrame(frame);
        const double replayed = threadSeconds();
        oursIndices += world.backend()->indicesDrawn - drawnBefore;
        bareIndices += replay.indicesOf(frame);
        oursSeconds += stepped - start;
        bareSeconds += replayed - stepped;
        state.SetIterationTime(stepped - start);
        GameScene* scene = world.playScene();
        if (++framesInRun >= WARM_UP_FRAMES + static_cast<int>(captured.frames.size()) || !scene ||
            scene->getIsGameOver()) {
            if (!world.startRun(stage)) {
                state.SkipWithError("a new run did not start");
                break;
            }
            world.step(WARM_UP_FRAMES);
            framesInRun = WARM_UP_FRAMES;
        }
    }
    const double frames = static_cast<double>(state.iterations());
    if (oursIndices != bareIndices) {
        // The replay would then measure other frames than ours: no figure.
        std::fprintf(stderr, "stage %d: the measured frames drew %zu indices, their replay %zu\n", stage, oursIndices,
                     bareIndices);
        state.SkipWithError("the measured frames differ from the recorded ones");
        return;
    }
    if (frames > 0) {
        const double ours = oursSeconds * 1000.0 / frames, bare = bareSeconds * 1000.0 / frames;
        framePairs[stage].push_back(FramePair{ours, bare});
        state.counters["bare_ms"] = bare;
        state.counters["ours_per_bare"] = ours / bare;
    }
    state.counters["quads"] = captured.averageQuads();
    state.counters["draw_calls"] = captured.averageCalls();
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

BENCHMARK(BM_RunFrame)->DenseRange(1, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0)->Repetitions(3);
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
        const double create = reporter.figure("BM_StageCreation" + arg);
        auto pairs = framePairs.find(stage);
        if (pairs != framePairs.end() && !pairs->second.empty()) {
            const FramePair pair = medianPair(pairs->second);
            const double ours = pair.ours, bare = pair.bare;
            std::printf("stage %d run frame, off-screen 640x1136: %.3f ms\n", stage, ours);
            std::printf("stage %d same quads, bare SDL_RenderGeometry: %.3f ms\n", stage, bare);
            std::printf("stage %d run frame / bare: %.3f (target 0.95 to 1.05)\n", stage, ours / bare);
        }
        if (create > 0) std::printf("stage %d creation: %.3f ms (target < 20)\n", stage, create);
    }
    benchmark::Shutdown();
    return 0;
}
