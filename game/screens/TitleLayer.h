// The title screen: the first scene of the application and the one every return to the title
// leads to. It is itself a scene. It shows the animated title over a three-part background, the
// start and world-ranking buttons, the maker's-apps button with its new mark, the sound, help and
// settings icons and the best-score label; it plays the title music and answers the back key with the
// exit prompt.
#pragma once

#include <engine/Events.h>
#include <engine/Scene.h>
#include <engine/Types.h>

class TitleLayer : public engine::Scene {
public:
    // Tags (equal to the z-orders) of the children other code looks up.
    static constexpr int TAG_BACK_1 = 1;
    static constexpr int TAG_BACK_2 = 2;
    static constexpr int TAG_BACK_3 = 3;
    static constexpr int TAG_TITLE = 6;
    static constexpr int TAG_MAIN_MENU = 7;
    static constexpr int TAG_MORE_APPS_MENU = 8;
    static constexpr int TAG_ICON_MENU = 11;
    static constexpr int TAG_NEW_MARK = 23;
    static constexpr int TAG_BEST_LABEL = 26;
    static constexpr int TAG_HELP = 28;
    static constexpr int TAG_SETTINGS = 30;
    // Item tags inside the menus.
    static constexpr int TAG_START_ITEM = 14;
    static constexpr int TAG_RANKING_ITEM = 15;
    static constexpr int TAG_MORE_APPS_ITEM = 18;
    static constexpr int TAG_SOUND_ITEM = 19;
    static constexpr int TAG_HELP_ITEM = 22;
    static constexpr int TAG_SETTINGS_ITEM = 29;

    // Seconds since the last visit of the maker's page after which the new mark shows again.
    static constexpr long long NEW_MARK_INTERVAL = 863999;

    static constexpr const char* SHEET = "title_gameimage.plist";
    static constexpr const char* SHEET_TEXTURE = "title_gameimage.png";
    static constexpr const char* MUSIC = "BGM_Title.mp3";
    static constexpr const char* BUTTON_SOUND = "SE_Button.mp3";

    // A new, initialised title scene (autoreleased), or null when initialisation fails.
    static engine::Scene* scene();
    // The same, typed; null when initialisation fails.
    static TitleLayer* create();

    // Initialises the scene, builds the portrait layout (none on a landscape visible area) and
    // registers the back key; false only when the engine's scene initialisation fails.
    bool init() override;
    ~TitleLayer() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;
    // Pressing the back key does nothing.
    virtual void keyPressed(engine::KeyCode key, engine::Event* event);
    // Releasing the back key asks the host for the exit prompt.
    virtual void keyReleased(engine::KeyCode key, engine::Event* event);

    // Builds every picture, menu and label of the portrait screen.
    void initPortraitLayout();
    // Adds the new mark over the maker's-apps button when it is due (never seen, released after
    // the last visit, or ten days since it).
    void setNewBadge();
    // With true, shows every hidden item of the icon menu; with false, changes nothing.
    void allUpperIconMenuVisible(bool visible);
    // The best-score label (child tag 26), or null.
    engine::Node* getBestLabel() const;

    // Button callbacks. Start fades to the stage select; ranking shows the leaderboard and the
    // interstitial; maker's apps opens the maker's page and clears the new mark; the sound toggle
    // switches effects and music together (no effect sound); help opens the help overlay;
    // settings opens the settings page over the title (once).
    void startTouched(engine::Ref* sender);
    void rankingTouched(engine::Ref* sender);
    void tamselMoreAppsTouched(engine::Ref* sender);
    void soundTouched(engine::Ref* sender);
    void helpTouched(engine::Ref* sender);
    void settingsTouched(engine::Ref* sender);

    bool getIsPortrait() const { return isPortrait; }

protected:
    // Loads the title sheet into the sprite-frame cache.
    TitleLayer();

private:
    // Moves the logo down where the icon row, whose bottom is given, would come too close to it.
    void keepLogoBelowIcons(float iconRowBottom, float iconHeight);

    bool isPortrait = false;
    engine::Size winSize;
    engine::Vec2 halfWinSize;
    engine::Vec2 bestLabelPosition;
};
