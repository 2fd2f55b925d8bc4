// What the desktop shows for the host calls a phone would answer with its own screens: the exit
// prompt, the local best runs in place of the leaderboard, a note for the pages that need the
// phone, and a short toast. Each panel is a modal layer on top of the running scene, so the
// scene's own buttons wait under it; its buttons answer the mouse, and the keyboard and
// controller through DesktopControls' focus like any other menu.
#pragma once

#include <engine/Types.h>

#include <functional>
#include <string>
#include <vector>

#include "play/ModalLayer.h"

namespace engine {
class Menu;
}

class DesktopPanel : public ModalLayer {
public:
    static constexpr int Z_ORDER = 9000;  // above every layer of the game's screens
    static constexpr int TAG = 9000;

    struct Button {
        std::string text;
        std::function<void()> action;  // the panel closes after it
    };
    // A dimmed screen with a box holding a title, lines of text and a row of buttons; null when
    // the layer cannot be initialised. `cancel` runs for the back key (Escape, B) and may be empty.
    static DesktopPanel* create(const std::string& title, const std::vector<std::string>& lines,
                                std::vector<Button> buttons, std::function<void()> cancel);
    // The back key: the cancel action, then the panel closes.
    void cancel();
    // Closes the panel (removes it with clean-up).
    void close();
    engine::Menu* getButtonMenu() const { return buttons_; }

protected:
    DesktopPanel() = default;

private:
    bool initPanel(const std::string& title, const std::vector<std::string>& lines, std::vector<Button> buttons,
                   std::function<void()> cancel);
    engine::Menu* buttons_ = nullptr;  // a child
    std::function<void()> cancel_;
};

namespace DesktopOverlays {

// The panel on the running scene, or null.
DesktopPanel* openPanel();
// Opens a panel on the running scene, replacing one already open; false without a scene.
bool showPanel(DesktopPanel* panel);
// "Quit?" with Yes and No; Yes runs `quit`.
bool showQuitPrompt(const std::function<void()>& quit);
// The best three runs of each stage from the saved records.
bool showRanking();
// That the page (the maker's other games, a web page) opens only in the phone version.
bool showNeedsPhone();
// A line near the bottom of the screen that fades out after TOAST_SECONDS; it does not take
// input.
constexpr float TOAST_SECONDS = 2.0f;
bool showToast(const std::string& text);

// The lines showRanking shows: one per stage, its best three runs in percent ("-" for none).
std::vector<std::string> rankingLines();

}  // namespace DesktopOverlays
