// The stage layer: creating a stage from ten sections of 64 × 30 tiles with 40 objects each, and
// one frame of its per-frame step (scroll, sections, pruning, the collision pass, progress) with
// three sections on the layer and 60 enemies among them.
#include <engine/Director.h>
#include <engine/Ref.h>
#include <engine/Scene.h>
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "GameWorld.h"
#include "HeadlessDirector.h"
#include "StageMapWriter.h"
#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "stage/GameMapLayer.h"

namespace {

namespace fs = std::filesystem;
using testsupport::StageMap;

testsupport::GameWorldOptions benchOptions() {
    testsupport::GameWorldOptions options;
    options.tag = "stage-bench";
    options.assetRoots = {std::string(VORNACK_FIXTURE_DIR) + "/stage"};
    options.tempFolderFirst = true;
    options.searchPaths = {"sheet", "sounds"};
    options.sheets = {"stage_sheet.plist"};
    options.silentAudio = true;
    return options;
}

// A director (320 × 480 points, content scale 2), the fixture sheet, silent audio and a store of
// its own; the stage files are written to the world's folder, the first asset root.
class BenchWorld {
public:
    BenchWorld() : world_(benchOptions()), headless_(std::make_unique<testsupport::HeadlessDirector>()) {
        fs::copy_file(std::string(VORNACK_FIXTURE_DIR) + "/stage/run/stage_tiles.png",
                      world_.folder() + "/stage_tiles.png");
        world_.loadSheets();
    }
    void write(int stage, int section, const StageMap& map) {
        testsupport::writeStageMap(world_.folder(),
                                   "map" + std::to_string(stage) + "_" + std::to_string(section) + ".tmx", map);
    }

private:
    testsupport::GameWorld world_;
    std::unique_ptr<testsupport::HeadlessDirector> headless_;
};

// A section with a ground tile layer and 40 objects: 10 enemies (scripted and not, of several
// frame families), 10 triggers (items and lines), 10 ground blocks, 5 deadly rectangles and 5
// background pictures. Enemies, lines and deadly rectangles stay above the running player.
StageMap benchSection(int widthTiles, int enemies, bool withPlayer) {
    StageMap map;
    map.widthTiles = widthTiles;
    map.tilesetImage = "stage_tiles.png";
    map.groundRows = 6;
    const float width = map.widthPoints();
    for (int i = 0; i < 10; ++i) map.ground(width * i / 10, 0, width / 10, 96);
    const char* frames[] = {"main_enemy_walk_1.png", "main_fire_1.png", "main_toge_ball_1.png", "main_rock_1.png"};
    for (int i = 0; i < enemies; ++i) {
        const float x = width * (i + 0.5f) / enemies;
        if (i % 5 == 4) {
            map.enemy("main_fireline_4_1.png", "32", x, 250, 16, 64);
        } else if (i % 2 == 0) {
            map.enemy(frames[i % 4], "0", x, 300, 16, 16, {{"stringActionInfo", "1s0s40,0"}, {"ActionType", "1"}});
        } else {
            map.enemy(frames[i % 4], "0", x, 320, 16, 16, {{"stringActionInfo", "2s0s0,40,10"}, {"ActionType", "4"}});
        }
    }
    if (withPlayer) {
        map.trigger("Player", 56, 152, 16, 16);
        map.trigger("Goal", 100000, 96);  // far beyond the sections: the run never ends by itself
    }
    const char* triggers[] = {"JetTrigger", "KickTrigger", "DoubleJumpTrigger", "KickTrigger_Line_On", "Unknown"};
    for (int i = 0; i < 10; ++i) map.trigger(triggers[i % 5], width * (i + 0.3f) / 10, 300, 16, 16);
    for (int i = 0; i < 5; ++i) map.deadly(width * (i + 0.2f) / 5, 360, 16, 16);
    for (int i = 0; i < 5; ++i)
        map.group("background").push_back({"bg_hill.png", std::to_string(i % 3), width * i / 5, 200, 64, 64, {}});
    return map;
}

void BM_CreateStageOfTenSections(benchmark::State& state) {
    BenchWorld world;
    for (int section = 1; section <= 10; ++section) world.write(1, section, benchSection(64, 10, section == 1));
    for (auto _ : state) {
        GameMapLayer* stage = GameMapLayer::create(1);
        benchmark::DoNotOptimize(stage);
        if (!stage || stage->getTiledMapCount() != 10) state.SkipWithError("the stage did not load");
        engine::AutoreleasePool::drain();
    }
}
BENCHMARK(BM_CreateStageOfTenSections)->Unit(benchmark::kMillisecond);

void BM_StageStepWithThreeSections(benchmark::State& state) {
    BenchWorld world;
    // Sections of 24 tiles (384 points): the next one is attached right after a retirement, so
    // for a second three sections are on the layer. 20 enemies in each.
    for (int section = 1; section <= 10; ++section) world.write(1, section, benchSection(24, 20, section == 1));
    // The sections are laid out for the bench world's window, as the stage tests do.
    GameMapLayer* stage = GameMapLayer::create(1, engine::Director::getInstance()->getVisibleSize());
    if (!stage) {
        state.SkipWithError("the stage did not load");
        return;
    }
    stage->setAnchorPoint(engine::Vec2(0, 0));
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(stage, 1, 1);
    engine::Director* director = engine::Director::getInstance();
    director->runWithScene(scene);
    GameEvents::dispatch(GameEvents::GAME_START);
    int frames = 0;
    while (!(stage->getStageOld() > 0 && stage->getStageCurrent() > 0) && frames < 2000) {
        director->mainLoop(1.0f / 60.0f);
        ++frames;
    }
    int sections = 0;
    for (engine::Node* child : stage->getChildren()) sections += dynamic_cast<engine::TMXTiledMap*>(child) ? 1 : 0;
    if (sections != 3) {
        state.SkipWithError("three sections are not attached");
        return;
    }
    // Each frame scrolls on; putting the layer and the player back keeps every frame the same.
    GamePlayer* player = stage->getPlayer();
    const float layerX = stage->getPositionX();
    const engine::Vec2 playerAt = player->getPosition();
    for (auto _ : state) {
        stage->update(1.0f / 60.0f);
        stage->setPositionX(layerX);
        player->setPosition(playerAt);
    }
    if (player->getStatus() != GamePlayer::Run) state.SkipWithError("the player did not keep running");
    state.counters["sections"] = sections;
}
BENCHMARK(BM_StageStepWithThreeSections)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
