// The headless world the play-scene tests run in: the director (320 points wide, content scale
// 2) over a frame of the given size, the game's real sprite sheets, fonts and sounds, fixture
// stages written for the test, a store in a temporary folder, audio on SDL's dummy driver, a
// recording host, and a record of the effects played.
//
// The fixture stages use stage numbers the shipped assets never have, so only their own
// sections load whatever maps the assets carry.
#pragma once

#include <engine/Types.h>

#include <memory>
#include <string>
#include <vector>

#include "GameWorld.h"
#include "HeadlessDirector.h"
#include "StageMapWriter.h"
#include "host/RecordingHost.h"
#include "services/GameMode.h"

class GameScene;

namespace engine {
class Node;
class Scene;
}  // namespace engine

namespace playtest {

// Ground over two sections, a deadly block on the ground 244 points ahead of the player and the
// goal in the second section.
constexpr int DEADLY_STAGE = 4;
// Ground over two sections and a kick line 60 points ahead of the player; no way to die early.
constexpr int KICK_STAGE = 5;
// Ground over two sections and a jet line 60 points ahead of the player.
constexpr int JET_STAGE = 6;
// Ground over two sections and a jet line 160 points before the second section starts.
constexpr int JET_SEAM_STAGE = 7;

class PlayWorld {
public:
    explicit PlayWorld(engine::Size frameSize = {640, 960});
    ~PlayWorld();
    PlayWorld(const PlayWorld&) = delete;
    PlayWorld& operator=(const PlayWorld&) = delete;

    // Creates a play scene, runs it as the first scene and steps one frame, so the tap-to-start
    // screen is up. Null when the scene could not be made.
    GameScene* runGameScene(int stage = DEADLY_STAGE, GameMode mode = GAME_MODE_NORMAL);
    // Runs any scene as the first scene (no frame is stepped).
    void runScene(engine::Scene* scene);

    void step(int frames = 1);
    // Steps whole frames of 1/60 s until at least `seconds` have passed.
    void stepSeconds(float seconds);
    testsupport::HeadlessDirector& headless() { return *headless_; }

    void tap(const engine::Vec2& location, int id = 0) { headless_->tap(location, id); }
    void touchDown(const engine::Vec2& location, int id = 0) { headless_->touchDown(location, id); }
    void touchMove(const engine::Vec2& location, int id = 0) { headless_->touchMove(location, id); }
    void touchUp(const engine::Vec2& location, int id = 0) { headless_->touchUp(location, id); }
    // Taps the middle of a node's box (world space).
    void tapNode(const engine::Node* node);

    // Host calls received with that native name, in order.
    std::vector<HostCall> hostCalls(const std::string& name) const;
    int soundCount(const std::string& file) const { return world_.soundCount(file); }

    // Closes and re-opens the store, as a restarted process would find it: writes that were
    // not flushed are gone.
    void reopenStore() { world_.reopenStore(); }
    const std::string& tempFolder() const { return world_.folder(); }

private:
    testsupport::GameWorld world_;
    std::unique_ptr<testsupport::HeadlessDirector> headless_;

public:
    RecordingHost& host = world_.host;
    std::vector<std::string>& sounds = world_.sounds;
};

// The middle of a node's box, in world space.
engine::Vec2 worldCentre(const engine::Node* node);

}  // namespace playtest
