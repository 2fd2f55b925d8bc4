/*
 * Sets up a playable world for the tests: a headless director, a temporary folder holding three
 * small fixture stages and the store, and a recording host in place of the real one. The
 * constructor needs its order, since files are found only once the roots and search paths are set,
 * and the sheets are files. A test then starts a scene, steps frames and taps, and reads back the
 * host calls and sounds gathered meanwhile. The destructor takes the shared instances down again
 * and puts the earlier host back, so the next test starts afresh.
 */
#include "PlayWorld.h"

#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/Node.h>
#include <engine/Scene.h>
#include <engine/SpriteFrameCache.h>
#include <engine/UserDefault.h>

#include <cmath>
#include <filesystem>

#include "TestSupport.h"
#include "app/GameScreens.h"
#include "play/GameScene.h"
#include "play/RandomSource.h"
#include "services/SoundManager.h"
#include "ui/GameViewHelper.h"

namespace playtest {

namespace {

// The search folders and launch sheets of the application.
const std::vector<std::string> SEARCH_PATHS = {"particle", "images", "data", "fonts", "sounds", "images/stage"};
const std::vector<std::string> LAUNCH_SHEETS = {"main_gameimage_1.plist", "main_gameimage_2.plist",
                                                "help_gameimage.plist"};

// Two 640-point sections with ground 96 points high; the player starts near the left edge of
// the first one and the goal stands in the second.
testsupport::StageMap groundSection() {
    testsupport::StageMap map;
    map.ground(0, 0, 640, 96);
    return map;
}

// The 16 x 16 Player trigger is given by its corner, so its centre is (70.875 + 8, 191 + 8) =
// (78.875, 199), the p below.
void writeStage(const std::string& folder, int stage, testsupport::StageMap first) {
    // The stage runs against the reference window of 320 x 568 (scale 568 / 384 = s) on every
    // screen: p = (78.875, 199) becomes s · (p.x, p.y − 80) + (1 − s) · (160, 284) ≈ (40, 40).
    first.trigger("Player", 70.875f, 191, 16, 16);
    testsupport::StageMap second = groundSection();
    second.trigger("Goal", 400, 96, 16, 16);
    const std::string prefix = "map" + std::to_string(stage) + "_";
    testsupport::writeStageMap(folder, prefix + "1.tmx", first);
    testsupport::writeStageMap(folder, prefix + "2.tmx", second);
}

}  // namespace

PlayWorld::PlayWorld(engine::Size frameSize)
    : headless_(std::make_unique<testsupport::HeadlessDirector>(frameSize, engine::Size(320, 480))),
      temp_(testsupport::makeTempDir("play")) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoots({temp_, VORNACK_ASSET_DIR});
    files->setSearchPaths(SEARCH_PATHS);
    GameViewHelper::clearCachedMetrics();
    engine::UserDefault::getInstance()->open(temp_ + "/store.sqlite");
    // Sheets stay in the frame cache from one test to the next, as they do for the program.
    for (const std::string& sheet : LAUNCH_SHEETS) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);

    testsupport::StageMap deadly = groundSection();
    deadly.deadly(300, 96, 16, 16);
    writeStage(temp_, DEADLY_STAGE, deadly);
    testsupport::StageMap kick = groundSection();
    kick.trigger("KickTrigger_Line_On", 120, 96, 8, 200);
    writeStage(temp_, KICK_STAGE, kick);
    testsupport::StageMap jet = groundSection();
    jet.trigger("JetTrigger_Line_On", 120, 96, 8, 200);
    writeStage(temp_, JET_STAGE, jet);

    registerGameScreens();
    previousHost_ = setHost(&host);
    // A sound manager left from before is dropped, so the observer sits on a new one. It captures
    // this, so that manager must not outlive the world.
    SoundManager::destroyInstance();
    SoundManager::getInstance()->setEffectObserver([this](const std::string& file, int) { sounds.push_back(file); });
}

PlayWorld::~PlayWorld() {
    // The director and its scene go first, while the sound, audio and store instances they may use
    // still exist.
    headless_.reset();
    SoundManager::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::UserDefault::destroyInstance();
    RandomSource::useSystem();
    GameViewHelper::clearCachedMetrics();
    setHost(previousHost_);
    // The store was closed above, before its folder is deleted. With the error code a failed
    // removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(temp_, ignored);
}

GameScene* PlayWorld::runGameScene(int stage, GameMode mode) {
    GameScene* scene = GameScene::sceneWithGameMode(mode, stage);
    if (!scene) return nullptr;
    headless_->run(scene);
    step();
    return scene;
}

void PlayWorld::runScene(engine::Scene* scene) { headless_->run(scene); }

void PlayWorld::step(int frames) { headless_->step(frames); }

// Rounds up to whole frames. The small subtraction absorbs float error: with 1/60 s frames, 0.5 s
// may divide to 30.000002 and still gives 30 frames, not 31.
void PlayWorld::stepSeconds(float seconds) {
    step(static_cast<int>(std::ceil(seconds / testsupport::HeadlessDirector::FRAME_DT - 1e-3f)));
}

void PlayWorld::tapNode(const engine::Node* node) { tap(worldCentre(node)); }

std::vector<HostCall> PlayWorld::hostCalls(const std::string& name) const {
    std::vector<HostCall> found;
    for (const HostCall& call : host.calls) {
        if (name == call.nativeName) found.push_back(call);
    }
    return found;
}

int PlayWorld::soundCount(const std::string& file) const {
    int count = 0;
    for (const std::string& played : sounds) count += played == file ? 1 : 0;
    return count;
}

// A new instance reads from the file, so values set but not flushed are gone. Pointers to the
// earlier instance are no longer valid.
void PlayWorld::reopenStore() {
    engine::UserDefault::destroyInstance();
    engine::UserDefault::getInstance()->open(temp_ + "/store.sqlite");
}

// The centre is taken in the node's own space and then converted, so the scale and position of the
// node and its parents count.
engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
}

}  // namespace playtest
