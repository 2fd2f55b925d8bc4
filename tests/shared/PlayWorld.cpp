/*
 * Writes four small two-section stages into a temporary folder and runs them, or any other scene,
 * on a director without a window. The constructor sets up the world, then the director, then the
 * sheets and maps, so a stage can be started as soon as it returns. Frames then advance only
 * through the step calls, at a fixed dt.
 */
#include "PlayWorld.h"

#include <engine/Director.h>
#include <engine/Node.h>
#include <engine/Scene.h>

#include <cmath>

#include "play/GameScene.h"

namespace playtest {

namespace {

// Two 640-point sections with ground 96 points high; the player starts near the left edge of
// the first one and the goal stands in the second.
testsupport::StageMap groundSection() {
    testsupport::StageMap map;
    map.ground(0, 0, 640, 96);
    return map;
}

// Takes the first section by value, since each stage adds its own boxes to it before the player's
// start is added here. The p below is the middle of that 16-point box: 70.875 + 8 and 191 + 8.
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

testsupport::GameWorldOptions playOptions() {
    testsupport::GameWorldOptions options;
    options.tag = "play";
    options.assetRoots = {testsupport::GameWorld::assetFolder()};
    // A map written here is found before an asset of the same name.
    options.tempFolderFirst = true;
    options.searchPaths = testsupport::GameWorld::gameSearchPaths();
    options.sheets = testsupport::GameWorld::gameSheets();
    options.keepSheets = true;
    return options;
}

}  // namespace

PlayWorld::PlayWorld(engine::Size frameSize)
    : world_(playOptions()),
      headless_(std::make_unique<testsupport::HeadlessDirector>(frameSize, engine::Size(320, 480))) {
    // Needs the director made above, which sets the content scale the sheets are loaded at.
    world_.loadSheets();
    const std::string& folder = world_.folder();
    testsupport::StageMap deadly = groundSection();
    deadly.deadly(300, 96, 16, 16);
    writeStage(folder, DEADLY_STAGE, deadly);
    testsupport::StageMap kick = groundSection();
    // Stands on the ground and reaches y = 296, so a player who is in the air there still crosses
    // it.
    kick.trigger("KickTrigger_Line_On", 120, 96, 8, 200);
    writeStage(folder, KICK_STAGE, kick);
    testsupport::StageMap jet = groundSection();
    jet.trigger("JetTrigger_Line_On", 120, 96, 8, 200);
    writeStage(folder, JET_STAGE, jet);
    testsupport::StageMap jetSeam = groundSection();
    jetSeam.trigger("JetTrigger_Line_On", 480, 96, 8, 200);
    writeStage(folder, JET_SEAM_STAGE, jetSeam);
}

// Ends the director while world_ is still whole, as members go only after this body.
PlayWorld::~PlayWorld() { headless_.reset(); }

// Returns null, with nothing run, when no scene is made; otherwise the scene has already had one
// frame.
GameScene* PlayWorld::runGameScene(int stage, GameMode mode) {
    GameScene* scene = GameScene::sceneWithGameMode(mode, stage);
    if (!scene) return nullptr;
    headless_->run(scene);
    step();
    return scene;
}

// Steps no frame, unlike runGameScene().
void PlayWorld::runScene(engine::Scene* scene) { headless_->run(scene); }

void PlayWorld::step(int frames) { headless_->step(frames); }

void PlayWorld::stepSeconds(float seconds) {
    // Rounds up, so 0.02 s (1.2 frames) takes 2; the small subtraction keeps a quotient a hair
    // over 60 from costing a 61st frame.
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

engine::Vec2 worldCentre(const engine::Node* node) {
    const engine::Size size = node->getContentSize();
    return node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
}

}  // namespace playtest
