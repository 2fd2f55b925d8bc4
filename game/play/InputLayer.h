// The touch layer of the play area. It claims every touch that reaches it and, while a run is in
// progress, reports the touches to its TouchDelegate (the play layer). The first touch released
// on it starts the run (GameScene::gameStart) and is never reported.
//
// The game uses the one-by-one mode. The all-at-once mode, kept for completeness, tracks every
// finger that is down with a TouchPoint and reports the newest one as the single touch.
#pragma once

#include <engine/Layer.h>
#include <engine/Ref.h>
#include <engine/Types.h>

#include <cstdint>
#include <list>
#include <map>
#include <set>

class TouchDelegate;
class TouchPoint;

class InputLayer : public engine::Layer {
public:
    enum TouchStatus : int32_t {
        None = 1,   // no touch
        Left = 2,   // x <= half the window width
        Right = 4,  // x > half the window width
    };

    static constexpr int TOUCH_COLOR_COUNT = 15;
    // Marker colours by touch id: yellow, blue, green, red, magenta, then black.
    static const engine::Color3B touchColors[TOUCH_COLOR_COUNT];
    // The marker colour of a touch id; black for an id outside the table.
    static engine::Color3B touchColorForId(int id);

    // State shared by every input layer, used by the all-at-once mode only: the marker of each
    // touch that is down (retained) and the ids in the order they went down. Every new input
    // layer starts them empty.
    static std::map<int, engine::RefPtr<TouchPoint>>& touchPoints();
    static std::list<int>& touchIds();

    // A new input layer in one-by-one mode with touches on, or null when it cannot be initialised.
    static InputLayer* create();
    // Empties the shared touch state.
    InputLayer();
    ~InputLayer() override;
    // The engine layer's initialisation, then one-by-one mode and touches on; false when the
    // engine's layer fails.
    bool init() override;

    virtual TouchDelegate* getTouchDelegate() const { return touchDelegate; }
    virtual void setTouchDelegate(TouchDelegate* delegate) { touchDelegate = delegate; }
    // Registers the touch listener of the current mode, or removes it; nothing when unchanged.
    void setTouchEnabled(bool enabled) override;

    // Reports the status for a location (None when not touching) to the receiver, and its change.
    void setTouchStatus(const engine::Vec2& location, bool touching);
    // Reports the move since the last move report to the receiver.
    void setTouchMoved(const engine::Vec2& location);
    // True when the start was requested and the play scene's run has started and is not over.
    bool isInGame() const;

    bool getIsStartRequested() const { return isStartRequested; }
    TouchStatus getTouchStatus() const { return touchStatus; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    // A touch the system took away ends for the receiver as a release would.
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

    // The first release: asks the play scene to start the run. False when there is no play scene.
    // A practice run being rebuilt calls it where the first release came.
    bool requestStart();

private:
    void reportEnded(const engine::Vec2& location);
    static void clearSharedTouches();

    // Ends, for the receiver, a touch whose beginning it was told of and whose release will not
    // come here (the touch was cancelled, or the listener goes away while it is down), so what
    // a held touch switched on (the jet's thrust) does not stay on.
    void endHeldTouches();

    bool isStartRequested = false;
    TouchStatus touchStatus = None;
    // Touches whose beginning went to the receiver and whose end has not, with the last place
    // reported for them.
    std::set<int> heldTouchIds;
    engine::Vec2 heldTouchLocation;
    engine::Vec2 lastMovePos;
    TouchDelegate* touchDelegate = nullptr;  // not owned
};
