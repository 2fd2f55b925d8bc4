// Simulation only (nothing drawn): a whole clearing run of stage 3, from launch to the frame the
// run ends cleared. It replays the committed clearing script tests/playtest/stage3.script on the
// real stage when that file exists; otherwise it runs a ten-section flat fixture stage, which a
// run clears without a jump, and says so.
#include "GameBenchWorld.h"
#include "StageMapWriter.h"
#include "desktop/ScriptParser.h"
#include "events/GameEvents.h"
#include "play/GameScene.h"
#include "play/RandomSource.h"

#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Events.h>
#include <engine/TouchInput.h>

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using gamebench::GameBenchWorld;

// The clearing script; --script FILE (before the benchmark's own flags) replays another.
std::string clearingScript = VORNACK_PLAYTEST_DIR "/stage3.script";
constexpr int FIXTURE_STAGE = 7;  // a stage number the shipped assets do not use
constexpr int FIXTURE_SECTIONS = 10;
constexpr unsigned FRAME_LIMIT = 60 * 60 * 5;  // five minutes of play: far beyond any clearing run

bool usedFixture = false;
double clearedFrames = 0;

// The ten-section flat stage, written once into a folder searched before the built-in assets.
std::string fixtureRoot() {
    static const std::string root = [] {
        const std::string folder =
            (fs::temp_directory_path() / ("vornack-clear-bench-" + std::to_string(getpid()))).string();
        fs::create_directories(folder);
        for (int section = 1; section <= FIXTURE_SECTIONS; ++section) {
            testsupport::StageMap map;
            // Ground in short pieces, as the shipped maps have it (the stage prunes whole pieces).
            for (int piece = 0; piece < 16; ++piece) map.ground(40.0f * static_cast<float>(piece), 0, 40, 96);
            if (section == 1) map.trigger("Player", 56, 152, 16, 16);
            if (section == FIXTURE_SECTIONS) map.trigger("Goal", 150, 152, 16, 16);  // with a runway after it
            testsupport::writeStageMap(
                folder, "map" + std::to_string(FIXTURE_STAGE) + "_" + std::to_string(section) + ".tmx", map);
        }
        return folder;
    }();
    return root;
}

void deliver(GameBenchWorld& world, const ScriptEvent& event) {
    switch (event.kind) {
        case ScriptEvent::Kind::Down:
            world.touchDown(event.point);
            break;
        case ScriptEvent::Kind::Up:
            world.touchUp(event.point);
            break;
        case ScriptEvent::Kind::Move:
            engine::Director::getInstance()->getTouchInput()->touchMove(0, event.point);
            break;
        default:
            break;  // the clearing scripts hold only touches
    }
}

void BM_ClearingRunStage3(benchmark::State& state) {
    std::vector<ScriptEvent> script;
    ScriptError error;
    usedFixture = !fs::exists(clearingScript);
    if (!usedFixture && !ScriptParser::load(clearingScript, script, error)) {
        state.SkipWithError((clearingScript + ":" + std::to_string(error.line) + ": " + error.reason).c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        RandomSource::setSeed(1);  // as the committed scripts were play-tested
        // The fixture's sections are 480 points tall: a 640 × 960 frame shows them whole.
        auto world = usedFixture ? std::make_unique<GameBenchWorld>(false, 0, fixtureRoot(), engine::Size(640, 960))
                                 : std::make_unique<GameBenchWorld>(false, 3);
        bool ended = false, cleared = false;
        engine::Director::getInstance()->getEventDispatcher()->setCustomEventObserver(
            [&](const engine::EventCustom& event) {
                bool value = false;
                if (event.getEventName() == GameEvents::GAME_END && GameEvents::readBool(&event, value)) {
                    ended = true;
                    cleared = value;
                }
            });
        if (usedFixture && !world->startRun(FIXTURE_STAGE)) {
            state.SkipWithError("the fixture run did not start");
            break;
        }
        state.ResumeTiming();

        size_t next = 0;
        unsigned frame = 0;
        for (; frame < FRAME_LIMIT && !ended; ++frame) {
            while (next < script.size() && script[next].frame == frame) deliver(*world, script[next++]);
            world->step();
        }

        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
        if (!cleared) {
            state.SkipWithError(ended ? "the run was lost, not cleared" : "the run did not end");
            break;
        }
        clearedFrames = frame;
    }
    state.counters["frames"] = clearedFrames;
}

BENCHMARK(BM_ClearingRunStage3)->Unit(benchmark::kMillisecond)->Iterations(10);

class FigureReporter : public benchmark::ConsoleReporter {
public:
    FigureReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                millis = run.GetAdjustedCPUTime();  // CPU time: steadier than wall time on a busy machine
        ConsoleReporter::ReportRuns(runs);
    }
    double millis = -1;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--script") == 0) {
        clearingScript = argv[2];
        argv[2] = argv[0];
        argv += 2;
        argc -= 2;
    }
    benchmark::Initialize(&argc, argv);
    FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.millis > 0) {
        const double realSeconds = clearedFrames / 60.0;
        std::printf(
            "stage 3 clearing run, simulation only (%s): %.2f ms for %.0f frames, %.0f times real time "
            "(target < 150 ms)\n",
            usedFixture ? "ten-section fixture stage: no clearing script yet"
                        : fs::path(clearingScript).filename().c_str(),
            reporter.millis, clearedFrames, realSeconds * 1000.0 / reporter.millis);
    }
    std::error_code ignored;
    fs::remove_all(fs::temp_directory_path() / ("vornack-clear-bench-" + std::to_string(getpid())), ignored);
    benchmark::Shutdown();
    return 0;
}
