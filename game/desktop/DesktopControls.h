// Keyboard and game-controller play on the desktop. In a run, Space, Up, W, Enter and the
// controller's A hold a touch at the centre of the play area for as long as they are held; P and
// Start pause (and resume) the run; the back key (Escape, B) pauses it too. On every other screen
// the arrow keys, Tab and the d-pad move a visible focus between the buttons that a touch could
// reach, and Enter, Space and A press the focused one (a touch on it, down and up with the key);
// the back key goes to the game as the phone's back key, or cancels a desktop panel.
#pragma once

#include <engine/Events.h>
#include <engine/Types.h>

#include <map>
#include <set>
#include <vector>

namespace engine {
class MenuItem;
class Node;
class Scene;
}  // namespace engine

class DesktopControls {
public:
    static constexpr int KEY_TOUCH_ID = 14;    // the tap keys' touch
    static constexpr int PRESS_TOUCH_ID = 13;  // the touch that presses the focused button
    static constexpr int HIGHLIGHT_Z = 9500;   // above the desktop panels
    static constexpr int HIGHLIGHT_TAG = 9500;

    // One key or controller button; true when it was used here, false when it should go on to
    // the game's keyboard listeners.
    bool key(engine::KeyCode key, bool pressed);
    // Once a frame: follows the running screen and keeps the highlight on the focused button.
    void update();
    // A mouse button or finger went down: the focus hides until the next focus key.
    void pointerDown();

    // The button with the focus, or null (also while the focus is hidden).
    engine::MenuItem* getFocusedItem() const;
    // The buttons the focus moves between on the running screen, in reading order.
    static std::vector<engine::MenuItem*> focusableItems();

    DesktopControls() = default;
    DesktopControls(const DesktopControls&) = delete;
    DesktopControls& operator=(const DesktopControls&) = delete;

private:
    enum class Screen { None, Run, Menu };
    // What a key's press did, so its release does the matching thing.
    enum class Press { Touch, Button, Used, Passed };
    static Screen screen();
    bool keyDown(engine::KeyCode key);
    void touchKey(engine::KeyCode key, bool pressed);
    void pressKey(engine::KeyCode key, bool pressed);
    bool togglePause();
    bool pauseRun();
    void moveFocus(const engine::Vec2& direction);
    void stepFocus(int by);
    bool ensureFocus();
    bool focusIsValid() const;
    void setFocus(engine::MenuItem* item);
    void showHighlight();
    void hideHighlight();

    // Not held: the scene owns its buttons, and this object may outlive the director. The focus
    // is looked up among the screen's buttons before each use.
    engine::MenuItem* focus_ = nullptr;
    const engine::Scene* scene_ = nullptr;   // the screen the focus belongs to; compared only
    bool keyboardMode_ = false;              // a focus key was used since the last pointer press
    bool lastInputWasKey_ = false;           // a panel opened by a key shows its focus at once
    const engine::Node* panel_ = nullptr;    // the desktop panel seen last; compared only
    std::map<engine::KeyCode, Press> held_;  // keys down, and what their press did
    std::set<engine::KeyCode> touchKeys_;    // held keys holding the centre touch
    engine::Vec2 pressPoint_;
};
