// The headless world the stage tests play in: the director (320 points wide, content scale 2),
// the fixture sprite sheet and sounds, a store in a temporary folder, silent audio, and a record
// of the events and sounds the run produces. Sections are either the committed fixture stages
// (a folder under tests/fixtures/stage) or maps a test writes for itself.
#pragma once

#include <engine/Types.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "GameWorld.h"
#include "HeadlessDirector.h"
#include "StageMapWriter.h"

class GameMapLayer;
class GamePlayer;

namespace engine {
class EventListenerCustom;
class Scene;
class TMXTiledMap;
}  // namespace engine

namespace stagetest {

class StageWorld {
public:
    // `stageFolder`: a folder under tests/fixtures/stage searched for the maps ("" = only the
    // maps written with writeSection). `visibleHeight` sets the design height (480 gives a stage
    // scale of 1.25 with 16-point tiles, 384 a scale of 1).
    explicit StageWorld(const std::string& stageFolder = "", float visibleHeight = 480.0f);
    ~StageWorld();
    StageWorld(const StageWorld&) = delete;
    StageWorld& operator=(const StageWorld&) = delete;

    // Writes "map<stage>_<section>.tmx" for the next createStage.
    void writeSection(int stage, int section, const testsupport::StageMap& map);
    // Creates the stage and puts it in a running scene the way the play layer does (anchor and
    // position (0, 0)); null when it could not be created.
    GameMapLayer* createStage(int stage = 1);

    // A running scene without a stage, for actors tested on their own.
    engine::Scene* runEmptyScene();

    GameMapLayer* stage() const { return stage_; }
    GamePlayer* player() const;
    engine::TMXTiledMap* section(int listPosition) const;

    // "gameStart", as the play scene sends it.
    void startRun();
    // "touchBegan" / "touchEnded" with a point payload, as the play layer sends them.
    void touchBegan();
    void touchEnded();
    void step(int frames = 1, float dt = testsupport::HeadlessDirector::FRAME_DT);

    // What the run sent and played, in order.
    std::vector<int> scores;
    std::vector<bool> gameEnds;
    std::vector<int> help2, help3;
    int jumpJudges = 0;
    int soundCount(const std::string& file) const { return world_.soundCount(file); }

    std::string tempFolder() const { return world_.folder(); }

private:
    testsupport::GameWorld world_;
    std::unique_ptr<testsupport::HeadlessDirector> headless_;

public:
    std::vector<std::string>& sounds = world_.sounds;

private:
    engine::Scene* scene_ = nullptr;  // retained
    GameMapLayer* stage_ = nullptr;
    std::vector<engine::EventListenerCustom*> recorders_;
};

// A section `widthTiles` wide (16-point tiles) with ground 96 points high over its whole width,
// and the player's start trigger that makes the stage place the player 6 points deep in that
// ground (pushed back to the resting depth of 3 on the first frame): at scale 1.25 the player
// stands at x = 40 with its feet at 10 in stage-layer space.
//
// The ground comes in blocks of at most 160 points, as stage maps lay it: pruning measures a
// child's right edge with its unscaled width, so a block much wider than that would be pruned
// while the player still stands on its far end.
testsupport::StageMap flatSection(int widthTiles = 40);

}  // namespace stagetest
