// The part every platform loop shares: launching the application, running one frame, and
// delivering input and lifecycle changes. The loops add only a source of time and input.
#pragma once

#include <engine/Events.h>
#include <engine/Types.h>

#include <memory>

namespace engine {

class Application;
class RenderBackend;
class Renderer;

class PlatformCore {
public:
    explicit PlatformCore(Application& app);
    // Calls shutdown().
    ~PlatformCore();

    // Gives the director a view of `frameSize` (named "Game" when it has none) and, when a
    // backend is given, a renderer on it; then calls applicationDidFinishLaunching. False (one
    // error line) when the application refused to launch.
    bool launch(const Size& frameSize, std::unique_ptr<RenderBackend> backend);
    bool isLaunched() const { return launched_; }

    // One frame of `dt` seconds, drawn unless `draw` is false; nothing before launch or while
    // in the background.
    void runFrame(float dt, bool draw = true);
    unsigned getFrameCount() const { return frames_; }

    // Input in design points; dropped before launch and while in the background.
    void touchDown(int id, const Vec2& point);
    void touchMove(int id, const Vec2& point);
    void touchUp(int id, const Vec2& point);
    void touchCancel(int id);
    void key(KeyCode key, bool pressed);

    // Each calls its application hook once per transition and ignores repeats.
    void enterBackground();
    void enterForeground();
    bool isInBackground() const { return background_; }

    Renderer* getRenderer() const { return renderer_.get(); }

    // Ends the director and drops the caches holding textures, then the renderer and backend
    // (textures must go before the backend that made them). Does nothing unless launch was
    // called; safe to call twice.
    void shutdown();

    PlatformCore(const PlatformCore&) = delete;
    PlatformCore& operator=(const PlatformCore&) = delete;

private:
    Application& app_;
    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<Renderer> renderer_;
    bool launched_ = false;
    bool background_ = false;
    bool started_ = false;  // launch was called, so shutdown has something to end
    unsigned frames_ = 0;
};

}  // namespace engine
