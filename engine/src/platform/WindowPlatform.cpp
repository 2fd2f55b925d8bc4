#include <engine/Director.h>
#include <engine/FramePacer.h>
#include <engine/Log.h>
#include <engine/Platform.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/View.h>
#include <engine/WindowLayout.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/PlatformCore.h"

namespace engine {

namespace {

constexpr int MAX_TOUCHES = 15;

// The video subsystem a display check found working, kept for the window that usually follows:
// connecting to the display server costs as much again as the check itself.
bool g_checkHoldsVideo = false;
// While in the background the loop only waits for the event that brings it back.
constexpr int BACKGROUND_WAIT_MS = 100;

// Maps the platform's pointers (the mouse, and each finger of each touch device) to the small
// touch ids 0 to 14 the engine uses: the lowest free id, held until the pointer lifts.
class TouchIdMap {
public:
    static constexpr SDL_TouchID MOUSE_DEVICE = -2;  // SDL itself uses -1 for mouse-made touches

    // Does not check whether the pointer already has an id; the mouse case in handle calls find
    // first for that. With ids 0 and 1 held and 0 lifted, the next pointer gets 0 again.
    int acquire(SDL_TouchID device, SDL_FingerID finger) {
        for (int i = 0; i < MAX_TOUCHES; ++i) {
            if (!slots_[i].used) {
                slots_[i] = {true, device, finger};
                return i;
            }
        }
        return -1;  // more pointers than ids: the extra one is ignored until one lifts
    }
    int find(SDL_TouchID device, SDL_FingerID finger) const {
        for (int i = 0; i < MAX_TOUCHES; ++i) {
            // The used flag has to be tested, because release leaves the old device and finger in
            // the slot.
            if (slots_[i].used && slots_[i].device == device && slots_[i].finger == finger) return i;
        }
        return -1;
    }
    void release(int id) {
        if (id >= 0 && id < MAX_TOUCHES) slots_[id].used = false;
    }
    void clear() { slots_ = {}; }

private:
    struct Slot {
        bool used = false;
        SDL_TouchID device = 0;
        SDL_FingerID finger = 0;
    };
    std::array<Slot, MAX_TOUCHES> slots_{};
};

// The display's refresh rate in hertz, 0 when SDL does not know it.
int displayRefreshRate(SDL_Window* window) {
    SDL_DisplayMode mode;
    const int display = SDL_GetWindowDisplayIndex(window);
    // The pacer takes 0 as an unknown rate and keeps its defaults.
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate;
}

// The counter starts at an arbitrary point, so only differences between two readings mean
// anything.
double secondsNow() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

class WindowLoop {
public:
    WindowLoop(Application& app, const WindowOptions& options) : core_(app), options_(options) {
        // A game design counts only when both sides are positive. Otherwise the frame's shape is
        // used at a width of 320, and with no frame size either that comes to 320 x 569.
        design_ = options_.gameDesign.width > 0 && options_.gameDesign.height > 0
                      ? options_.gameDesign
                      : gameDesignForFrame(options_.frameSize, 320.0f);
    }

    // Returns the exit code: 1 when the window or the application could not start, 0 after a
    // normal end of the loop.
    int run() {
        if (!open()) return 1;
        // The frame worked out in open goes along, so the view has its size before the
        // application's launch code runs. From here on backend_ is empty.
        if (!core_.launch(viewport_.frame, std::move(backend_))) return 1;
        // Has to follow launch, since it reaches the backend through the core's renderer. It also
        // fills output_, which the first pointer event in the pump needs.
        applyLayout();
        pump();
        // Resizing only updates windowedSize_, so the final size is handed over here.
        saveState();
        return 0;
    }

    ~WindowLoop() {
        // Members are destroyed after this body has run, when the window would already be gone.
        // The explicit shutdown makes textures, renderer and backend go while it still exists.
        core_.shutdown();
        backend_.reset();  // a renderer that never reached the core goes before its window
        // Controllers are closed before their subsystem is shut down.
        for (SDL_GameController* controller : controllers_) SDL_GameControllerClose(controller);
        if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        if (window_) SDL_DestroyWindow(window_);
        // SDL counts the starts of each subsystem, so these flags must match the ones in open.
        if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        // The last user of SDL also frees its global state (the desktop bus connection, hints).
        if (videoStarted_ && SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }

private:
    bool open() {
        // Touches come from finger events and clicks from mouse events; neither should be
        // synthesised from the other, or one press would arrive twice.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        // Before SDL, the renderer and the sound device start their threads, which inherit it.
        requestShortTimeSlices();
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            ENGINE_LOG_ERROR("PLATFORM", "window: cannot start SDL video: %s", SDL_GetError());
            return false;
        }
        videoStarted_ = true;
        if (g_checkHoldsVideo) {
            g_checkHoldsVideo = false;
            SDL_QuitSubSystem(SDL_INIT_VIDEO);  // the check's share: the window's keeps it running
        }
        SDL_Rect usable{0, 0, 0, 0};
        if (SDL_GetDisplayUsableBounds(0, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
        const Size request = options_.frameSize.width > 0 ? options_.frameSize : options_.windowSize;
        int width = 0;
        int height = 0;
        fitWindowToScreen(request, design_, usable.w, usable.h, width, height);
        // Made as a window and switched to fullscreen once it is on screen: a window made (or
        // switched) fullscreen before it is mapped can stay unmapped under an X window manager.
        // It is shown once its size hints and renderer are set, so the window manager is asked
        // to map it once, as it will stay, rather than see it changed while it maps it.
        const Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_RESIZABLE;
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, flags);
        if (!window_) {
            ENGINE_LOG_ERROR("PLATFORM", "window: cannot create a %d x %d window: %s", width, height, SDL_GetError());
            return false;
        }
        windowedSize_ = Size(static_cast<float>(width), static_cast<float>(height));
        fullscreenPending_ = options_.fullscreen;
        // Small enough for any screen, large enough to read the buttons.
        SDL_SetWindowMinimumSize(window_, 160, 160);
        std::string error;
        backend_ = createWindowRenderBackend(window_, &error);
        if (!backend_) {
            ENGINE_LOG_ERROR("PLATFORM", "window: no renderer: %s", error.c_str());
            return false;
        }
        pacer_ = FramePacer(displayRefreshRate(window_));
        // A renderer that cannot wait for the display (SDL's software one) is paced by the clock.
        if (!backend_->setVsync(pacer_.usesVsync()) && pacer_.usesVsync()) pacer_ = FramePacer(0);
        SDL_ShowWindow(window_);
        viewport_ = letterboxGame(outputWidth(backend_.get()), outputHeight(backend_.get()), design_);
        return true;
    }

    static int outputWidth(RenderBackend* backend) { return static_cast<int>(backend->getOutputSize().width); }
    static int outputHeight(RenderBackend* backend) { return static_cast<int>(backend->getOutputSize().height); }

    // After launch the core owns the backend, so it is found through the renderer; null when there
    // is none.
    RenderBackend* backend() const {
        Renderer* renderer = core_.getRenderer();
        return renderer ? renderer->getBackend() : nullptr;
    }

    // The drawable is measured in device pixels, which are more than the window's screen
    // coordinates on high-density displays.
    void applyLayout() {
        layoutPending_ = false;
        RenderBackend* target = backend();
        if (!target) return;
        Size output = target->getOutputSize();
        // A backend that reports no size is replaced by the window's size, which is in screen
        // coordinates.
        if (output.width <= 0 || output.height <= 0) {
            int w = 0;
            int h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            output = Size(static_cast<float>(w), static_cast<float>(h));
        }
        output_ = output;
        viewport_ = letterboxGame(static_cast<int>(output.width), static_cast<int>(output.height), design_);
        target->setViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
        if (View* view = Director::getInstance()->getOpenGLView()) {
            // When the viewport has no area, as with a zero-sized drawable, the view keeps the
            // frame it had.
            if (viewport_.width > 0 && viewport_.height > 0) view->setFrameSize(viewport_.frame);
        }
        // The changed viewport needs a picture even when no step is due or the game is frozen in
        // the background.
        redrawPending_ = true;
    }

    void redraw() {
        redrawPending_ = false;
        if (!core_.getRenderer()) return;
        Director::getInstance()->drawScene();
        noteFirstPresent();
    }

    void noteFirstPresent() {
        if (presented_) return;
        presented_ = true;
        if (options_.afterFirstPresent) options_.afterFirstPresent();
    }

    // A drawable pixel (y down) to a design point, through the letterbox.
    Vec2 toDesign(float pixelX, float pixelY) const {
        // With a 960 pixel wide viewport starting at x 60, pixel 220 is 160 in the frame, which
        // the view turns into 53.3 of 320 design points. Points on the bars are not clipped and
        // fall outside the design.
        const float x = pixelX - static_cast<float>(viewport_.x);
        const float y = pixelY - static_cast<float>(viewport_.y);
        View* view = Director::getInstance()->getOpenGLView();
        return view ? view->frameToDesign(x, y) : Vec2(x, y);
    }

    // Mouse positions are in window coordinates; the drawable may have more pixels.
    Vec2 mouseToDesign(int x, int y) const {
        int windowW = 0;
        int windowH = 0;
        SDL_GetWindowSize(window_, &windowW, &windowH);
        // In a window 800 wide with 1600 drawable pixels the factor is 2, so a click at x 100 is
        // at pixel 200.
        float sx = windowW > 0 ? output_.width / static_cast<float>(windowW) : 1.0f;
        float sy = windowH > 0 ? output_.height / static_cast<float>(windowH) : 1.0f;
        return toDesign(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
    }

    // Finger positions are normalised to the window (0 to 1).
    Vec2 fingerToDesign(float x, float y) const { return toDesign(x * output_.width, y * output_.height); }

    void goBackground() {
        core_.enterBackground();
        // Every id is free again, and a later move or lift of an old pointer finds no id and is
        // ignored.
        touches_.clear();  // the core cancelled them
    }

    void goForeground() {
        // Focus events can arrive when the game was not in the background; those must not reset
        // its timing.
        if (!core_.isInBackground()) return;
        core_.enterForeground();
        freshDelta_ = true;  // the time spent in the background is not game time
    }

    void toggleFullscreen() {
        const bool wanted = !fullscreen_;
        // Desktop fullscreen covers the screen without changing the display mode. fullscreen_
        // changes only after SDL accepts the switch, so a failed one leaves the state as it was.
        if (SDL_SetWindowFullscreen(window_, wanted ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            ENGINE_LOG_ERROR("PLATFORM", "window: cannot %s fullscreen: %s", wanted ? "enter" : "leave",
                             SDL_GetError());
            return;
        }
        fullscreen_ = wanted;
        layoutPending_ = true;
        // Saved right away and not only at the end of the run.
        saveState();
    }

    void saveState() const {
        // Passes the last size outside fullscreen, not the current one, so a fullscreen session
        // does not replace the windowed size with the screen's.
        if (options_.saveWindowState) options_.saveWindowState(windowedSize_, fullscreen_);
    }

    void handleWindowEvent(const SDL_WindowEvent& window) {
        switch (window.event) {
            case SDL_WINDOWEVENT_MINIMIZED:
            // Minimising can bring both events; the core ignores the second one.
            case SDL_WINDOWEVENT_FOCUS_LOST:
                goBackground();
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_FOCUS_GAINED:
                goForeground();
                layoutPending_ = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED: {
                // The window manager may change fullscreen itself (its own key or menu).
                fullscreen_ = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
                // In fullscreen the size is the screen's, and storing it would lose the size to
                // return to.
                if (!fullscreen_) {
                    int w = 0;
                    int h = 0;
                    SDL_GetWindowSize(window_, &w, &h);
                    windowedSize_ = Size(static_cast<float>(w), static_cast<float>(h));
                }
                layoutPending_ = true;
                break;
            }
            case SDL_WINDOWEVENT_EXPOSED:
                redrawPending_ = true;
                break;
            case SDL_WINDOWEVENT_CLOSE:
                running_ = false;
                break;
            default:
                break;
        }
    }

    // The filter sees presses and releases alike, and returning true keeps the key from the game.
    // Keys without a mapping stop before it.
    void deliverKey(KeyCode key, bool pressed) {
        if (key == KeyCode::None) return;
        if (options_.keyFilter && options_.keyFilter(key, pressed)) return;
        core_.key(key, pressed);
    }

    void handleKey(const SDL_KeyboardEvent& key, bool pressed) {
        const SDL_Keycode sym = key.keysym.sym;
        const bool enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
        // Repeats are excluded, or holding the keys would switch back and forth. F11 needs no
        // swallowing of its release, because it maps to no key code.
        if (pressed && !key.repeat && (sym == SDLK_F11 || (enter && (key.keysym.mod & KMOD_ALT)))) {
            // The Enter of Alt+Enter is the window's: its release goes nowhere either.
            if (enter) swallowEnterRelease_ = true;
            toggleFullscreen();
            return;
        }
        // Alt may be lifted before Enter, so the release can't be recognised by its modifiers; the
        // flag set at the press decides. It covers one release.
        if (!pressed && enter && swallowEnterRelease_) {
            swallowEnterRelease_ = false;
            return;
        }
        // A held key reaches the game as one press and one release.
        if (key.repeat) return;
        deliverKey(toKeyCode(sym, key.keysym.mod), pressed);
    }

    static KeyCode toKeyCode(SDL_Keycode sym, Uint16 mod) {
        if (sym == SDLK_TAB) return (mod & KMOD_SHIFT) ? KeyCode::BackTab : KeyCode::Tab;
        // Several keys share one code, so Escape and Backspace both act as Back. A key not listed
        // gives None, which deliverKey drops.
        static const std::pair<SDL_Keycode, KeyCode> keys[] = {
            {SDLK_ESCAPE, KeyCode::Back},
            {SDLK_BACKSPACE, KeyCode::Back},
            {SDLK_AC_BACK, KeyCode::Back},
            {SDLK_RETURN, KeyCode::Enter},
            {SDLK_KP_ENTER, KeyCode::Enter},
            {SDLK_SPACE, KeyCode::Space},
            {SDLK_UP, KeyCode::UpArrow},
            {SDLK_DOWN, KeyCode::DownArrow},
            {SDLK_LEFT, KeyCode::LeftArrow},
            {SDLK_RIGHT, KeyCode::RightArrow},
            {SDLK_p, KeyCode::P},
            {SDLK_w, KeyCode::W},
        };
        for (const auto& [from, to] : keys) {
            if (from == sym) return to;
        }
        return KeyCode::None;
    }

    // The overload for controller buttons. B becomes the same Back as Escape on the keyboard, so
    // the game handles both in one place.
    static KeyCode toKeyCode(Uint8 button) {
        static const std::pair<Uint8, KeyCode> buttons[] = {
            {SDL_CONTROLLER_BUTTON_A, KeyCode::PadA},
            {SDL_CONTROLLER_BUTTON_B, KeyCode::Back},
            {SDL_CONTROLLER_BUTTON_START, KeyCode::PadStart},
            {SDL_CONTROLLER_BUTTON_DPAD_UP, KeyCode::PadUp},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, KeyCode::PadDown},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, KeyCode::PadLeft},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, KeyCode::PadRight},
        };
        for (const auto& [from, to] : buttons) {
            if (from == button) return to;
        }
        return KeyCode::None;
    }

    // Controllers are looked for after the first frame is up, so scanning the devices does not
    // delay the first picture; SDL then reports the ones already plugged in as added.
    void startControllers() {
        if (controllersStarted_) return;
        controllersStarted_ = true;
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            ENGINE_LOG_ERROR("PLATFORM", "game controllers: %s", SDL_GetError());
            // The destructor must not stop a subsystem that did not start, and the separate failed
            // flag keeps the pump from trying again on each pass.
            controllersStarted_ = false;
            controllersFailed_ = true;
        }
    }

    void addController(int deviceIndex) {
        // SDL counts opens of one device and returns the same pointer again, which is how the loop
        // below recognises a controller it already has.
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (!controller) {
            ENGINE_LOG_ERROR("PLATFORM", "game controller %d: %s", deviceIndex, SDL_GetError());
            return;
        }
        for (SDL_GameController* known : controllers_) {
            if (known == controller) {
                SDL_GameControllerClose(controller);  // already open: drop the second reference
                return;
            }
        }
        controllers_.push_back(controller);
    }

    void removeController(SDL_JoystickID id) {
        for (size_t i = 0; i < controllers_.size(); ++i) {
            // A removal event carries the instance id, whereas an added event carries a device
            // index. The two are different numbers, so each open controller is asked for its
            // instance id.
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controllers_[i])) == id) {
                SDL_GameControllerClose(controllers_[i]);
                controllers_.erase(controllers_.begin() + static_cast<long>(i));
                return;
            }
        }
    }

    // Handles one event, both for the polling loop and for the event that ends a wait in the
    // background.
    void handle(const SDL_Event& event) {
        switch (event.type) {
            case SDL_QUIT:
                running_ = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                goBackground();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                goForeground();
                break;
            case SDL_WINDOWEVENT:
                handleWindowEvent(event.window);
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                handleKey(event.key, event.type == SDL_KEYDOWN);
                break;
            case SDL_CONTROLLERDEVICEADDED:
                addController(event.cdevice.which);
                break;
            case SDL_CONTROLLERDEVICEREMOVED:
                removeController(event.cdevice.which);
                break;
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                // The core would drop the button anyway, but the key filter would still be called;
                // the check keeps it quiet in the background too.
                if (!core_.isInBackground())
                    deliverKey(toKeyCode(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN);
                break;
            case SDL_MOUSEBUTTONDOWN:
                // Mouse events that SDL makes from touches are dropped, as the finger events
                // already deliver them. Only the left button acts as a touch.
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                // All mice share one pointer, so a second press while it is down must not take
                // another id.
                if (touches_.find(TouchIdMap::MOUSE_DEVICE, 0) >= 0) break;
                // Called before pointerDown checks for the background or a free id, so it also
                // hears presses that never become touches.
                if (options_.onPointerDown) options_.onPointerDown();
                pointerDown(TouchIdMap::MOUSE_DEVICE, 0, mouseToDesign(event.button.x, event.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID) break;
                // With no button down the mouse has no id, so plain hovering goes no further than
                // pointerMove.
                pointerMove(TouchIdMap::MOUSE_DEVICE, 0, mouseToDesign(event.motion.x, event.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                pointerUp(TouchIdMap::MOUSE_DEVICE, 0, mouseToDesign(event.button.x, event.button.y));
                break;
            case SDL_FINGERDOWN:
                // The counterpart of the mouse check: fingers that SDL makes from the mouse are
                // dropped.
                if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                if (options_.onPointerDown) options_.onPointerDown();
                pointerDown(event.tfinger.touchId, event.tfinger.fingerId,
                            fingerToDesign(event.tfinger.x, event.tfinger.y));
                break;
            case SDL_FINGERMOTION:
                if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                pointerMove(event.tfinger.touchId, event.tfinger.fingerId,
                            fingerToDesign(event.tfinger.x, event.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
                pointerUp(event.tfinger.touchId, event.tfinger.fingerId,
                          fingerToDesign(event.tfinger.x, event.tfinger.y));
                break;
            default:
                break;
        }
    }

    void pointerDown(SDL_TouchID device, SDL_FingerID finger, const Vec2& point) {
        // Checked before acquire, so that no id is taken for a touch the core would drop.
        if (core_.isInBackground()) return;
        int id = touches_.acquire(device, finger);
        if (id >= 0) core_.touchDown(id, point);
    }

    void pointerMove(SDL_TouchID device, SDL_FingerID finger, const Vec2& point) {
        int id = touches_.find(device, finger);
        if (id >= 0) core_.touchMove(id, point);
    }

    void pointerUp(SDL_TouchID device, SDL_FingerID finger, const Vec2& point) {
        int id = touches_.find(device, finger);
        if (id < 0) return;
        core_.touchUp(id, point);
        // Freed after the engine has seen the touch end, so the id does not stand for two pointers
        // at once.
        touches_.release(id);
    }

    // Runs the steps the pacer owes; false when the loop should end.
    bool runSteps(int steps) {
        for (int i = 0; i < steps; ++i) {
            if (options_.beforeFrame && !options_.beforeFrame()) return false;
            // Only the last step of a pass is drawn: presenting waits for the display.
            const bool draw = i + 1 == steps;
            const unsigned framesBefore = core_.getFrameCount();
            core_.runFrame(static_cast<float>(FramePacer::STEP_SECONDS), draw);
            if (draw && core_.getFrameCount() != framesBefore && core_.getRenderer()) noteFirstPresent();
            if (options_.maxFrames != 0 && ++frames_ >= options_.maxFrames) return false;
        }
        return true;
    }

    void pump() {
        pacer_.restart(secondsNow());
        while (running_) {
            const double passStart = secondsNow();
            SDL_Event event;
            while (running_ && SDL_PollEvent(&event)) handle(event);
            if (!running_) break;
            if (layoutPending_) applyLayout();
            if (core_.isInBackground()) {
                // Frozen, but a window uncovered or resized shows the game again.
                if (redrawPending_) redraw();
                if (SDL_WaitEventTimeout(&event, BACKGROUND_WAIT_MS)) handle(event);
                continue;
            }
            const double eventsEnd = secondsNow();
            bool drew = false;

            Director* director = Director::getInstance();
            if (director->isFreshDeltaRequested() || freshDelta_) {
                director->clearFreshDeltaRequest();
                freshDelta_ = false;
                pacer_.restart(secondsNow());
            }
            const int steps = pacer_.stepsDue(eventsEnd);
            if (steps > 0) {
                redrawPending_ = false;
                drew = true;
                if (!runSteps(steps)) break;
            } else if (pacer_.usesVsync() || redrawPending_) {
                // On vertical sync every refresh is presented: waiting for it paces the loop.
                drew = true;
                redraw();
            }
            if (!controllersStarted_ && !controllersFailed_) startControllers();
            if (fullscreenPending_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN)) {
                fullscreenPending_ = false;
                toggleFullscreen();
            }

            const double worked = secondsNow();
            const double wait = pacer_.waitAfter(worked);
            if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
            if (options_.afterPass) reportPass(passStart, eventsEnd, worked, steps, drew);
        }
    }

    void reportPass(double passStart, double eventsEnd, double worked, int steps, bool drew) const {
        PassTimes times;
        times.events = eventsEnd - passStart;
        times.steps = steps;
        const Renderer* renderer = core_.getRenderer();
        if (drew && renderer) {
            times.draw = renderer->getLastDrawSeconds();
            times.present = renderer->getLastPresentSeconds();
        }
        times.update = std::max(0.0, worked - eventsEnd - times.draw - times.present);
        times.wait = secondsNow() - worked;
        options_.afterPass(times);
    }

    PlatformCore core_;
    WindowOptions options_;
    Size design_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<RenderBackend> backend_;  // handed to the core at launch
    GameViewport viewport_;
    Size output_;
    Size windowedSize_;
    FramePacer pacer_;
    TouchIdMap touches_;
    std::vector<SDL_GameController*> controllers_;
    unsigned frames_ = 0;
    bool videoStarted_ = false;
    bool controllersStarted_ = false;
    bool controllersFailed_ = false;
    bool running_ = true;
    bool freshDelta_ = false;
    bool fullscreen_ = false;
    bool layoutPending_ = false;
    bool redrawPending_ = false;
    bool swallowEnterRelease_ = false;
    bool fullscreenPending_ = false;  // to be made fullscreen once shown
    bool presented_ = false;          // a frame has been presented
};

}  // namespace

// Blocks until the loop ends. The options are copied, but the application is held by reference and
// must outlive the call; the loop is torn down before this returns.
int runWindowLoop(Application& app, const WindowOptions& options) {
    WindowLoop loop(app, options);
    return loop.run();
}

namespace {

// SDL's video drivers that open no window.
bool isWindowlessDriver(const char* name) {
    return name && (std::strcmp(name, "dummy") == 0 || std::strcmp(name, "offscreen") == 0);
}

}  // namespace

bool isDisplayUnlikely() {
    if (isWindowlessDriver(std::getenv("SDL_VIDEODRIVER"))) return true;
#if defined(__linux__) && !defined(__ANDROID__)
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return !(x && *x) && !(wayland && *wayland);
#else
    return false;
#endif
}

bool isDisplayAvailable() {
    if (g_checkHoldsVideo) return true;
    if (isWindowlessDriver(std::getenv("SDL_VIDEODRIVER"))) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* current = SDL_GetCurrentVideoDriver();
    const bool real = current && !isWindowlessDriver(current) && SDL_GetNumVideoDisplays() > 0;
    if (real) {
        g_checkHoldsVideo = true;
    } else {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    return real;
}

void releaseDisplayCheck() {
    if (!g_checkHoldsVideo) return;
    g_checkHoldsVideo = false;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

bool setClipboardText(const std::string& text) {
    // The clipboard belongs to the video subsystem, so without a running window this returns false
    // and logs nothing.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        ENGINE_LOG_ERROR("PLATFORM", "clipboard: cannot set the text: %s", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
