/*
 * Drives the engine's shared director by hand. The object holds no state of its own: run, step and
 * the touch methods look the director up at each call, so two of these alive at once would share
 * one director. Time passes only in step(), while touches go to the director's TouchInput between
 * frames.
 */
#include "HeadlessDirector.h"

#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/Scene.h>
#include <engine/TouchInput.h>
#include <engine/View.h>

namespace testsupport {

using engine::Director;

HeadlessDirector::HeadlessDirector(engine::Size frameSize, engine::Size designSize) {
    engine::shutdown();

    Director* director = Director::getInstance();
    auto* view = new engine::View("headless", frameSize);
    // FixedWidth takes the scale from the width alone and lets the visible height follow the
    // frame: 640 x 1136 on a 320 x 480 design scales by 2 and shows 568 points of height.
    view->setDesignResolutionSize(designSize.width, designSize.height, engine::ResolutionPolicy::FixedWidth);
    director->setOpenGLView(view);
    director->setContentScaleFactor(2.0f);
    director->setAnimationInterval(1.0 / 60.0);
}

HeadlessDirector::~HeadlessDirector() { engine::shutdown(); }

Director* HeadlessDirector::director() const { return Director::getInstance(); }

void HeadlessDirector::run(engine::Scene* scene) { director()->runWithScene(scene); }

void HeadlessDirector::step(int frames, float dt) {
    for (int i = 0; i < frames; ++i) director()->mainLoop(dt);
}

void HeadlessDirector::touchDown(const engine::Vec2& location, int id) {
    director()->getTouchInput()->touchDown(id, location);
}

void HeadlessDirector::touchMove(const engine::Vec2& location, int id) {
    director()->getTouchInput()->touchMove(id, location);
}

void HeadlessDirector::touchUp(const engine::Vec2& location, int id) {
    director()->getTouchInput()->touchUp(id, location);
}

void HeadlessDirector::tap(const engine::Vec2& location, int id) {
    touchDown(location, id);
    touchUp(location, id);
}

}  // namespace testsupport
