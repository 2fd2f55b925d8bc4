// The result screen after every run, cleared or lost: the clear or game-over picture, the
// progress of a lost run, the new-record mark, particles on a clear, and the retry, title and
// share buttons. It also keeps the play count and tells the host about the result (play count,
// interstitial, review prompt).
#pragma once

#include <engine/Events.h>
#include <engine/Layer.h>
#include <engine/Types.h>

#include <cstdint>
#include <string>

#include "services/GameMode.h"

namespace engine {
class Scene;
}

class ClearLayer : public engine::Layer {
public:
    // Tags (equal to the z-orders) of the children.
    static constexpr int TAG_BACKGROUND = 1;
    static constexpr int TAG_DETAIL_PANEL = 4;
    static constexpr int TAG_SMALL_PANEL = 5;
    static constexpr int TAG_PROGRESS_LABEL = 10;
    static constexpr int TAG_SLOW_LABEL = 12;
    static constexpr int TAG_NEW_RECORD = 21;
    static constexpr int TAG_RETRY_MENU = 23;
    static constexpr int TAG_TITLE_MENU = 24;
    static constexpr int TAG_TWITTER_MENU = 28;
    static constexpr int TAG_PARTICLE = 30;

    // Seconds after entering at which a good run asks for a review.
    static constexpr float REVIEW_DELAY = 1.0f;

    static constexpr const char* SHEET = "ending_gameimage.plist";
    static constexpr const char* SHEET_TEXTURE = "ending_gameimage.png";
    static constexpr const char* PARTICLE = "ending_particle.plist";
    static constexpr const char* MUSIC = "BGM_Result.mp3";
    static constexpr const char* BUTTON_SOUND = "SE_Button.mp3";

    // A new scene holding a new result layer (z-order and tag 1), autoreleased; null only when
    // the layer cannot be made.
    static engine::Scene* sceneWithResult(GameMode mode, int64_t scorePoint, int stageNumber, bool isWin);
    // The layer alone, or null when initialisation fails.
    static ClearLayer* createWithResult(GameMode mode, int64_t scorePoint, int stageNumber, bool isWin);
    // Stores the result, builds the portrait layout (nothing on a landscape visible area) and
    // registers the back key; false only when the engine's layer initialisation fails.
    bool initWithResult(GameMode mode, int64_t scorePoint, int stageNumber, bool isWin);
    ~ClearLayer() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    // Releasing the back key asks the host for the exit prompt.
    void onKeyReleased(engine::KeyCode key, engine::Event* event) override;

    // Builds the pictures, the hidden panels and mark, the menus and the share button.
    void initPortraitLayout();
    // Builds the retry and title menus; the layout passes 2.
    void setBasicMenuPortrait(int count);
    // Adds the label of a slow run's screen: the speed and the stage's slow best.
    void addSlowLabel();
    // Adds the clear particles above the top of the visible area.
    void particleEnding();
    // Asks the host for the review prompt.
    void callReviewPopup(float dt);

    // Button callbacks. Share sends the share text and stays; title fades to the title screen
    // after the interstitial; retry fades to a new normal-mode run of the same stage.
    void twitterTouched(engine::Ref* sender);
    void titleTouched(engine::Ref* sender);
    void retryTouched(engine::Ref* sender);

    // The share text for a result: the stage's title and the outcome, as UTF-8. The stage must
    // be 1 to 3.
    static std::string shareMessage(bool isWin, int64_t scorePoint, int stageNumber);
    // The title of a stage in the share text ("天才", "神", "絶対神"); "" outside 1 to 3.
    static const char* stageTitle(int stageNumber);

    virtual GameMode getGameMode() const { return gameMode; }
    virtual bool getIsPortrait() const { return isPortrait; }
    virtual int getStageNumber() const { return stageNumber; }
    virtual bool getIsWin() const { return isWin; }
    virtual int64_t getScorePoint() const { return scorePoint; }
    virtual void setScorePoint(int64_t value) { scorePoint = value; }

protected:
    // Loads the result sheet into the sprite-frame cache.
    ClearLayer();

private:
    GameMode gameMode = GAME_MODE_NORMAL;
    bool isPortrait = false;
    int stageNumber = 0;
    bool isWin = false;
    int64_t scorePoint = 0;
    engine::Size winSize;
    engine::Vec2 halfWinSize;
};
