/*
 * Builds a self-contained world in which stage tests run with a headless director and the audio
 * device disabled. Construction points file lookup at a temporary folder and the fixtures, then
 * hooks listeners that append sounds, scores and game ends to lists. A test can write map
 * sections, create a stage from them, dispatch start and touch events, step frames and read the
 * lists. Destruction tears down process-wide singletons, so one world has to end before the next
 * is built.
 */
#include "StageWorld.h"

#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/FileUtils.h>
#include <engine/Scene.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>
#include <engine/UserDefault.h>

#include <algorithm>
#include <filesystem>

#include "TestSupport.h"
#include "actors/GamePlayer.h"
#include "events/GameEvents.h"
#include "services/SoundManager.h"
#include "stage/GameMapLayer.h"

namespace stagetest {

// The frame is twice the visible area each way: a visibleHeight of 480 gives a 640 x 960 frame
// over 320 x 480. The listeners capture this, so the object must stay at one address while they
// are registered.
StageWorld::StageWorld(const std::string& stageFolder, float visibleHeight)
    : headless_(std::make_unique<testsupport::HeadlessDirector>(engine::Size(640, visibleHeight * 2),
                                                                engine::Size(320, visibleHeight))),
      temp_(testsupport::makeTempDir("stage")) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoots({temp_, testsupport::fixturePath("stage")});
    std::vector<std::string> search = {"sheet", "sounds"};
    // The stage's own folder goes first: "run" gives run, sheet, sounds, while an empty name
    // leaves just the last two.
    if (!stageFolder.empty()) search.insert(search.begin(), stageFolder);
    files->setSearchPaths(search);
    engine::UserDefault::getInstance()->open(temp_ + "/store.sqlite");
    engine::AudioEngine::setDeviceDisabled(true);
    // Needs the search paths set above, because the sheet is named without a folder.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("stage_sheet.plist");
    SoundManager::getInstance()->setEffectObserver([this](const std::string& file, int) { sounds.push_back(file); });

    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    recorders_.push_back(dispatcher->addCustomEventListener(GameEvents::SCORE, [this](engine::EventCustom* event) {
        int value = 0;
        // An event whose payload can't be read as an int is dropped, so it adds no entry to the
        // list.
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

StageWorld::~StageWorld() {
    // Balances the retain taken when the scene was made. The stage has no retain of its own here,
    // so its pointer is just cleared.
    if (scene_) scene_->release();
    scene_ = nullptr;
    stage_ = nullptr;
    headless_.reset();
    SoundManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::AudioEngine::setDeviceDisabled(false);
    // The store lies inside the temporary folder, so it is let go before that folder is removed.
    engine::UserDefault::destroyInstance();
    std::error_code ignored;
    // The error_code overload reports a failed removal through its argument instead of throwing
    // out of the destructor.
    std::filesystem::remove_all(temp_, ignored);
}

// Stage 1, section 2 becomes map1_2.tmx in the temporary folder. Write a section before the stage
// that loads it is created.
void StageWorld::writeSection(int stage, int section, const testsupport::StageMap& map) {
    testsupport::writeStageMap(temp_, "map" + std::to_string(stage) + "_" + std::to_string(section) + ".tmx", map);
}

// Expects scene_ to be null still. If the stage can't be created it returns null before a scene
// exists, so runEmptyScene can still make one.
GameMapLayer* StageWorld::createStage(int stage) {
    // The stage runs against the test's visible area, so the figures below hold on it.
    stage_ = GameMapLayer::create(stage, engine::Director::getInstance()->getVisibleSize());
    if (!stage_) return nullptr;
    stage_->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
    stage_->setPosition(0.0f, 0.0f);
    scene_ = engine::Scene::create();
    scene_->retain();
    scene_->addChild(stage_, 1, 1);
    headless_->run(scene_);
    return stage_;
}

// Reuses a scene that is already there, so after createStage this returns the stage's scene, not
// an empty one.
engine::Scene* StageWorld::runEmptyScene() {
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

void StageWorld::touchBegan() { GameEvents::dispatchPoint(GameEvents::TOUCH_BEGAN, engine::Vec2(160, 240)); }

void StageWorld::touchEnded() { GameEvents::dispatchPoint(GameEvents::TOUCH_ENDED, engine::Vec2(160, 240)); }

void StageWorld::step(int frames, float dt) { headless_->step(frames, dt); }

int StageWorld::soundCount(const std::string& file) const {
    int count = 0;
    for (const std::string& played : sounds) count += played == file ? 1 : 0;
    return count;
}

testsupport::StageMap flatSection(int widthTiles) {
    testsupport::StageMap map;
    map.widthTiles = widthTiles;
    // Lays the ground in pieces of up to 160 points and cuts the last to fit: 400 points give
    // widths 160, 160 and 80.
    for (float x = 0; x < map.widthPoints(); x += 160) map.ground(x, 0, std::min(160.0f, map.widthPoints() - x), 96);
    // p = (56 + 8, 152 + 8); at scale 1.25 on a 320 x 480 view the stage converts it to
    // 1.25 · (64, 160 − 80) + (1 − 1.25) · (160, 240) = (40, 40): feet at 10, the ground's top
    // at 96 − 80 = 16.
    map.trigger("Player", 56, 152, 16, 16);
    return map;
}

}  // namespace stagetest
