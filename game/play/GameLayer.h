// The play layer: a sky-coloured background, the stage layer and the touch layer. It receives
// the touch layer's reports and turns them into the "touchBegan", "touchMoved" and "touchEnded"
// events the player listens to, unless the stage is waiting for a scroll.
#pragma once

#include "play/TouchDelegate.h"

#include <engine/Layer.h>
#include <engine/Types.h>

#include <memory>
#include <string>

class GameMapLayer;
class GhostRun;
class InputLayer;

class GameLayer : public engine::Layer, public TouchDelegate {
public:
    static constexpr int TAG_STAGE = 1;
    static constexpr int TAG_INPUT = 2;
    static constexpr engine::Color4B SKY_COLOR{118, 181, 252, 255};
    static constexpr engine::Color4B BAR_COLOR{16, 24, 48, 255};

    // A new play layer, or null when the engine's layer cannot be initialised.
    static GameLayer* create();
    // Adds the touch layer, the sky and the stage of the current play scene's stage number;
    // false when the engine's layer fails. A part that cannot be made is left out.
    bool init() override;
    // Stops every scheduled callback.
    ~GameLayer() override;

    // Hands the frame's time to the practice run's record and the ghost's recording, and steps
    // the ghost beside the stage.
    void update(float dt) override;
    // The run was started (the first release): the recording and the ghost start with it.
    void runStarted();
    void touchBegan(const engine::Vec2& location) override;
    void touchMoved(const engine::Vec2& location) override;
    void touchEnded(const engine::Vec2& location) override;
    // Dispatches the custom event `name` with the location as its payload.
    void dispatchForTouch(const std::string& name, const engine::Vec2& location);

    // The touch layer (tag 2), or null.
    InputLayer* getInputLayer() const;
    // The stage layer (tag 1), or null.
    GameMapLayer* getGameMapLayer() const;
    // Switches the touch layer's reception on or off.
    void setGameTouch(bool enabled);
    // The replay of the stage's best run beside this one, or null.
    GhostRun* getGhostRun() const { return ghost.get(); }

protected:
    GameLayer() = default;

private:
    // Touch reports become events only while the stage is not frozen for a pick-up.
    bool acceptsTouchEvents() const;

    std::unique_ptr<GhostRun> ghost;
};
