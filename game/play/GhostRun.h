// The ghost of a stage's best run: a second stage layer, never shown, replays the stored record
// one step per step of the player's play layer, and a translucent figure on the player's stage
// shows where its player is. The hidden stage has a machinery of its own (engine/Machinery.h), so
// its enemies, items, events and timers never meet the player's, and it plays and stops no sound;
// the figure is only a picture, in no collision test. The hidden stage waits at the step its run
// was started on until the player's run starts, so both runs leave together; when its run ends,
// the figure goes and the hidden stage is let go.
#pragma once

#include <engine/Machinery.h>
#include <engine/Ref.h>
#include <engine/Sprite.h>

#include <cstdint>
#include <memory>

#include "services/GhostRecord.h"

class GameMapLayer;
class GamePlayer;

class GhostRun {
public:
    static constexpr int Z_FIGURE = 19999;  // just behind the player
    static constexpr uint8_t FIGURE_OPACITY = 140;
    static constexpr const char* FIGURE_NAME = "ghost";

    // The ghost of `record` on `stage`, its figure on `shown` (the player's stage layer); null
    // when the stage cannot be built.
    static std::unique_ptr<GhostRun> create(const GhostRecord& record, int stage, GameMapLayer& shown);
    ~GhostRun();
    GhostRun(const GhostRun&) = delete;
    GhostRun& operator=(const GhostRun&) = delete;

    // One step of the player's play layer.
    void step();
    // The player's run was started: the ghost's starts at its own start step, reached at once.
    void start();

    bool hasEnded() const { return ended; }
    // The progress the ghost's run has reached (its final score once it has ended).
    int64_t getScore() const { return score; }
    uint32_t getSteps() const { return steps; }
    // The hidden stage's player while the run lasts, else null.
    const GamePlayer* getPlayer() const;
    engine::Sprite* getFigure() const { return figure.get(); }

private:
    GhostRun(const GhostRecord& record, GameMapLayer& shown);
    bool build(int stage);
    void stepOnce();
    void showFigure();
    void letGo();

    GhostRecord record;
    std::unique_ptr<engine::Machinery> machinery;
    engine::RefPtr<engine::Node> root;
    GameMapLayer* hidden = nullptr;  // child of root
    engine::RefPtr<engine::Sprite> figure;
    uint32_t steps = 0;
    size_t nextTouch = 0;
    bool started = false;
    bool ended = false;
    int64_t score = 0;
};
