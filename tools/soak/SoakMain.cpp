// vornack-soak: plays the real game headless for many runs with seeded random input (taps and
// holds, the pause menu, the back key, background and foreground, every screen's buttons) and
// checks that the process's resident memory after the last run stays within a margin of what it
// was after the first. Built with -DVORNACK_SANITIZE=ON it also shows sanitizer reports and
// leaks at exit (scripts/soak.sh does that).
//
//   vornack-soak [--runs N] [--seed N] [--offscreen] [--max-growth PERCENT]
//
// Exit status: 0 when every run finished and memory stayed within the margin, 1 otherwise.
#include "GameWorld.h"
#include "app/GameApplication.h"
#include "host/HostInterface.h"
#include "play/GameScene.h"
#include "play/RandomSource.h"

#include <engine/Director.h>
#include <engine/Menu.h>
#include <engine/MenuItem.h>
#include <engine/Platform.h>
#include <engine/Scene.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

struct SoakOptions {
    unsigned long runs = 1000;
    uint32_t seed = 1;
    bool offscreen = false;   // draw with the software renderer instead of the dropping backend
    double maxGrowth = 10.0;  // percent of the resident size after the first run
};

// A run that has not ended after this many frames means the game is stuck somewhere.
constexpr unsigned long FRAMES_PER_RUN_LIMIT = 60UL * 60UL * 10UL;

bool parseOptions(int argc, char** argv, SoakOptions& out) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue) {
            out.runs = std::strtoul(argv[++i], nullptr, 10);
            if (out.runs == 0 || out.runs > 10000000UL) return false;
        } else if (arg == "--seed" && hasValue) {
            out.seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        } else if (arg == "--max-growth" && hasValue) {
            out.maxGrowth = std::strtod(argv[++i], nullptr);
            if (!(out.maxGrowth >= 0.0)) return false;
        } else if (arg == "--offscreen") {
            out.offscreen = true;
        } else {
            return false;
        }
    }
    return true;
}

// Resident bytes of this process, or 0 when /proc cannot be read.
unsigned long long residentBytes() {
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file) return 0;
    unsigned long long sizePages = 0, residentPages = 0;
    const int read = std::fscanf(file, "%llu %llu", &sizePages, &residentPages);
    std::fclose(file);
    if (read != 2) return 0;
    return residentPages * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

// Counts the host calls and drops them; keeping them would grow memory for the whole soak.
class CountingHost : public HostInterface {
public:
    void call(const HostCall&) override { ++calls; }
    unsigned long long calls = 0;
};

bool isShown(const engine::Node* node) {
    for (; node; node = node->getParent())
        if (!node->isVisible()) return false;
    return true;
}

// Every visible, enabled menu item under `node` whose menu takes touches.
void collectItems(engine::Node* node, std::vector<engine::MenuItem*>& items) {
    if (!node->isVisible()) return;
    if (auto* item = dynamic_cast<engine::MenuItem*>(node)) {
        auto* menu = dynamic_cast<engine::Menu*>(item->getParent());
        if (item->isEnabled() && menu && menu->isEnabled() && isShown(item)) items.push_back(item);
    }
    for (engine::Node* child : node->getChildren()) collectItems(child, items);
}

engine::Vec2 centreOf(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
}

engine::Scene* screenScene() {
    engine::Scene* running = engine::Director::getInstance()->getRunningScene();
    if (auto* fade = dynamic_cast<engine::TransitionFade*>(running)) return fade->getInScene();
    return running;
}

// Random input for one frame at a time. A touch is held for a few frames (long holds fly in jet
// mode); menu buttons are pressed now and then; the app leaves for the background and comes back.
class InputPlayer {
public:
    InputPlayer(engine::HeadlessPlatform& platform, uint32_t seed) : platform_(platform), random_(seed) {}

    void beforeFrame() {
        if (platform_.isInBackground()) {
            // No frames run in the background; come back after a few idle turns.
            if (--backgroundTurns_ <= 0) platform_.enterForeground();
            return;
        }
        if (chance(1.0 / 2500)) {
            platform_.enterBackground();
            backgroundTurns_ = between(1, 5);
            touching_ = false;
            return;
        }
        if (chance(1.0 / 5000)) platform_.pressBack();

        if (touching_) {
            if (--holdFrames_ <= 0) {
                platform_.touchUp(0, touchPoint_);
                touching_ = false;
            } else if (chance(0.2)) {
                touchPoint_ = touchPoint_ + engine::Vec2(between(-4, 4), between(-4, 4));
                platform_.touchMove(0, touchPoint_);
            }
            return;
        }

        const bool inRun = GameScene::sharedGameScene() != nullptr && screenScene() == GameScene::sharedGameScene();
        const bool inRunPlay = inRun && !GameScene::sharedGameScene()->getChildByTag(GameScene::TAG_PAUSE_LAYER);
        // Mostly jumps in a run; elsewhere a button now and then and the odd stray tap.
        const double buttonChance = inRunPlay ? 1.0 / 900 : 1.0 / 25;
        const double tapChance = inRunPlay ? 1.0 / 18 : 1.0 / 300;
        if (chance(buttonChance)) {
            pressRandomButton();
        } else if (chance(tapChance)) {
            const engine::Director* director = engine::Director::getInstance();
            const engine::Vec2 origin = director->getVisibleOrigin();
            const engine::Size size = director->getVisibleSize();
            touchPoint_ = engine::Vec2(origin.x + uniform(0.0, size.width), origin.y + uniform(0.0, size.height));
            startTouch(chance(0.1) ? between(20, 90) : between(1, 8));
        }
    }

    // Lifts a held touch and returns from the background, so the game ends in a plain state.
    void settle() {
        if (platform_.isInBackground()) platform_.enterForeground();
        if (touching_) platform_.touchUp(0, touchPoint_);
        touching_ = false;
    }

private:
    void pressRandomButton() {
        engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
        if (!scene) return;
        std::vector<engine::MenuItem*> items;
        collectItems(scene, items);
        if (items.empty()) return;
        touchPoint_ = centreOf(items[static_cast<size_t>(between(0, static_cast<int>(items.size()) - 1))]);
        startTouch(1);
    }

    void startTouch(int frames) {
        platform_.touchDown(0, touchPoint_);
        touching_ = true;
        holdFrames_ = frames;
    }

    bool chance(double p) { return std::bernoulli_distribution(p)(random_); }
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    float uniform(double low, double high) {
        return static_cast<float>(std::uniform_real_distribution<double>(low, high)(random_));
    }

    engine::HeadlessPlatform& platform_;
    std::mt19937 random_;
    bool touching_ = false;
    int holdFrames_ = 0;
    engine::Vec2 touchPoint_;
    int backgroundTurns_ = 0;
};

int runSoak(const SoakOptions& options) {
    // The store and everything else the game writes go to the world's fresh folder, removed at
    // the end.
    CountingHost host;
    testsupport::GameWorldOptions worldOptions;
    worldOptions.tag = "soak";
    worldOptions.assetRoots = {testsupport::GameWorld::assetFolder()};
    worldOptions.host = &host;
    testsupport::GameWorld world(worldOptions);
    RandomSource::setSeed(options.seed);
    initGameLibrary();

    engine::HeadlessOptions headless;
    headless.drawing = options.offscreen ? engine::HeadlessDrawing::Offscreen : engine::HeadlessDrawing::Null;
    auto platform = std::make_unique<engine::HeadlessPlatform>(*getGameApplication(), headless);
    bool ok = platform->launch();
    if (!ok) std::fprintf(stderr, "vornack-soak: the game did not launch\n");

    InputPlayer input(*platform, options.seed);
    std::array<unsigned long, 4> runsPerStage{};
    unsigned long runsEnded = 0;
    unsigned long long residentAfterFirst = 0, residentAfterLast = 0;
    const GameScene* current = nullptr;  // compared only, never dereferenced once replaced
    unsigned long framesInRun = 0;
    unsigned long long frames = 0;

    while (ok && runsEnded < options.runs) {
        input.beforeFrame();
        platform->stepFrame();
        ++frames;
        GameScene* scene = GameScene::sharedGameScene();
        if (scene != current) {
            if (current) {
                ++runsEnded;
                // Both figures are taken at the same point of the flow: the moment a run ends.
                residentAfterLast = residentBytes();
                if (runsEnded == 1) residentAfterFirst = residentAfterLast;
                if (runsEnded % 25 == 0)
                    std::printf("soak: %lu runs, %llu frames, resident %.1f MiB\n", runsEnded, frames,
                                residentBytes() / 1048576.0);
            }
            if (scene) {
                const int stage = scene->getStageNumber();
                ++runsPerStage[stage >= 1 && stage <= 3 ? static_cast<size_t>(stage) : 0];
            }
            current = scene;
            framesInRun = 0;
        }
        // Frames away from the play scene count too: a screen that can no longer be left is stuck.
        if (++framesInRun > FRAMES_PER_RUN_LIMIT) {
            std::fprintf(stderr, "vornack-soak: stuck: no run ended in %lu frames (after %lu runs)\n",
                         FRAMES_PER_RUN_LIMIT, runsEnded);
            ok = false;
        }
    }
    input.settle();
    platform->stepFrames(2);

    platform.reset();
    world.endEngine();
    shutdownGameLibrary();

    const double growth =
        residentAfterFirst ? 100.0 * (static_cast<double>(residentAfterLast) - residentAfterFirst) / residentAfterFirst
                           : 0.0;
    std::printf("soak: runs %lu (stage 1: %lu, stage 2: %lu, stage 3: %lu), frames %llu, host calls %llu\n", runsEnded,
                runsPerStage[1], runsPerStage[2], runsPerStage[3], frames, host.calls);
    std::printf("soak: resident after the first run %.1f MiB, after the last %.1f MiB, growth %+.1f %%\n",
                residentAfterFirst / 1048576.0, residentAfterLast / 1048576.0, growth);
    if (ok && growth > options.maxGrowth) {
        std::fprintf(stderr, "vornack-soak: resident memory grew %.1f %% (limit %.1f %%)\n", growth, options.maxGrowth);
        ok = false;
    }
    if (ok && options.runs >= 30 && (runsPerStage[1] == 0 || runsPerStage[2] == 0 || runsPerStage[3] == 0)) {
        std::fprintf(stderr, "vornack-soak: not every stage was played\n");
        ok = false;
    }
    std::printf("soak: %s\n", ok ? "passed" : "FAILED");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // progress lines reach a log file as they come
    SoakOptions options;
    if (!parseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: vornack-soak [--runs N] [--seed N] [--offscreen] [--max-growth PERCENT]\n");
        return 2;
    }
    return runSoak(options);
}
