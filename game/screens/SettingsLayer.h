// The settings page the title opens over itself: the one-switch jet and the slow speed, each a
// switch that is stored as soon as it is pressed, and a back button. The back key closes it too
// (and goes no further, so the title's exit prompt stays shut). It tells the host when the page
// shows and when the title shows again, and makes no other host call. Being modal, it swallows
// every touch its own buttons do not take.
#pragma once

#include "play/ModalLayer.h"

class SettingsLayer : public ModalLayer {
public:
    static constexpr int TAG_BACKING = 1;
    static constexpr int TAG_HEADING = 2;
    static constexpr int TAG_MENU = 3;
    // Item tags inside the menu.
    static constexpr int TAG_ONE_SWITCH_ITEM = 1;
    static constexpr int TAG_SLOW_ITEM = 2;
    static constexpr int TAG_BACK_ITEM = 3;

    static constexpr const char* BUTTON_SOUND = "SE_Button.mp3";

    // A new, initialised page (autoreleased), or null when initialisation fails.
    static SettingsLayer* create();
    // Builds the page from the stored options and reports the settings screen to the host; false
    // only when the engine's layer initialisation fails.
    bool init() override;

    // The switches: each stores its new state.
    void oneSwitchTouched(engine::Ref* sender);
    void slowTouched(engine::Ref* sender);
    // The back button and the back key: removes the page and reports the title to the host.
    void closeSettings(engine::Ref* sender);

    // The back key is taken here and closes the page on its release.
    void onKeyPressed(engine::KeyCode key, engine::Event* event) override;
    void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

protected:
    SettingsLayer() = default;

private:
    bool isClosed = false;
};
