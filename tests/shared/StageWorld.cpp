/*
 * Runs a single stage without the play scene around it. The test writes or selects section maps,
 * createStage() puts the stage in a running scene, and the test then plays the part of the missing
 * scene by dispatching the start and touch events itself. Listeners added in the constructor copy
 * the events the run sends into the public vectors, so a test steps frames and then reads those.
 */
#include "StageWorld.h"

#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Scene.h>

#include <algorithm>

#include "TestSupport.h"
#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "stage/GameMapLayer.h"

namespace stagetest {

namespace {

testsupport::GameWorldOptions stageOptions(const std::string& stageFolder) {
    testsupport::GameWorldOptions options;
    options.tag = "stage";
    options.assetRoots = {testsupport::fixturePath("stage")};
    options.tempFolderFirst = true;
    options.searchPaths = {"sheet", "sounds"};
    // The stage folder goes in front of the shared folders, so its files win over equal names
    // there. An empty name is left out rather than added as a search path.
    if (!stageFolder.empty()) options.searchPaths.insert(options.searchPaths.begin(), stageFolder);
    options.sheets = {"stage_sheet.plist"};
    options.silentAudio = true;
    return options;
}

}  // namespace

StageWorld::StageWorld(const std::string& stageFolder, float visibleHeight)
    : world_(stageOptions(stageFolder)),
      headless_(std::make_unique<testsupport::HeadlessDirector>(engine::Size(640, visibleHeight * 2),
                                                                engine::Size(320, visibleHeight))) {
    world_.loadSheets();
    // The dispatcher belongs to the director that headless_ has just made, so the recorders can
    // only be added now. A payload that cannot be read as the expected type is not recorded.
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    recorders_.push_back(dispatcher->addCustomEventListener(GameEvents::SCORE, [this](engine::EventCustom* event) {
        int value = 0;
        if (GameEvents::readInt(event, value)) scores.push_back(value);
    }));
    recorders_.push_back(dispatcher->addCustomEventListener(GameEvents::GAME_END, [this](engine::EventCustom* event) {
        bool value = false;
        if (GameEvents::readBool(event, value)) gameEnds.push_back(value);
    }));
    recorders_.push_back(dispatcher->addCustomEventListener(GameEvents::HELP_KICK, [this](engine::EventCustom* event) {
        int value = 0;
        if (GameEvents::readInt(event, value)) help2.push_back(value);
    }));
    recorders_.push_back(dispatcher->addCustomEventListener(GameEvents::HELP_JET, [this](engine::EventCustom* event) {
        int value = 0;
        if (GameEvents::readInt(event, value)) help3.push_back(value);
    }));
    recorders_.push_back(
        dispatcher->addCustomEventListener(GameEvents::JUMP_JUDGE, [this](engine::EventCustom*) { ++jumpJudges; }));
}

// Our reference to the scene is dropped while the engine still runs. The stage is a child of that
// scene and not retained here, so its pointer is only cleared. The director goes next, before
// world_ ends the rest.
StageWorld::~StageWorld() {
    if (scene_) scene_->release();
    scene_ = nullptr;
    stage_ = nullptr;
    headless_.reset();
}

void StageWorld::writeSection(int stage, int section, const testsupport::StageMap& map) {
    testsupport::writeStageMap(world_.folder(), "map" + std::to_string(stage) + "_" + std::to_string(section) + ".tmx",
                               map);
}

GameMapLayer* StageWorld::createStage(int stage) {
    // The stage runs against the test's visible area, so the figures below hold on it.
    stage_ = GameMapLayer::create(stage, engine::Director::getInstance()->getVisibleSize());
    if (!stage_) return nullptr;
    stage_->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    stage_->setPosition(0.0f, 0.0f);
    scene_ = engine::Scene::create();
    // Scene::create() returns an autoreleased object; the extra reference keeps scene_ valid until
    // the destructor, whatever the director does with the scene.
    scene_->retain();
    scene_->addChild(stage_, 1, 1);
    headless_->run(scene_);
    return stage_;
}

engine::Scene* StageWorld::runEmptyScene() {
    // An existing scene is handed back as it is, so repeated calls share one scene, and after
    // createStage() this returns the scene that holds the stage.
    if (!scene_) {
        scene_ = engine::Scene::create();
        scene_->retain();
        headless_->run(scene_);
    }
    return scene_;
}

GamePlayer* StageWorld::player() const { return stage_ ? stage_->getPlayer() : nullptr; }

engine::TMXTiledMap* StageWorld::section(int listPosition) const {
    return stage_ ? stage_->getTiledMapAt(listPosition) : nullptr;
}

void StageWorld::startRun() { GameEvents::dispatch(GameEvents::GAME_START); }

// Both touch events carry the same point, the middle of a 320 x 480 view, so a began and ended
// pair describes a press without movement.
void StageWorld::touchBegan() { GameEvents::dispatchPoint(GameEvents::TOUCH_BEGAN, engine::Vec2(160, 240)); }

void StageWorld::touchEnded() { GameEvents::dispatchPoint(GameEvents::TOUCH_ENDED, engine::Vec2(160, 240)); }

void StageWorld::step(int frames, float dt) { headless_->step(frames, dt); }

testsupport::StageMap flatSection(int widthTiles) {
    testsupport::StageMap map;
    map.widthTiles = widthTiles;
    // The last block is cut to what is left: 40 tiles make 640 points and four full blocks, while
    // 25 tiles make 400 points and blocks of 160, 160 and 80.
    for (float x = 0; x < map.widthPoints(); x += 160) map.ground(x, 0, std::min(160.0f, map.widthPoints() - x), 96);
    // p = (56 + 8, 152 + 8); at scale 1.25 on a 320 x 480 view the stage converts it to
    // 1.25 · (64, 160 − 80) + (1 − 1.25) · (160, 240) = (40, 40): feet at 10, the ground's top
    // at 96 − 80 = 16.
    map.trigger("Player", 56, 152, 16, 16);
    return map;
}

}  // namespace stagetest
