// The platform loops that drive an Application: a headless one that tests and scripted runs step
// frame by frame, and one on an SDL2 window with real time and real input. Both run the same
// frame body; they differ only in where time and input come from.
#pragma once

#include <engine/Events.h>
#include <engine/Types.h>

#include <functional>
#include <memory>
#include <string>

namespace engine {

class Application;
class PlatformCore;
class Renderer;

// How the headless loop draws.
enum class HeadlessDrawing {
    Offscreen,  // SDL's software renderer on an RGB888 surface of the frame size (screenshots work)
    Null,       // the full drawing path into a backend that drops the geometry
    None,       // frames are stepped but nothing is drawn (the director has no renderer)
};

struct HeadlessOptions {
    Size frameSize{640, 1136};  // the view's frame in device pixels
    HeadlessDrawing drawing = HeadlessDrawing::Offscreen;
    // Open the sound device as a window does (SDL_AUDIODRIVER may name the driver; SDL's dummy
    // one when there is none). Off, the audio engine stays silent and opens nothing: every
    // call works and plays nothing.
    bool audio = false;
};

// No window: fixed frames of FRAME_SECONDS, stepped as fast as the caller asks. Input is injected
// in design points and reaches the game synchronously, as if it had arrived just before the next
// frame. While in the background no frames run (as on a phone, whose surface is gone).
class HeadlessPlatform {
public:
    static constexpr float FRAME_SECONDS = 1.0f / 60.0f;

    explicit HeadlessPlatform(Application& app, const HeadlessOptions& options = {});
    // Ends the director, drops cached textures and closes audio before the drawing backend goes.
    // The launch's audio setting is undone.
    ~HeadlessPlatform();

    // Sets up drawing, the view (named "Game", of the frame size, unless the director has one)
    // and audio (see HeadlessOptions::audio; an audio engine made earlier stays as it is), then
    // calls applicationDidFinishLaunching. False (one error line) when drawing
    // could not be set up or the application refused to launch.
    bool launch();
    bool isLaunched() const;

    // Runs one frame of FRAME_SECONDS; does nothing before launch or while in the background.
    void stepFrame();
    void stepFrames(unsigned count);
    // Frames run by this platform so far.
    unsigned getFrameCount() const;

    // Touches in design points (y up); ids 0 to 14.
    void touchDown(int id, const Vec2& point);
    void touchMove(int id, const Vec2& point);
    void touchUp(int id, const Vec2& point);
    void touchCancel(int id);
    void keyDown(KeyCode key);
    void keyUp(KeyCode key);
    // The back key pressed and released.
    void pressBack();

    // Cancels the touches in progress and calls applicationDidEnterBackground; nothing when
    // already in the background.
    void enterBackground();
    // Calls applicationWillEnterForeground; nothing unless in the background.
    void enterForeground();
    bool isInBackground() const;

    // Writes the last drawn frame as a PNG; false (one error line) without an off-screen
    // renderer or when writing fails.
    bool saveScreenshot(const std::string& pngPath);
    // The renderer frames are drawn with, or null with HeadlessDrawing::None.
    Renderer* getRenderer() const;

    HeadlessPlatform(const HeadlessPlatform&) = delete;
    HeadlessPlatform& operator=(const HeadlessPlatform&) = delete;

private:
    std::unique_ptr<PlatformCore> core_;
    HeadlessOptions options_;
    bool silencedAudio_ = false;     // this platform made the audio engine silent
    bool audioWasDisabled_ = false;  // the setting it replaced, restored when the platform goes
};

// Where one pass of the window loop spent its time, in seconds: delivering the events, running
// the steps (without their drawing), drawing the last of them (the scene walk and the draw calls),
// presenting it, and waiting for the next step. Steps is 0 for a pass that only redrew.
struct PassTimes {
    double events = 0;
    double update = 0;
    double draw = 0;
    double present = 0;
    double wait = 0;
    int steps = 0;
};

struct WindowOptions {
    // The requested window size in pixels, whose shape is also the game's when gameDesign is
    // empty; 0 × 0: windowSize, or the largest whole multiple of the game that fits the screen.
    // Either way the window fits the screen's usable area.
    Size frameSize{0, 0};
    // A window size remembered from an earlier run (screen coordinates), used without frameSize.
    Size windowSize{0, 0};
    bool fullscreen = false;  // start in borderless fullscreen
    // The game's design area in points: the window shows it letterboxed, scaled by whole
    // numbers where it fits (see letterboxGame). 0 × 0: 320 points wide in frameSize's shape.
    Size gameDesign{0, 0};
    std::string title = "Vornack";
    unsigned maxFrames = 0;  // 0: run until the window is closed
    // Called before every frame is run (not while in the background), after that frame's input
    // has been delivered; returning false ends the loop as a normal end.
    std::function<bool()> beforeFrame;
    // Sees every key and controller button before the engine; returning true keeps it from the
    // engine's keyboard listeners. Controller buttons arrive as Pad* codes, B as Back.
    std::function<bool(KeyCode key, bool pressed)> keyFilter;
    // Told after every pass of the loop (not while in the background) how its time went.
    std::function<void(const PassTimes&)> afterPass;
    // Called when a mouse button or finger goes down in the window.
    std::function<void()> onPointerDown;
    // Called once, right after the first frame has been presented (start-up measurements).
    std::function<void()> afterFirstPresent;
    // Told the windowed size (screen coordinates; the size to return to while fullscreen) and
    // whether the window is fullscreen, each time fullscreen is toggled and when the loop ends.
    std::function<void(const Size& windowSize, bool fullscreen)> saveWindowState;
};

// Runs the application in a resizable SDL2 window until it is closed (or maxFrames have run):
// fixed steps of FramePacer::STEP_SECONDS, 60 a second, presented on vertical sync where the
// display allows it; the game letterboxed in the drawable's real pixels and redrawn whenever the
// window is exposed or resized, also while paused; F11 and Alt+Enter toggle borderless
// fullscreen; mouse and fingers as touches; Escape and Backspace as the back key; game
// controllers as keys (see keyFilter); minimised or unfocused as the background. Returns the
// process exit status: 0 after a normal end, 1 (one error line) when the window or the launch
// failed.
int runWindowLoop(Application& app, const WindowOptions& options = {});

// Asks the kernel to run the calling thread, and the threads it starts afterwards, in short time
// slices; the window loop does it for its own thread before anything starts. A frame loop sleeps
// most of each frame and needs its core the moment its timer fires: on a busy machine Linux's fair
// scheduler otherwise lets the task already on that core run on for its own slice (3 ms and more)
// first, which pushes the frame past its refresh. A shorter slice is no larger share of the
// machine, only the same share in smaller pieces, so it needs no privilege. Kernels before 6.12
// accept and ignore it. False where there is no such request, for a thread under a policy other
// than the normal one (which it keeps), or when the kernel refused; the thread is unchanged then.
bool requestShortTimeSlices();

// True when a window can be opened here: a display is reachable and SDL's video driver is not
// the dummy one. A display found stays connected for the window loop, which takes it over;
// releaseDisplayCheck() lets it go when no window follows.
bool isDisplayAvailable();
void releaseDisplayCheck();
// True when the environment makes a window unlikely before anything is tried: SDL_VIDEODRIVER
// names the dummy or offscreen driver, or (on Linux) neither DISPLAY nor WAYLAND_DISPLAY is set.
bool isDisplayUnlikely();

// Puts UTF-8 text on the system clipboard; false without a window (SDL's video not running, as
// in headless runs, where it does nothing) or, with one error line, when SDL refuses it.
bool setClipboardText(const std::string& text);

}  // namespace engine
