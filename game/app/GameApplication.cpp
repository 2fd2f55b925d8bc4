/*
 * Brings the game up on the engine and carries it through background and foreground. The start
 * options are file-level values filled by the static setters; they decide which pictures are
 * preloaded and which scene comes first, so they must be set before either happens. Launching sets
 * the view, the scale and the search paths before it loads the sheets, and loads the sheets before
 * it builds the first scene. The application object holds none of this state and is owned here
 * through a single pointer.
 */
#include "app/GameApplication.h"

#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/Scene.h>
#include <engine/SpriteFrameCache.h>
#include <engine/View.h>

#include <memory>

#include "app/GameScreens.h"
#include "host/platform_bridge.h"
#include "play/GameScene.h"
#include "screens/TitleLayer.h"
#include "services/GameMode.h"
#include "services/PlayOptions.h"
#include "services/PlayRecords.h"
#include "services/SoundManager.h"

namespace {

std::unique_ptr<GameApplication> g_application;
// These do not depend on an application object and outlive its replacement. With g_startStage
// outside 1 to 3 the three switches have no effect, since firstScene() goes to the title without
// looking at them.
int g_startStage = 0;
bool g_startPractice = false;
bool g_startSlow = false;
bool g_startGhost = false;

// A run that has started and not ended is the one case the lifecycle treats apart.
GameScene* runInProgress() {
    // Null also when a play scene exists but its run has not started or is over, so leaving the
    // program then opens no pause overlay.
    GameScene* scene = GameScene::sharedGameScene();
    if (scene && scene->getIsGameStart() && !scene->getIsGameOver()) return scene;
    return nullptr;
}

bool startsInPlay() { return g_startStage >= 1 && g_startStage <= 3; }

engine::Scene* firstScene() {
    if (startsInPlay()) {
        // Set before the scene is built, so that a scene reading the switch while it is made finds
        // it on. Without the option the stored value stays as it is.
        if (g_startGhost) PlayRecords::setGhostSwitch(true);
        if (g_startPractice) {
            // The command line decides the speed, not the stored option.
            GameScene* practice = GameScene::sceneForPractice(g_startStage, 1);
            if (practice) practice->setPlaySpeed(g_startSlow ? PlayOptions::SLOW_SPEED : 1.0f);
            return practice;
        }
        return GameScene::sceneWithGameMode(g_startSlow ? GAME_MODE_SLOW : GAME_MODE_NORMAL, g_startStage);
    }
    return TitleLayer::scene();
}

}  // namespace

const std::vector<std::string>& GameApplication::searchPaths() {
    static const std::vector<std::string> paths = {"particle", "images", "data", "fonts", "sounds", "images/stage"};
    return paths;
}

const std::vector<std::string>& GameApplication::launchSheets() {
    static const std::vector<std::string> sheets = {"main_gameimage_1.plist", "main_gameimage_2.plist",
                                                    "help_gameimage.plist"};
    return sheets;
}

const std::string& GameApplication::selectSheet() {
    static const std::string sheet = "main_gameimage_2.plist";
    return sheet;
}

void GameApplication::preloadLaunchPictures() {
    // Set here as well as in launching, because a window may call this before launching has set
    // any path, and the sheets are named by bare file name.
    engine::FileUtils::getInstance()->setSearchPaths(searchPaths());
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Launching uses the same test to register the select sheet without reading its pixels. The
    // two must stay in step, or a picture that is not drawn yet is decoded early, or a needed one
    // is not ready.
    for (const std::string& sheet : launchSheets())
        if (!startsInPlay() || sheet != selectSheet()) frames->preloadTextureOfFile(sheet);
    if (!startsInPlay()) frames->preloadTextureOfFile(TitleLayer::SHEET);
}

engine::Size GameApplication::designSizeForFrame(const engine::Size& frameSize) {
    if (frameSize.width < frameSize.height) return {PORTRAIT_DESIGN_WIDTH, PORTRAIT_DESIGN_HEIGHT};
    return {PORTRAIT_DESIGN_HEIGHT, PORTRAIT_DESIGN_WIDTH};
}

GameApplication::GameApplication() { registerGameScreens(); }

void GameApplication::setStartStage(int stage) { g_startStage = stage; }
int GameApplication::getStartStage() { return g_startStage; }
void GameApplication::setStartPractice(bool practice) { g_startPractice = practice; }
void GameApplication::setStartSlow(bool slow) { g_startSlow = slow; }
void GameApplication::setStartGhost(bool ghost) { g_startGhost = ghost; }

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    engine::View* view = director->getOpenGLView();
    if (!view) {
        view = new engine::View("Game");
        director->setOpenGLView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(FRAME_INTERVAL);

    const engine::Size frame = view->getFrameSize();
    const bool portrait = frame.width < frame.height;
    const engine::Size design = designSizeForFrame(frame);
    const std::vector<std::string>& paths = searchPaths();
    // 960 and 640 are the design heights at the 2x sheets' pixel size: the factor is 2 either way.
    director->setContentScaleFactor((portrait ? 960.0f : 640.0f) / design.height);
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::FixedWidth);
    engine::FileUtils::getInstance()->setSearchPaths(paths);
    preloadLaunchPictures();

    // Asked for only after the design resolution is set, since the window size depends on it.
    const engine::Size win = director->getWinSize();
    setWindowSize(win.width, win.height);

    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& sheet : launchSheets()) {
        if (startsInPlay() && sheet == selectSheet())
            frames->addSpriteFramesReadingPixelsOnFirstDraw(sheet);
        else
            frames->addSpriteFramesWithFile(sheet);
    }

    if (engine::Scene* scene = firstScene()) {
        director->runWithScene(scene);
    } else {
        ENGINE_LOG_ERROR("APP", "%s: the first scene could not be built", g_startStage ? "GameScene" : "TitleLayer");
    }
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    // The run is paused first, so that it is already behind its overlay when the engine stops;
    // applicationWillEnterForeground() counts on that when it leaves the run frozen.
    if (GameScene* scene = runInProgress()) scene->pauseGame(false);
    engine::Director* director = engine::Director::getInstance();
    director->pause();
    director->stopAnimation();
    SoundManager::getInstance()->pauseAll();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director* director = engine::Director::getInstance();
    if (runInProgress()) {
        // The run stays frozen under the pause overlay opened on the way out; the overlay's
        // back-to-game button resumes the engine and the music.
        director->pause();
        director->startAnimation();
        return;
    }
    director->resume();
    SoundManager::getInstance()->resumeAll();
    director->startAnimation();
}

void initGameLibrary() {
    ENGINE_LOG_DEBUG("main", "initGameLibrary: creating the application");
    // The new object is made before the old one goes, so the engine's live application is
    // always the newest.
    auto application = std::make_unique<GameApplication>();
    g_application = std::move(application);
}

GameApplication* getGameApplication() { return g_application.get(); }

// After this getGameApplication() returns null again; a second call does nothing.
void shutdownGameLibrary() { g_application.reset(); }
