// The application object of the game: prepares the screen, the asset search paths and the
// shared sprite sheets when launching has finished, opens the title, and freezes and thaws the
// game around background and foreground. Exactly one exists per process; the host creates it
// through initGameLibrary().
#pragma once

#include <engine/Application.h>
#include <engine/Types.h>

#include <string>
#include <vector>

#include "ui/FontFiles.h"

class GameApplication : public engine::Application {
public:
    // The portrait design size in points; the landscape one swaps width and height.
    static constexpr float PORTRAIT_DESIGN_WIDTH = 320.0f;
    static constexpr float PORTRAIT_DESIGN_HEIGHT = 480.0f;
    static constexpr float FRAME_INTERVAL = 0.016666668f;

    // Registers the game's scene makers with Navigation.
    GameApplication();
    ~GameApplication() override = default;

    // Sets up the view, frame interval, design resolution, search paths and sprite sheets,
    // reports the window size to the host and runs the first scene; always returns true.
    bool applicationDidFinishLaunching() override;
    // Pauses a run in progress behind its pause overlay, then freezes the engine and all sound.
    void applicationDidEnterBackground() override;
    // Thaws the engine and sound, except under a paused run, which waits for the player.
    void applicationWillEnterForeground() override;

    // The asset search folders, in lookup order.
    static const std::vector<std::string>& searchPaths();
    // The sprite sheets loaded at launch and kept for the life of the process, in load order.
    static const std::vector<std::string>& launchSheets();
    // The launch sheet that only the stage select draws: a run started on the command line
    // registers its frames but reads its pixels only if the select is shown.
    static const std::string& selectSheet();
    // Starts decoding the pictures of the first frame (the launch sheets' textures and, when the
    // title comes first, the title's) on worker threads, so that they are ready by the time
    // launching needs them; a window calls it before it opens. Launching calls it too; the
    // pictures already decoding are left as they are.
    static void preloadLaunchPictures();
    // The design size for a frame in device pixels: 320 × 480 when the frame is taller than
    // wide, else 480 × 320 (a square frame included).
    static engine::Size designSizeForFrame(const engine::Size& frameSize);

    // Play-testing: when set to a stage 1 to 3 before launch, the first scene is the play scene
    // of that stage in the normal mode instead of the title; 0 restores the title.
    static void setStartStage(int stage);
    static int getStartStage();
    // Makes that first run a practice run.
    static void setStartPractice(bool practice);
    // Makes that first run a slow one: a slow run instead of a normal one, or a practice run at
    // the slow speed.
    static void setStartSlow(bool slow);
    // The --stage run turns the stored GHOST switch on first, as its press on the stage select does.
    static void setStartGhost(bool ghost);
};

// The library's initialisation, called once by the host when it loads the library: creates the
// one GameApplication. A second call destroys the first object and keeps the new one.
void initGameLibrary();
// The application made by initGameLibrary(), or null before it.
GameApplication* getGameApplication();
// Destroys the application (the program calls it before it exits).
void shutdownGameLibrary();
