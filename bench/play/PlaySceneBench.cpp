// The play scene: building one (display, play layer, a two-section stage), one frame of a run in
// progress (the stage's step, the player, the "score" event and the display refresh), and
// inserting a new best score, whose shift of the three ranks is one transaction with one flush.
#include <engine/Director.h>
#include <engine/Ref.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "GameWorld.h"
#include "HeadlessDirector.h"
#include "StageMapWriter.h"
#include "play/GameScene.h"

namespace {

using testsupport::StageMap;

constexpr int BENCH_STAGE = 7;  // a number the shipped assets do not use
constexpr int SECTIONS = 10;
constexpr float FRAME = 1.0f / 60.0f;

testsupport::GameWorldOptions benchOptions() {
    testsupport::GameWorldOptions options;
    options.tag = "play-bench";
    options.assetRoots = {testsupport::GameWorld::assetFolder()};
    options.tempFolderFirst = true;
    options.searchPaths = {"particle", "images", "data", "fonts", "sounds"};
    options.sheets = testsupport::GameWorld::gameSheets();
    options.silentAudio = true;
    return options;
}

// A director (320 × 480 points, content scale 2), the game's sheets and fonts, silent audio, a
// store of its own and a ten-section flat stage with the goal at its far end, written to the
// world's folder, the first asset root.
class BenchWorld {
public:
    BenchWorld() : world_(benchOptions()), headless_(std::make_unique<testsupport::HeadlessDirector>()) {
        world_.loadSheets();
        for (int section = 1; section <= SECTIONS; ++section) {
            StageMap map;
            // Ground in short pieces, as the shipped maps have it: the stage prunes a piece by
            // its unscaled width, so one long piece would go while it is still underfoot.
            for (int piece = 0; piece < 16; ++piece) map.ground(40.0f * static_cast<float>(piece), 0, 40, 96);
            if (section == 1) map.trigger("Player", 56, 152, 16, 16);
            if (section == SECTIONS) map.trigger("Goal", 600, 96, 16, 16);
            testsupport::writeStageMap(
                world_.folder(), "map" + std::to_string(BENCH_STAGE) + "_" + std::to_string(section) + ".tmx", map);
        }
    }
    // A fresh director, as after a restart of the scene side.
    void renewDirector() {
        headless_.reset();
        headless_ = std::make_unique<testsupport::HeadlessDirector>();
    }

private:
    testsupport::GameWorld world_;
    std::unique_ptr<testsupport::HeadlessDirector> headless_;
};

void BM_BuildPlayScene(benchmark::State& state) {
    BenchWorld world;
    for (auto _ : state) {
        GameScene* scene = GameScene::sceneWithGameMode(GAME_MODE_NORMAL, BENCH_STAGE);
        benchmark::DoNotOptimize(scene);
        engine::AutoreleasePool::drain();
    }
}
BENCHMARK(BM_BuildPlayScene)->Unit(benchmark::kMicrosecond);

// A run that has started: each iteration is one frame. A run that reaches its end is replaced
// by a fresh one outside the timing.
void BM_RunningPlaySceneFrame(benchmark::State& state) {
    BenchWorld world;
    engine::Director* director = engine::Director::getInstance();
    auto startRun = []() {
        engine::Director* running = engine::Director::getInstance();
        running->runWithScene(GameScene::sceneWithGameMode(GAME_MODE_NORMAL, BENCH_STAGE));
        for (int i = 0; i < 3; ++i) running->mainLoop(FRAME);
        GameScene::sharedGameScene()->gameStart();
        for (int i = 0; i < 10; ++i) running->mainLoop(FRAME);
    };
    startRun();
    int restarts = 0;
    for (auto _ : state) {
        director->mainLoop(FRAME);
        const GameScene* scene = GameScene::sharedGameScene();
        if (!scene || scene->getIsGameOver()) {
            state.PauseTiming();
            world.renewDirector();
            director = engine::Director::getInstance();
            startRun();
            ++restarts;
            state.ResumeTiming();
        }
    }
    state.counters["restarts"] = restarts;
}
BENCHMARK(BM_RunningPlaySceneFrame)->Unit(benchmark::kMicrosecond);

// Every score is a new best, so each insertion rewrites all three ranks and commits once.
void BM_InsertNewBestScore(benchmark::State& state) {
    BenchWorld world;
    int64_t score = 0;
    for (auto _ : state) benchmark::DoNotOptimize(GameScene::insertBestScore(GAME_MODE_NORMAL, BENCH_STAGE, ++score));
}
BENCHMARK(BM_InsertNewBestScore)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
