// The stage select: three stage buttons (easy, normal, hard) with their best progress, and a back
// button to the title. A stage button opens the loading overlay over this screen; when the
// overlay reports that play should begin, the screen replaces itself by the play scene of that
// stage in the normal mode.
#pragma once

#include <engine/Layer.h>

#include "play/PauseLayer.h"
#include "services/GameMode.h"

namespace engine {
class Scene;
}

class SelectStageLayer : public engine::Layer, public PauseDelegate {
public:
    // The texture of the launch sheet only this screen draws from.
    static constexpr const char* SHEET_TEXTURE = "main_gameimage_2.png";
    static constexpr int TAG_BACKGROUND = 1;
    static constexpr int TAG_HEADING = 3;
    static constexpr int TAG_BACK_ITEM = 6;
    // Stage s has the item tag STAGE_ITEM_TAG_BASE + s (7, 8, 9).
    static constexpr int STAGE_ITEM_TAG_BASE = 6;
    static constexpr int TAG_STAGE_MENU = 16;
    static constexpr int TAG_BACK_MENU = 23;
    static constexpr int Z_LOADING = 25;
    static constexpr int TAG_PRACTICE_MENU = 17;
    static constexpr int TAG_PRACTICE_ITEM = 18;
    static constexpr int TAG_GHOST_MENU = 20;
    static constexpr int TAG_GHOST_ITEM = 21;
    // Stage s's death strip is a menu tagged TAG_DEATH_STRIP_BASE + s.
    static constexpr int TAG_DEATH_STRIP_BASE = 40;
    static constexpr int Z_DEATH_STRIP = 19;
    // The child of a death-strip cell that marks it as a place practice can start from.
    static constexpr const char* REACHED_MARK = "reachedMark";
    // The label saying the stage buttons show slow bests (only while the slow speed is on).
    static constexpr int TAG_SLOW_LABEL = 50;

    static constexpr const char* BUTTON_SOUND = "SE_Button.mp3";

    // A new scene holding a new, initialised select layer; null when the layer cannot be made.
    static engine::Scene* scene();
    // The layer alone (autoreleased); null when initialisation fails.
    static SelectStageLayer* create();

    // Initialises the layer in the normal mode and builds the layout; false only when the
    // engine's layer initialisation fails.
    bool init() override;
    void onEnter() override;

    // A stage button was pressed: opens the loading overlay for the stage of the sender's tag
    // (stage = tag - 6; tags 7 to 10 are accepted, the menu has 7 to 9); nothing without a
    // sender or for another tag.
    void gameStart(engine::Ref* sender);
    // Stores the mode and the stage, then opens the loading overlay (or starts at once when the
    // overlay cannot be made).
    void gameStartWithModeAndStageNumber(GameMode mode, int stageNumber);
    // Leaves for the play scene of the chosen stage and mode.
    void playTouched() override;
    // Back to the title, music untouched.
    void tapTitle(engine::Ref* sender);
    // The PRACTICE switch: runs started here become practice runs (stored).
    void practiceTouched(engine::Ref* sender);
    // The GHOST switch: runs show a figure replaying the stage's best run (stored).
    void ghostTouched(engine::Ref* sender);
    // A cell of a stage's death strip: in practice, starts practice at the checkpoint of that
    // tenth of the course when a practice run has got into it; otherwise nothing.
    void deathCellTouched(int stage, int cell);

    virtual GameMode getGameMode() const { return gameMode; }
    virtual int getStageNumber() const { return stageNumber; }

protected:
    SelectStageLayer() = default;

private:
    // Continues a stage choice once mode and stage are stored.
    void openLoading();
    // The PRACTICE and GHOST switches side by side, centred on (x, y).
    void addSwitches(float x, float y);
    void addSlowLabel();
    // The strip of ten cells under a stage button (`button` in layer space) and its run count.
    void addDeathStrip(int stage, const engine::Rect& button);
    void enableDeathStrips();

    GameMode gameMode = GAME_MODE_NORMAL;
    int stageNumber = 0;
    int practiceSection = 1;  // where the next practice run starts
};
