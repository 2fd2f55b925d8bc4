/*
 * Sets up a window-sized scene and a fade that is itself a scene wrapping two others. The fade
 * retains both scenes without making them children, so it forwards the lifecycle hooks and drawing
 * to them itself. Its scheduled update advances the elapsed time that visit turns into a veil, and
 * finish hands over to the new scene. Until then both scenes are the fade's to exit and clean up.
 */
#include <engine/Director.h>
#include <engine/ElapsedTime.h>
#include <engine/Log.h>
#include <engine/Renderer.h>
#include <engine/Scene.h>

#include <algorithm>
#include <cmath>

namespace engine {

Scene* Scene::create() { return createAutoreleased<Scene>(); }

bool Scene::init() {
    if (!Node::init()) return false;
    // Position then places the lower-left corner, while scale and rotation still pivot on the
    // centre: 800 wide at scale 2 puts the left edge at 400 - 2 * 400 = -400.
    setIgnoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// --- TransitionFade --------------------------------------------------------------------------

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    TransitionFade* fade = new TransitionFade();
    if (fade->initWithDuration(duration, scene, color)) {
        fade->autorelease();
        return fade;
    }
    delete fade;
    return nullptr;
}

bool TransitionFade::initWithDuration(float duration, Scene* scene, const Color3B& color) {
    if (!scene) {
        ENGINE_LOG_ERROR("DIRECTOR", "fade transition: no scene to fade to");
        return false;
    }
    if (!Scene::init()) return false;
    // A negative, infinite or NaN duration becomes 0, which visit treats as full progress instead
    // of dividing by it.
    duration_ = std::isfinite(duration) && duration > 0.0f ? duration : 0.0f;
    color_ = color;
    inScene_ = scene;
    inScene_->retain();
    // Provisional: the director replaces it with the scene it actually leaves.
    setOutScene(Director::getInstance()->getRunningScene());
    return true;
}

TransitionFade::~TransitionFade() {
    // Both pointers may be null here, as create also deletes a fade whose init failed.
    if (inScene_) inScene_->release();
    if (outScene_) outScene_->release();
}

void TransitionFade::setOutScene(Scene* scene) {
    if (scene == outScene_) return;
    if (scene) scene->retain();
    if (outScene_) outScene_->release();
    outScene_ = scene;
}

void TransitionFade::onEnter() {
    Scene::onEnter();
    elapsed_ = 0.0;
    firstStep_ = true;
    finished_ = false;
    // The old scene only hears that its exit begins; its onExit waits for finish, so both scenes
    // run during the fade.
    if (outScene_) outScene_->onExitTransitionDidStart();
    inScene_->onEnter();
    scheduleUpdate();
}

void TransitionFade::update(float dt) {
    if (finished_) return;
    // The first step counts as time zero, so a long first frame does not skip part of the fade.
    if (firstStep_) {
        firstStep_ = false;
    } else {
        elapsed_ += dt;
    }
    if (hasReached(elapsed_, duration_)) finish();
}

void TransitionFade::finish() {
    if (finished_) return;
    // Set before the hooks run, so a nested call to finish returns at once.
    finished_ = true;
    elapsed_ = duration_;
    unscheduleUpdate();
    // Hook order at the end: the old scene leaves (and goes, unless someone else holds it),
    // then the new one hears that its entrance is complete.
    if (Scene* out = outScene_) {
        // Cleared first so the destructor cannot release it again; `out` carries the reference
        // through the hooks.
        outScene_ = nullptr;
        out->onExit();
        out->cleanup();
        out->release();
    }
    inScene_->onEnterTransitionDidFinish();
}

void TransitionFade::onExit() {
    Scene::onExit();
    if (!finished_) {  // interrupted: both scenes are still running
        if (outScene_ && outScene_->isRunning()) outScene_->onExit();
        if (inScene_->isRunning()) inScene_->onExit();
    }
}

void TransitionFade::cleanup() {
    Scene::cleanup();
    // After finish the new scene lives on, and cleaning it here would stop its actions and timers.
    if (!finished_) {
        if (outScene_) outScene_->cleanup();
        inScene_->cleanup();
    }
}

void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    const float progress = duration_ > 0.0f ? std::min(static_cast<float>(elapsed_ / duration_), 1.0f) : 1.0f;
    // First half: the old scene under a rising veil; second half: the new one as it clears.
    float veil;
    // With a duration of 2, elapsed 0.5 gives progress 0.25, veil 0.5 and alpha 128. At progress
    // 0.5 the veil is opaque, which hides the switch between scenes.
    if (progress < 0.5f) {
        if (outScene_) outScene_->visit(renderer, parentToWorld);
        veil = progress * 2.0f;
    } else {
        inScene_->visit(renderer, parentToWorld);
        veil = (1.0f - progress) * 2.0f;
    }
    const uint8_t alpha = static_cast<uint8_t>(std::lround(std::clamp(veil, 0.0f, 1.0f) * 255.0f));
    if (alpha == 0) return;
    const Size win = Director::getInstance()->getWinSize();
    const Color4B color(color_, alpha);
    Quad quad;
    quad.bl = {parentToWorld.apply(Vec2(0, 0)), color, 0.0f, 1.0f};
    quad.br = {parentToWorld.apply(Vec2(win.width, 0)), color, 1.0f, 1.0f};
    quad.tl = {parentToWorld.apply(Vec2(0, win.height)), color, 0.0f, 0.0f};
    quad.tr = {parentToWorld.apply(Vec2(win.width, win.height)), color, 1.0f, 0.0f};
    renderer.drawQuad(nullptr, quad, BlendMode::Normal);
}

}  // namespace engine
