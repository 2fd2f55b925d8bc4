// The scene of one run of one stage: the play layer, and above it the head-up display (distance
// meter, percentage label, pause button), the tap-to-start screen, the help pictures, the
// game-over distance label and the pause overlay.
//
// It keeps the run's score and its started / over flags, starts, pauses, resumes and ends the
// run, saves the stage's three best scores, reports the percentage to the host's leaderboard and
// leaves for the result screen. While it exists it is reachable through sharedGameScene().
//
// The work is split by concern:
//   GameScene.cpp          creation, the head-up display, tap-to-start, start, help, score
//   GameSceneEnd.cpp       the end of a run, the best scores and the leaderboard
//   GameScenePause.cpp     pausing and the pause overlay's reports
#pragma once

#include "play/PauseDelegate.h"
#include "services/GameMode.h"

#include <engine/Scene.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "services/GhostRecord.h"

namespace engine {
class EventCustom;
class Label;
class Menu;
}  // namespace engine

class GameLayer;
class InputLayer;
class GhostRecorder;
class MeterSprite;
class PracticeRun;

class GameScene : public engine::Scene, public PauseDelegate {
public:
    // Tags of the children, each equal to its z-order.
    static constexpr int TAG_GAME_LAYER = 1;
    static constexpr int TAG_SCORE_FRAME = 6;
    static constexpr int TAG_SCORE_METER = 7;
    static constexpr int TAG_SCORE_LABEL = 8;
    static constexpr int TAG_GAME_OVER_LABEL = 9;
    static constexpr int TAG_PAUSE_MENU = 10;
    static constexpr int TAG_DIMMER = 11;
    static constexpr int TAG_TAP_TO_START = 200;
    static constexpr int TAG_HELP = 302;
    static constexpr int TAG_PAUSE_LAYER = 303;

    // Seconds from the first release to the start of the run.
    static constexpr float START_DELAY = 0.1f;
    // Seconds from the end of a run to the result screen.
    static constexpr float CLEAR_DELAY = 2.0f;
    static constexpr float LOST_DELAY = 2.5f;

    static constexpr const char* BUTTON_SOUND = "SE_Button.mp3";
    static constexpr const char* MUSIC = "BGM_InGame.mp3";

    // The play scene that exists now, or null.
    static GameScene* sharedGameScene();
    // A new play scene for that mode and stage (autoreleased), or null when it cannot be built.
    static GameScene* sceneWithGameMode(GameMode mode, int stage);
    static GameScene* createWithGameMode(GameMode mode, int stage) { return sceneWithGameMode(mode, stage); }
    // A practice run of the stage starting at the checkpoint of `section`, when one has been
    // reached this session (else at the start); null when it cannot be built.
    static GameScene* sceneForPractice(int stage, int section);

    // Builds the display, the play layer and the listeners; false only when the engine's scene
    // cannot be initialised. A part whose picture or font is missing is left out.
    virtual bool initWithGameMode(GameMode mode, int stage);
    // Empties the process-wide pointer when it points here.
    ~GameScene() override;

    virtual GameMode getGameMode() const { return gameMode; }
    virtual int getStageNumber() const { return stageNumber; }
    virtual void setStageNumber(int stage) { stageNumber = stage; }
    // The pause overlay's reports: back to the game, back to the title, the maker's apps.
    void restartTouched() override;
    void titleTouched() override;
    void moreAppsTouched() override;
    virtual int64_t getScore() const { return score; }
    virtual void setScore(int64_t value) { score = value; }
    virtual bool getIsGameStart() const { return isGameStart; }
    virtual void setIsGameStart(bool started) { isGameStart = started; }
    virtual bool getIsGameOver() const { return isGameOver; }
    virtual void setIsGameOver(bool over) { isGameOver = over; }

    // Tells the host the play screen is shown, starts the in-game music and sets the game's
    // speed to the run's.
    void onEnter() override;
    // From the moment the scene starts leaving, the game runs at full speed again (unless a
    // newer play scene has set its own).
    void onExitTransitionDidStart() override;
    void onExit() override;

    // The share of full speed the run plays at: 1, or the slow speed for a slow run and for a
    // practice run with the slow speed on. A change takes effect when the scene enters.
    virtual float getPlaySpeed() const { return playSpeed; }
    virtual void setPlaySpeed(float speed) { playSpeed = speed; }

    // The practice flow of a practice-mode scene, else null.
    PracticeRun* getPracticeRun() const { return practice.get(); }
    // The recording of this run for the stage's ghost, in a mode that keeps best scores, else null.
    GhostRecorder* getGhostRecorder() const { return ghostRecorder.get(); }
    // The best run the play layers replay beside the player's: with the GHOST switch on, the
    // stage's stored record of this mode (of the normal mode for practice), when there is one.
    const GhostRecord* getGhostRecord() const { return ghostRecord ? &*ghostRecord : nullptr; }
    // Replaces the play layer by a fresh one with the run not started: score 0, no display of
    // the old run left. The new layer, or null when it cannot be made.
    GameLayer* rebuildPlayLayer();

    // Shows the tap-to-start screen (dimmer, help picture, blinking prompt).
    void gameTapStart();
    // Removes the tap-to-start screen, shows help picture 1 and, 0.1 s later, starts the run.
    void gameStart();
    // Shows help picture `number` for a while, replacing any shown; nothing when it has no frame.
    void showPlayHelp(int number);
    // Adds to the score and refreshes the display.
    void addScore(int64_t amount);
    // Raises the score to `value` (never lowers it) and refreshes the display.
    void updateScore(int64_t value);
    // Shows score ÷ 100 on the meter and as "<n>%" on the label.
    void showScore();
    // Ends the run once: stops the music, shows the distance of a lost run, saves the score into
    // the stage's best three and, 2.0 s (cleared) or 2.5 s (lost) later, calls gameClear. The
    // score is final from here on.
    void gameEnd(bool isClear);
    // Reports the percentage to the leaderboard and fades to the result screen.
    void gameClear(bool isClear);
    // Opens the pause overlay (once), freezes the engine and pauses the music.
    void pauseGame(bool isLoading);
    // The pause button.
    void pauseTouched(engine::Ref* sender);

    // The stage's best three for a mode, kept by BestScores; these forward to it.
    static int64_t getBestPoint(GameMode mode, int stage, int rank);
    static void setBestPoint(GameMode mode, int stage, int rank, int64_t value);
    // Inserts `value` into the best three; the rank taken, or 0 when it beats none.
    static int insertBestScore(GameMode mode, int stage, int64_t value);

    // Removes a node from its parent with clean-up; nothing for null.
    void nodeRemoveFromParent(engine::Node* node);
    // Children by tag, or null.
    GameLayer* getGameLayer() const;
    InputLayer* getInputLayer() const;
    MeterSprite* getScoreMeter() const;
    engine::Label* getScoreLabel() const;
    engine::Menu* getPauseMenu() const;

protected:
    GameScene();

private:
    friend class PracticeRun;
    using engine::Scene::init;
    void addScoreDisplay();
    void addPauseButton(const engine::Rect& scoreFrame);
    void registerListeners();
    void onScoreEvent(engine::EventCustom* event);
    void onGameEndEvent(engine::EventCustom* event);
    void setPauseButtonEnabled(bool enabled);
    void setInputEnabled(bool enabled);
    void removeChildIfPresent(int tag);
    void showGameOverDistance();
    void applyPlaySpeed();
    void restoreFullSpeed();

    GameMode gameMode = GAME_MODE_NORMAL;
    int stageNumber = 0;
    int64_t score = 0;
    bool isGameStart = false;
    bool isGameOver = false;
    int practiceStartSection = 1;
    float playSpeed = 1.0f;
    std::unique_ptr<PracticeRun> practice;
    std::unique_ptr<GhostRecorder> ghostRecorder;
    std::optional<GhostRecord> ghostRecord;
};
