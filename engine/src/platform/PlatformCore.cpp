#include "platform/PlatformCore.h"

#include <engine/Application.h>
#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/Log.h>
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>
#include <engine/TouchInput.h>
#include <engine/View.h>

namespace engine {

PlatformCore::PlatformCore(Application& app) : app_(app) {}

PlatformCore::~PlatformCore() { shutdown(); }

bool PlatformCore::launch(const Size& frameSize, std::unique_ptr<RenderBackend> backend) {
    if (launched_) return true;
    started_ = true;
    Director* director = Director::getInstance();
    // The frame belongs to the platform (it is the window), so a view the caller made earlier
    // gets the platform's frame size too.
    if (View* view = director->getOpenGLView()) {
        view->setFrameSize(frameSize);
    } else {
        director->setOpenGLView(new View("Game", frameSize));
    }
    backend_ = std::move(backend);
    if (backend_) {
        renderer_ = std::make_unique<Renderer>(backend_.get());
        director->setRenderer(renderer_.get());
        TextureCache::getInstance()->setRenderBackend(backend_.get());
    }
    if (!app_.applicationDidFinishLaunching()) {
        ENGINE_LOG_ERROR("PLATFORM", "%s: the application did not finish launching", "applicationDidFinishLaunching");
        return false;
    }
    launched_ = true;
    return true;
}

void PlatformCore::runFrame(float dt, bool draw) {
    if (!launched_ || background_) return;
    Director::getInstance()->mainLoop(dt, draw);
    ++frames_;
}

void PlatformCore::touchDown(int id, const Vec2& point) {
    if (launched_ && !background_) Director::getInstance()->getTouchInput()->touchDown(id, point);
}

void PlatformCore::touchMove(int id, const Vec2& point) {
    if (launched_ && !background_) Director::getInstance()->getTouchInput()->touchMove(id, point);
}

void PlatformCore::touchUp(int id, const Vec2& point) {
    if (launched_ && !background_) Director::getInstance()->getTouchInput()->touchUp(id, point);
}

void PlatformCore::touchCancel(int id) {
    if (launched_ && !background_) Director::getInstance()->getTouchInput()->touchCancel(id);
}

void PlatformCore::key(KeyCode key, bool pressed) {
    if (!launched_ || background_) return;
    TouchInput* input = Director::getInstance()->getTouchInput();
    if (pressed) {
        input->keyDown(key);
    } else {
        input->keyUp(key);
    }
}

void PlatformCore::enterBackground() {
    if (!launched_ || background_) return;
    background_ = true;
    // A phone cancels the touches in progress when the app leaves; claimers see their end.
    Director::getInstance()->getTouchInput()->cancelAll();
    app_.applicationDidEnterBackground();
}

void PlatformCore::enterForeground() {
    if (!launched_ || !background_) return;
    background_ = false;
    app_.applicationWillEnterForeground();
}

void PlatformCore::shutdown() {
    if (!started_) return;
    started_ = false;
    launched_ = false;
    background_ = false;
    // Objects made since the last frame (all of them, when no frame ran) are still waiting in
    // the autorelease pool; they go while the director they may unregister from still exists.
    engine::shutdown();
    if (backend_) {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
    }
    AudioEngine::destroyInstance();
    renderer_.reset();
    backend_.reset();
}

}  // namespace engine
