#include <engine/Action.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Log.h>
#include <engine/Machinery.h>
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/Scene.h>
#include <engine/Scheduler.h>
#include <engine/TouchInput.h>
#include <engine/View.h>

#include <atomic>
#include <cstdint>
#include <cstring>

#include "scene/DirectorAccess.h"

namespace engine {

namespace {

Director* liveDirector = nullptr;

// The win size for other threads: both floats' bits in one word, so a reader never pairs the
// width of one size with the height of another. Only the director's thread writes it.
std::atomic<uint64_t> publishedWinSize{0};
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the published win size must be lock-free");

// A view without its design resolution yet measures in frame pixels: nothing to publish.
void publishWinSize(const View* view) {
    const Size size = view && view->hasDesignResolution() ? view->getDesignResolutionSize() : Size();
    uint32_t width = 0, height = 0;
    std::memcpy(&width, &size.width, sizeof width);
    std::memcpy(&height, &size.height, sizeof height);
    publishedWinSize.store((static_cast<uint64_t>(width) << 32) | height, std::memory_order_release);
}

TransitionFade* asTransition(Scene* scene) { return dynamic_cast<TransitionFade*>(scene); }

// Ends a finished fade held in `runningScene`: its new scene, retained, takes the slot before the
// fade runs its leaving hooks, so they already see the new scene running; then the slot's old
// reference on the fade is dropped.
void replaceFadeWithInScene(Scene*& runningScene, TransitionFade* fade) {
    Scene* in = fade->getInScene();
    in->retain();
    runningScene = in;
    fade->onExit();
    fade->cleanup();
    fade->release();
}

}  // namespace

Director* existingDirector() { return liveDirector; }

struct Director::Impl {
    std::unique_ptr<Scheduler> scheduler = std::make_unique<Scheduler>();
    std::unique_ptr<ActionManager> actionManager = std::make_unique<ActionManager>();
    std::unique_ptr<EventDispatcher> eventDispatcher = std::make_unique<EventDispatcher>();
    std::unique_ptr<TouchInput> touchInput = std::make_unique<TouchInput>();
    std::unique_ptr<View> view;
    Scene* runningScene = nullptr;  // retained
    Scene* nextScene = nullptr;     // retained
};

Director* Director::getInstance() {
    if (!liveDirector) liveDirector = new Director();
    return liveDirector;
}

void Director::destroyInstance() { delete liveDirector; }

Director::Director() : impl_(std::make_unique<Impl>()) {
    impl_->scheduler->setActionManager(impl_->actionManager.get());
    setContentScale(1.0f);
}

Director::~Director() {
    Impl& d = *impl_;
    if (d.nextScene) {
        Scene* next = d.nextScene;
        d.nextScene = nullptr;
        next->release();
    }
    if (Scene* running = d.runningScene) {
        running->onExit();
        running->cleanup();
        d.runningScene = nullptr;
        running->release();
    }
    // Still reachable through getInstance here, so nodes destroyed by these calls can
    // unregister themselves.
    d.actionManager->removeAllActions();
    d.eventDispatcher->removeAllEventListeners();
    d.touchInput.reset();
    liveDirector = nullptr;
    publishWinSize(nullptr);
    setContentScale(1.0f);
}

// --- scenes ----------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ENGINE_LOG_ERROR("DIRECTOR", "runWithScene: no scene");
        return;
    }
    if (impl_->runningScene) {
        replaceScene(scene);
        return;
    }
    scene->retain();
    impl_->runningScene = scene;
    scene->onEnter();
    scene->onEnterTransitionDidFinish();
    impl_->eventDispatcher->setTouchBlocked(isInTransition());
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENGINE_LOG_ERROR("DIRECTOR", "replaceScene: no scene");
        return;
    }
    if (!impl_->runningScene) {
        runWithScene(scene);
        return;
    }
    scene->retain();
    if (impl_->nextScene) impl_->nextScene->release();  // a later request in the same frame wins
    impl_->nextScene = scene;
}

Scene* Director::getRunningScene() const { return impl_->runningScene; }

bool Director::isInTransition() const {
    const TransitionFade* fade = asTransition(impl_->runningScene);
    return fade && !fade->isFinished();
}

void Director::setNextScene() {
    Impl& d = *impl_;
    Scene* next = d.nextScene;  // its reference moves to runningScene below
    d.nextScene = nullptr;
    if (!next) return;

    // A transition still running is completed first, so the scene being left is always a plain one.
    if (TransitionFade* fade = asTransition(d.runningScene)) {
        fade->finish();
        replaceFadeWithInScene(d.runningScene, fade);
    }

    Scene* old = d.runningScene;
    if (TransitionFade* fade = asTransition(next)) {
        // The transition takes over the old scene: it runs its leaving hooks and releases it.
        fade->setOutScene(old);
        d.runningScene = next;
        if (old) old->release();
        next->onEnter();
    } else {
        if (old) {
            old->onExitTransitionDidStart();
            old->onExit();
            old->cleanup();
        }
        d.runningScene = next;
        if (old) old->release();
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    d.eventDispatcher->setTouchBlocked(isInTransition());
}

// --- time ------------------------------------------------------------------------------------

void Director::mainLoop(float dt, bool draw) {
    if (!animating_) return;
    Impl& d = *impl_;
    if (!paused_) {
        d.scheduler->update(dt);
        // A copy: the observer may replace or remove itself.
        if (stepObserver_) {
            const std::function<void()> observer = stepObserver_;
            observer();
        }
    }

    // A fade that finished during this step hands the screen to its new scene.
    if (TransitionFade* fade = asTransition(d.runningScene)) {
        if (fade->isFinished()) {
            replaceFadeWithInScene(d.runningScene, fade);
            d.eventDispatcher->setTouchBlocked(isInTransition());
        }
    }
    if (d.nextScene) setNextScene();
    if (renderer_ && draw) drawScene();
    ++totalFrames_;
    AutoreleasePool::drain();
}

void Director::setStepObserver(const void* owner, std::function<void()> observer) {
    stepObserverOwner_ = owner;
    stepObserver_ = std::move(observer);
}

void Director::removeStepObserver(const void* owner) {
    if (owner != stepObserverOwner_) return;
    stepObserverOwner_ = nullptr;
    stepObserver_ = nullptr;
}

void Director::pause() { paused_ = true; }

void Director::resume() { paused_ = false; }

void Director::stopAnimation() { animating_ = false; }

void Director::startAnimation() {
    if (!animating_) freshDelta_ = true;
    animating_ = true;
}

// --- screen ----------------------------------------------------------------------------------

void Director::setOpenGLView(View* view) {
    if (view == impl_->view.get()) return;
    impl_->view.reset(view);
    if (view) view->setResizeListener([view] { publishWinSize(view); });
    publishWinSize(view);
}

View* Director::getOpenGLView() const { return impl_->view.get(); }

Size Director::getWinSize() const { return impl_->view ? impl_->view->getDesignResolutionSize() : Size(); }

Size Director::getPublishedWinSize() {
    const uint64_t bits = publishedWinSize.load(std::memory_order_acquire);
    const auto width = static_cast<uint32_t>(bits >> 32), height = static_cast<uint32_t>(bits);
    Size size;
    std::memcpy(&size.width, &width, sizeof width);
    std::memcpy(&size.height, &height, sizeof height);
    return size;
}

Size Director::getVisibleSize() const { return impl_->view ? impl_->view->getVisibleSize() : Size(); }

Vec2 Director::getVisibleOrigin() const { return impl_->view ? impl_->view->getVisibleOrigin() : Vec2(); }

// --- machinery -------------------------------------------------------------------------------

Scheduler* Director::getScheduler() const {
    return activeMachinery_ ? activeMachinery_->getScheduler() : impl_->scheduler.get();
}
ActionManager* Director::getActionManager() const {
    return activeMachinery_ ? activeMachinery_->getActionManager() : impl_->actionManager.get();
}
EventDispatcher* Director::getEventDispatcher() const {
    return activeMachinery_ ? activeMachinery_->getEventDispatcher() : impl_->eventDispatcher.get();
}
TouchInput* Director::getTouchInput() const { return impl_->touchInput.get(); }

void Director::drawScene() {
    if (!renderer_) return;
    if (const View* view = impl_->view.get()) {
        renderer_->setViewTransform(view->getScale(), view->getFrameSize().height);
    } else if (RenderBackend* backend = renderer_->getBackend()) {
        renderer_->setViewTransform(1.0f, backend->getOutputSize().height);
    }
    renderer_->beginFrame(Color4B::BLACK);
    if (impl_->runningScene) impl_->runningScene->visit(*renderer_, AffineTransform::identity());
    renderer_->endFrame();
}

}  // namespace engine
