// Turns raw pointer and key input (from SDL or a script) into dispatched touch and key events.
#pragma once

#include <engine/Events.h>
#include <engine/Types.h>

#include <map>

namespace engine {

// Locations are in design points, y up. Ids are the platform's finger ids mapped to 0..14.
// While the director runs a scene transition touches are dropped (a touch that began before
// the transition still gets its end, so claimers never see a touch that never ends).
class TouchInput {
public:
    TouchInput() = default;
    ~TouchInput();

    // Feed one platform event: each becomes a touch or keyboard event sent through the
    // director's event dispatcher. A down for an id already down or past the touch limit, and a
    // move, up or cancel for an id that is not down, are ignored.
    void touchDown(int id, const Vec2& location);
    void touchMove(int id, const Vec2& location);
    void touchUp(int id, const Vec2& location);
    void touchCancel(int id);
    void cancelAll();  // cancels every touch still down (the app going to the background)
    void keyDown(KeyCode key);
    void keyUp(KeyCode key);
    size_t getActiveTouchCount() const { return touches_.size(); }

private:
    std::map<int, Touch*> touches_;  // retained
};

}  // namespace engine
