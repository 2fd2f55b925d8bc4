// The overlay of two screens: the pause menu of a run (back to the game, back to the title, the
// maker's apps) and the loading screen before a run (a gauge that fills in three random steps
// over 4.0 to 5.0 s, then a start button). It is modal and reports its buttons to a
// PauseDelegate, which may be null.
#pragma once

#include "play/ModalLayer.h"
#include "play/PauseDelegate.h"

#include <engine/Types.h>

#include <array>
#include <cstdint>

class MeterSprite;
namespace engine {
class Menu;
}

class PauseLayer : public ModalLayer {
public:
    // Tags of the children (equal to their z-orders) and of the menu items.
    static constexpr int TAG_DIMMER = 1;
    static constexpr int TAG_REFERENCE = 2;
    static constexpr int TAG_BACK_TO_GAME_ITEM = 3;
    static constexpr int TAG_BACK_TO_TITLE_ITEM = 4;
    static constexpr int TAG_MORE_APPS_ITEM = 5;
    static constexpr int TAG_MAIN_MENU = 6;
    static constexpr int TAG_MORE_APPS_MENU = 7;
    static constexpr int TAG_START_MENU = 8;
    static constexpr int TAG_START_ITEM = 9;
    static constexpr int TAG_GAUGE = 10;
    static constexpr int TAG_LOADING_TEXT = 11;
    static constexpr int TAG_GAUGE_DRIVER = 12;

    static constexpr const char* MORE_APPS_SHEET = "title_gameimage.plist";
    static constexpr const char* METER_UPDATE_KEY = "meterUpdate";

    // The loading gauge's timeline, worked out from ten random numbers: the total time, the
    // three rises' and three pauses' weights and the two intermediate levels.
    struct GaugeTimeline {
        float total = 0;               // T, seconds
        int a = 0, b = 0, c = 0;       // weights of the three rises
        int d = 0, e = 0, f = 0;       // weights of the pause before each rise
        float level1 = 0, level2 = 0;  // percent reached by the first and the second rise
        int weightSum() const { return a + b + c + d + e + f; }
        // Durations in timeline order: wait d, rise a, wait e, rise b, wait f, rise c.
        std::array<float, 6> durations() const;
    };
    static GaugeTimeline makeGaugeTimeline(const std::array<uint32_t, 10>& r);

    // A new overlay (the pause menu, or the loading screen when isLoading), or null when it
    // cannot be initialised.
    static PauseLayer* create(PauseDelegate* delegate, bool isLoading);
    // Builds the overlay's children; for the loading screen also starts the gauge. False only
    // when the engine's layer cannot be initialised.
    bool init(PauseDelegate* delegate, bool isLoading);

    // Button callbacks: report to the delegate (when set); back-to-game and back-to-title then
    // close the overlay, the other two leave it open.
    void restartTouched(engine::Ref* sender);
    void titleTouched(engine::Ref* sender);
    void moreAppsTouched(engine::Ref* sender);
    void playTouched(engine::Ref* sender);

    // Starts the gauge's timeline with ten numbers from the random source.
    void startMeterAnim();
    // Shows the driver node's height as the gauge's percentage.
    void meterUpdate(float dt);
    // The end of loading: the gauge at 100, the start button usable, the loading text hidden.
    void prepareDone();

    // The pause menu's back-to-game / back-to-title menu (tag 6), or null.
    engine::Menu* getMenu() const;
    PauseDelegate* getPauseDelegate() const { return pauseDelegate; }
    // The loading gauge (tag 10), or null.
    MeterSprite* getGauge() const;
    // The timeline the loading gauge runs (all zero for the pause menu).
    const GaugeTimeline& getGaugeTimeline() const { return gaugeTimeline; }

protected:
    // Loads the more-apps button's sheet, so the overlay can be built on any screen.
    PauseLayer();

private:
    using ModalLayer::init;
    void buildPauseMenu(const engine::Vec2& reference);
    void buildLoading(const engine::Vec2& reference);

    PauseDelegate* pauseDelegate = nullptr;  // not owned
    GaugeTimeline gaugeTimeline;
};
