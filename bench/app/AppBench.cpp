// The screens around the runs in the program's headless set-up (the real application launched
// on the off-screen renderer at 640 x 1136, the game's assets, silent audio): building each
// screen, and one frame of each with everything it animates and draws. Also the script parser
// on a long play-testing script.
#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/Platform.h>
#include <engine/Scene.h>
#include <engine/UserDefault.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/GameApplication.h"
#include "desktop/ScriptParser.h"
#include "screens/ClearLayer.h"
#include "screens/SelectStageLayer.h"
#include "screens/TitleLayer.h"
#include "services/GameMode.h"
#include "services/SoundManager.h"

namespace {

namespace fs = std::filesystem;

// One screen to measure: the name becomes the ending of its benchmark names, and each call of
// build makes a fresh scene.
struct ScreenCase {
    const char* name;
    std::function<engine::Scene*()> build;
};

// The list is a function-local static, so it is built on first use, even when that happens while
// this program's other statics are being set up. The registered benchmarks keep pointers to its
// elements, so it must not grow or shrink afterwards.
const std::vector<ScreenCase>& screenCases() {
    static const std::vector<ScreenCase> cases = {
        {"title", [] { return TitleLayer::scene(); }},
        {"stage_select", [] { return SelectStageLayer::scene(); }},
        {"result_cleared", [] { return ClearLayer::sceneWithResult(GAME_MODE_NORMAL, 10000, 1, true); }},
        {"result_lost", [] { return ClearLayer::sceneWithResult(GAME_MODE_NORMAL, 4599, 1, false); }},
    };
    return cases;
}

// The application launched headless, drawing off-screen, with a store of its own.
class AppBenchWorld {
public:
    // The process number in the folder name keeps benches running side by side out of each other's
    // stores. The folder is emptied first, and the asset root, writable path and store are in
    // place before launch() runs the application.
    AppBenchWorld()
        : folder_((fs::temp_directory_path() / ("vornack-app-bench-" + std::to_string(getpid()))).string()) {
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        engine::FileUtils::getInstance()->setAssetRoots({VORNACK_ASSET_DIR});
        engine::FileUtils::getInstance()->setWritablePath(folder_);
        engine::UserDefault::getInstance()->open(folder_ + "/store.sqlite");
        platform_ = std::make_unique<engine::HeadlessPlatform>(application_);
        launched_ = platform_->launch();
    }
    // The platform goes first, while the application it was given by reference still exists. The
    // store is closed before its folder is deleted.
    ~AppBenchWorld() {
        platform_.reset();
        SoundManager::destroyInstance();
        engine::UserDefault::destroyInstance();
        fs::remove_all(folder_);
    }
    bool launched() const { return launched_; }
    engine::HeadlessPlatform& platform() { return *platform_; }

private:
    std::string folder_;
    GameApplication application_;
    // Declared after application_, because it is constructed with a reference to it.
    std::unique_ptr<engine::HeadlessPlatform> platform_;
    bool launched_ = false;
};

// Times single frames of a screen that is already running. The switch of scene and the first 30
// frames happen before the timed loop, so loading and opening steps that fall within them are not
// counted.
void BM_ScreenFrame(benchmark::State& state, const ScreenCase* screen) {
    AppBenchWorld world;
    if (!world.launched()) {
        state.SkipWithError("the application did not launch");
        return;
    }
    engine::Director::getInstance()->replaceScene(screen->build());
    world.platform().stepFrames(30);
    for (auto _ : state) world.platform().stepFrame();
    state.SetItemsProcessed(state.iterations());
}

// Times making a screen without ever showing it: the scene is not handed to the director. Draining
// the pool in each round releases what the build left there, so scenes don't pile up, and the cost
// of tearing them down is part of the figure.
void BM_ScreenBuild(benchmark::State& state, const ScreenCase* screen) {
    AppBenchWorld world;
    if (!world.launched()) {
        state.SkipWithError("the application did not launch");
        return;
    }
    for (auto _ : state) {
        engine::Scene* scene = screen->build();
        benchmark::DoNotOptimize(scene);
        engine::AutoreleasePool::drain();
    }
}

// The script cycles through three kinds of line, with a comment on each fifth one and frame
// numbers rising by two. It begins "0 tap 160.5 300.25  # a comment", "2 move 12 -4e1", "4 back".
// Building it is not timed.
void BM_ParseScript(benchmark::State& state) {
    std::string script;
    const int lines = static_cast<int>(state.range(0));
    for (int i = 0; i < lines; ++i) {
        script += std::to_string(i * 2) + (i % 3 == 0 ? " tap 160.5 300.25" : i % 3 == 1 ? " move 12 -4e1" : " back");
        script += i % 5 == 0 ? "  # a comment\n" : "\n";
    }
    std::vector<ScriptEvent> events;
    ScriptError error;
    for (auto _ : state) {
        if (!ScriptParser::parse(script, events, error)) state.SkipWithError(error.reason.c_str());
        benchmark::DoNotOptimize(events.data());
    }
    state.SetItemsProcessed(state.iterations() * lines);
}

// The initialiser runs before main, so the benchmarks exist by the time BENCHMARK_MAIN looks for
// them. The constant itself only gives the call somewhere to happen.
const bool registered = [] {
    for (const ScreenCase& screen : screenCases()) {
        benchmark::RegisterBenchmark((std::string("ScreenFrame/") + screen.name).c_str(), BM_ScreenFrame, &screen)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("ScreenBuild/") + screen.name).c_str(), BM_ScreenBuild, &screen)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("ParseScript", BM_ParseScript)->Arg(10000)->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
