#include <SDL.h>
#include <engine/Director.h>
#include <engine/Log.h>
#include <engine/Platform.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/View.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/PlatformCore.h"

namespace engine {

namespace {

constexpr int MAX_TOUCHES = 15;
// While in the background the loop only waits for the event that brings it back.
constexpr int BACKGROUND_WAIT_MS = 100;

// Maps the platform's pointers (the mouse, and each finger of each touch device) to the small
// touch ids 0 to 14 the engine uses: the lowest free id, held until the pointer lifts.
class TouchIdMap {
public:
    static constexpr SDL_TouchID MOUSE_DEVICE = -2;  // SDL itself uses -1 for mouse-made touches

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

// The largest 9:16 portrait window that fits in 90 % of the display's usable area, leaving
// room for the window decorations.
void fitPortraitFrame(int& width, int& height) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        width = 450;
        height = 800;
        return;
    }
    double maxWidth = usable.w * 0.9;
    double maxHeight = usable.h * 0.9;
    double fittedHeight = std::min(maxHeight, maxWidth * 16.0 / 9.0);
    height = std::max(16, static_cast<int>(fittedHeight));
    width = std::max(9, static_cast<int>(fittedHeight * 9.0 / 16.0));
}

class WindowLoop {
public:
    WindowLoop(Application& app, const WindowOptions& options) : core_(app), options_(options) {}

    int run() {
        if (!open()) return 1;
        if (!core_.launch(frame_, std::move(backend_))) return 1;
        pump();
        return 0;
    }

    ~WindowLoop() {
        core_.shutdown();
        backend_.reset();  // a renderer that never reached the core goes before its window
        if (window_) SDL_DestroyWindow(window_);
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
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
            ENGINE_LOG_ERROR("PLATFORM", "window: cannot start SDL video: %s", SDL_GetError());
            return false;
        }
        videoStarted_ = true;
        int width = static_cast<int>(options_.frameSize.width);
        int height = static_cast<int>(options_.frameSize.height);
        if (width <= 0 || height <= 0) fitPortraitFrame(width, height);
        window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                   height, SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            ENGINE_LOG_ERROR("PLATFORM", "window: cannot create a %d x %d window: %s", width, height, SDL_GetError());
            return false;
        }
        std::string error;
        backend_ = createWindowRenderBackend(window_, &error);
        if (!backend_) {
            ENGINE_LOG_ERROR("PLATFORM", "window: no renderer: %s", error.c_str());
            return false;
        }
        frame_ = measureFrame();
        return true;
    }

    // The frame is the drawable size in device pixels, which is larger than the window's size
    // in screen coordinates on high-density displays. The window is not resizable, so it is
    // measured once.
    Size measureFrame() const {
        Size output = backend_->getOutputSize();
        if (output.width <= 0 || output.height <= 0) {
            int w = 0;
            int h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            output = Size(static_cast<float>(w), static_cast<float>(h));
        }
        return output;
    }

    Vec2 toDesign(float pixelX, float pixelY) const {
        View* view = Director::getInstance()->getOpenGLView();
        return view ? view->frameToDesign(pixelX, pixelY) : Vec2(pixelX, pixelY);
    }

    // Mouse positions are in window coordinates; the view wants drawable pixels.
    Vec2 mouseToDesign(int x, int y) const {
        int windowW = 0;
        int windowH = 0;
        SDL_GetWindowSize(window_, &windowW, &windowH);
        float sx = windowW > 0 ? frame_.width / static_cast<float>(windowW) : 1.0f;
        float sy = windowH > 0 ? frame_.height / static_cast<float>(windowH) : 1.0f;
        return toDesign(static_cast<float>(x) * sx, static_cast<float>(y) * sy);
    }

    // Finger positions are normalised to the window (0 to 1).
    Vec2 fingerToDesign(float x, float y) const { return toDesign(x * frame_.width, y * frame_.height); }

    void goBackground() {
        core_.enterBackground();
        touches_.clear();  // the core cancelled them
    }

    void goForeground() {
        if (!core_.isInBackground()) return;
        core_.enterForeground();
        freshDelta_ = true;  // the time spent in the background is not a frame's time
    }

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
                switch (event.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                        goBackground();
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        goForeground();
                        break;
                    case SDL_WINDOWEVENT_CLOSE:
                        running_ = false;
                        break;
                    default:
                        break;
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                if (event.key.repeat) break;
                KeyCode key = toKeyCode(event.key.keysym.sym);
                if (key != KeyCode::None) core_.key(key, event.type == SDL_KEYDOWN);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                if (touches_.find(TouchIdMap::MOUSE_DEVICE, 0) >= 0) break;
                pointerDown(TouchIdMap::MOUSE_DEVICE, 0, mouseToDesign(event.button.x, event.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (event.motion.which == SDL_TOUCH_MOUSEID) break;
                pointerMove(TouchIdMap::MOUSE_DEVICE, 0, mouseToDesign(event.motion.x, event.motion.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
                pointerUp(TouchIdMap::MOUSE_DEVICE, 0, mouseToDesign(event.button.x, event.button.y));
                break;
            case SDL_FINGERDOWN:
                if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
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

    static KeyCode toKeyCode(SDL_Keycode sym) {
        switch (sym) {
            case SDLK_ESCAPE:
            case SDLK_BACKSPACE:
            case SDLK_AC_BACK:
                return KeyCode::Back;
            case SDLK_RETURN:
            case SDLK_KP_ENTER:
                return KeyCode::Enter;
            case SDLK_SPACE:
                return KeyCode::Space;
            default:
                return KeyCode::None;
        }
    }

    void pointerDown(SDL_TouchID device, SDL_FingerID finger, const Vec2& point) {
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
        touches_.release(id);
    }

    void pump() {
        const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
        Uint64 lastFrame = SDL_GetPerformanceCounter();
        Uint64 nextFrameAt = lastFrame;
        unsigned frames = 0;
        while (running_) {
            SDL_Event event;
            while (running_ && SDL_PollEvent(&event)) handle(event);
            if (!running_) break;
            if (core_.isInBackground()) {
                if (SDL_WaitEventTimeout(&event, BACKGROUND_WAIT_MS)) handle(event);
                continue;
            }

            Director* director = Director::getInstance();
            const Uint64 now = SDL_GetPerformanceCounter();
            float dt = static_cast<float>(static_cast<double>(now - lastFrame) / frequency);
            // After startAnimation (or coming back from the background) the time spent stopped
            // is not a frame's time: that frame steps by zero and measuring starts again.
            if (director->isFreshDeltaRequested() || freshDelta_) {
                director->clearFreshDeltaRequest();
                freshDelta_ = false;
                dt = 0.0f;
                nextFrameAt = now;
            }
            lastFrame = now;
            if (options_.beforeFrame && !options_.beforeFrame()) break;
            core_.runFrame(dt);
            if (options_.maxFrames != 0 && ++frames >= options_.maxFrames) break;

            // Pace to the director's interval against a running deadline, so that sleeping in
            // whole milliseconds does not drift; a frame that overran starts a new schedule.
            const double interval = std::max(0.0, director->getAnimationInterval());
            nextFrameAt += static_cast<Uint64>(interval * frequency);
            const Uint64 after = SDL_GetPerformanceCounter();
            if (after < nextFrameAt) {
                SDL_Delay(static_cast<Uint32>(static_cast<double>(nextFrameAt - after) * 1000.0 / frequency));
            } else {
                nextFrameAt = after;
            }
        }
    }

    PlatformCore core_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<RenderBackend> backend_;  // handed to the core at launch
    Size frame_;
    TouchIdMap touches_;
    bool videoStarted_ = false;
    bool running_ = true;
    bool freshDelta_ = false;
};

}  // namespace

int runWindowLoop(Application& app, const WindowOptions& options) {
    WindowLoop loop(app, options);
    return loop.run();
}

bool isDisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0)) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    const char* current = SDL_GetCurrentVideoDriver();
    bool real = current && std::strcmp(current, "dummy") != 0 && std::strcmp(current, "offscreen") != 0 &&
                SDL_GetNumVideoDisplays() > 0;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return real;
}

bool setClipboardText(const std::string& text) {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        ENGINE_LOG_ERROR("PLATFORM", "clipboard: cannot set the text: %s", SDL_GetError());
        return false;
    }
    return true;
}

}  // namespace engine
