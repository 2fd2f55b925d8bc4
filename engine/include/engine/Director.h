// The director: runs scenes frame by frame and owns the engine's shared machinery.
#pragma once

#include <engine/ContentScale.h>
#include <engine/Types.h>

#include <functional>
#include <memory>

namespace engine {

class ActionManager;
class EventDispatcher;
class Machinery;
class Renderer;
class Scene;
class Scheduler;
class TouchInput;
class View;

class Director {
public:
    // The one director, made on first use.
    static Director* getInstance();
    // Ends the running scene and frees everything the director owns (tests call it between cases).
    static void destroyInstance();

    // --- scenes ------------------------------------------------------------------------------
    // Starts the first scene (retained); with a scene already running it is a replaceScene. A
    // null scene is refused with a "DIRECTOR" error line.
    void runWithScene(Scene* scene);
    // Takes effect at the next frame; pass a TransitionFade for a faded change.
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const;
    // True while a TransitionFade is running.
    bool isInTransition() const;

    // --- time --------------------------------------------------------------------------------
    // One frame: unless paused, step the scheduler (actions, updates, timers) with dt; switch to
    // a pending scene; draw the running scene if a renderer is set; drain the autorelease pool.
    // Does nothing while the animation is stopped. With `draw` false the frame is stepped but
    // not drawn (a loop catching up draws only its last step).
    void mainLoop(float dt, bool draw = true);
    // Called after every scheduler step of mainLoop, outside the step, so it may step the
    // scheduler itself. One observer at a time: a new one replaces the one before, and
    // removeStepObserver removes it only for the owner that set it.
    void setStepObserver(const void* owner, std::function<void()> observer);
    void removeStepObserver(const void* owner);
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // A stopped animation loop steps and draws nothing. After startAnimation the platform loop
    // must measure dt afresh (isFreshDeltaRequested / clearFreshDeltaRequest).
    void stopAnimation();
    void startAnimation();
    bool isAnimating() const { return animating_; }
    bool isFreshDeltaRequested() const { return freshDelta_; }
    void clearFreshDeltaRequest() { freshDelta_ = false; }
    void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
    double getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool show) { displayStats_ = show; }
    bool isDisplayStats() const { return displayStats_; }
    unsigned getTotalFrames() const { return totalFrames_; }

    // --- screen ------------------------------------------------------------------------------
    void setOpenGLView(View* view);  // the director owns the view from here on
    View* getOpenGLView() const;
    Size getWinSize() const;
    // The win size as the game thread last set it, safe to read from any thread (a phone's host
    // asks from its UI thread): never creates the director; (0, 0) while there is none, or no
    // view with a design resolution. Width and height always belong to the same size.
    static Size getPublishedWinSize();
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Texture pixels per design point (engine/ContentScale.h holds it for the drawing side).
    void setContentScaleFactor(float factor) { setContentScale(factor); }
    float getContentScaleFactor() const { return getContentScale(); }

    // --- machinery ---------------------------------------------------------------------------
    // The scheduler, action manager and event dispatcher of the active machinery when one is set
    // (engine/Machinery.h), else the director's own.
    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;
    // Not owned; null for the director's own. Machinery::Scope sets and restores it.
    void setActiveMachinery(Machinery* machinery) { activeMachinery_ = machinery; }
    Machinery* getActiveMachinery() const { return activeMachinery_; }
    TouchInput* getTouchInput() const;
    // Not owned; null means frames are stepped but not drawn.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }
    // Draws the running scene now (mainLoop does this after stepping).
    void drawScene();

    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

private:
    Director();
    ~Director();
    void setNextScene();

    struct Impl;
    std::unique_ptr<Impl> impl_;
    Renderer* renderer_ = nullptr;
    bool paused_ = false;
    bool animating_ = true;
    bool freshDelta_ = false;
    bool displayStats_ = false;
    double animationInterval_ = 1.0 / 60.0;
    unsigned totalFrames_ = 0;
    std::function<void()> stepObserver_;
    const void* stepObserverOwner_ = nullptr;
    Machinery* activeMachinery_ = nullptr;
};

}  // namespace engine
