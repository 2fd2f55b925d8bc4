/*
 * Runs an application without a window, with the caller supplying both the frames and the input.
 * launch picks a render backend from the options, silences audio unless it is wanted, and hands
 * over to PlatformCore, which most other calls forward to. Time advances only through stepFrame,
 * by a fixed amount per call, so a run does not depend on the clock. Frames and input before a
 * successful launch are dropped by the core.
 */
#include <engine/AudioEngine.h>
#include <engine/Director.h>
#include <engine/Log.h>
#include <engine/Platform.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>

#include <cmath>

#include "platform/PlatformCore.h"

namespace engine {

HeadlessPlatform::HeadlessPlatform(Application& app, const HeadlessOptions& options)
    : core_(std::make_unique<PlatformCore>(app)), options_(options) {}

// The core goes first because its shutdown destroys the audio engine; only then is the
// process-wide device setting put back to what launch found.
HeadlessPlatform::~HeadlessPlatform() {
    core_->shutdown();
    if (silencedAudio_) AudioEngine::setDeviceDisabled(audioWasDisabled_);
}

bool HeadlessPlatform::launch() {
    if (core_->isLaunched()) return true;
    const Size frame = options_.frameSize;
    // Written as a negated "in range" test so that a NaN size, for which every comparison is
    // false, is refused too.
    if (!(frame.width >= 1 && frame.height >= 1 && frame.width <= 16384 && frame.height <= 16384)) {
        ENGINE_LOG_ERROR("PLATFORM", "headless: frame size %g x %g out of range", static_cast<double>(frame.width),
                         static_cast<double>(frame.height));
        return false;
    }
    // The backend and the view get the same whole size: a width of 320.6 becomes 321 for both.
    const int width = static_cast<int>(std::lround(frame.width));
    const int height = static_cast<int>(std::lround(frame.height));

    std::unique_ptr<RenderBackend> backend;
    if (options_.drawing == HeadlessDrawing::Offscreen) {
        std::string error;
        // A failure here returns before the audio setting is touched.
        backend = createOffscreenRenderBackend(width, height, &error);
        if (!backend) {
            ENGINE_LOG_ERROR("PLATFORM", "headless: no off-screen renderer: %s", error.c_str());
            return false;
        }
    } else if (options_.drawing == HeadlessDrawing::Null) {
        backend = createNullRenderBackend(width, height);
    }

    if (options_.audio) {
        AudioEngine::getInstance();
    } else if (!silencedAudio_) {
        // Without a device no audio thread runs, wakes, or has to be waited for at exit, and a
        // busy or missing sound card changes nothing.
        audioWasDisabled_ = AudioEngine::setDeviceDisabled(true);
        // A launch can be tried again after the application refused. Without this flag the second
        // try would save its own true as the earlier setting, and the destructor would leave audio
        // disabled.
        silencedAudio_ = true;
    }
    return core_->launch(Size(static_cast<float>(width), static_cast<float>(height)), std::move(backend));
}

bool HeadlessPlatform::isLaunched() const { return core_->isLaunched(); }

void HeadlessPlatform::stepFrame() {
    if (!core_->isLaunched()) return;
    // Headless time is fixed, so a fresh delta after startAnimation is simply the next frame.
    Director::getInstance()->clearFreshDeltaRequest();
    core_->runFrame(FRAME_SECONDS);
}

// In the background these calls do nothing, so the frame count can grow by less than `count`.
void HeadlessPlatform::stepFrames(unsigned count) {
    for (unsigned i = 0; i < count; ++i) stepFrame();
}

unsigned HeadlessPlatform::getFrameCount() const { return core_->getFrameCount(); }

void HeadlessPlatform::touchDown(int id, const Vec2& point) { core_->touchDown(id, point); }
void HeadlessPlatform::touchMove(int id, const Vec2& point) { core_->touchMove(id, point); }
void HeadlessPlatform::touchUp(int id, const Vec2& point) { core_->touchUp(id, point); }
void HeadlessPlatform::touchCancel(int id) { core_->touchCancel(id); }
void HeadlessPlatform::keyDown(KeyCode key) { core_->key(key, true); }
void HeadlessPlatform::keyUp(KeyCode key) { core_->key(key, false); }

// Press and release arrive with no frame between them, so code that polls the key once per frame
// won't see it held.
void HeadlessPlatform::pressBack() {
    core_->key(KeyCode::Back, true);
    core_->key(KeyCode::Back, false);
}

void HeadlessPlatform::enterBackground() { core_->enterBackground(); }
void HeadlessPlatform::enterForeground() { core_->enterForeground(); }
bool HeadlessPlatform::isInBackground() const { return core_->isInBackground(); }

bool HeadlessPlatform::saveScreenshot(const std::string& pngPath) {
    Renderer* renderer = core_->getRenderer();
    // The null backend has a renderer as well, so the pointer alone does not show that there are
    // pixels to save.
    if (!renderer || options_.drawing != HeadlessDrawing::Offscreen) {
        ENGINE_LOG_ERROR("PLATFORM", "%s: no screenshot: the headless run does not draw off-screen", pngPath.c_str());
        return false;
    }
    return renderer->saveScreenshot(pngPath);
}

Renderer* HeadlessPlatform::getRenderer() const { return core_->getRenderer(); }

}  // namespace engine
