// Layers: default geometry, touch and keyboard enabling, and the colour layer's quad.
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/Layer.h>
#include <engine/Scene.h>
#include <engine/TouchInput.h>
#include <gtest/gtest.h>

#include "CoreTestNodes.h"
#include "HeadlessDirector.h"

using engine::Color4B;
using engine::Director;
using engine::Layer;
using engine::LayerColor;
using engine::Scene;
using engine::Size;
using engine::Vec2;
using testsupport::HeadlessDirector;

namespace {

// Tests layers against a headless director: their default size and box, how touch and key input
// reach them once enabled, and the geometry a colour layer submits for drawing. Input tests put
// logging layers in a running scene, send taps or keys, and compare the log, clearing it between
// steps because each step builds on the layer settings left by the last. The drawing test swaps in
// a renderer with a recording backend and reads the captured vertices after one step.
class InputLayer : public Layer {
public:
    static InputLayer* create(std::vector<std::string>* log, const std::string& name) {
        auto* layer = new InputLayer();
        // The layer keeps a bare pointer to the caller's log, so the log must outlive every
        // callback. The input tests declare it before the director, which makes it the last to be
        // destroyed.
        layer->log_ = log;
        layer->setName(name);
        layer->init();
        layer->autorelease();
        return layer;
    }
    // The comma operator records the touch first and then returns true. Returning true claims the
    // touch, which is what brings the matching ended call.
    bool onTouchBegan(engine::Touch*, engine::Event*) override { return record("began"), true; }
    void onTouchEnded(engine::Touch*, engine::Event*) override { record("ended"); }
    void onTouchesBegan(const std::vector<engine::Touch*>& t, engine::Event*) override {
        record("touchesBegan" + std::to_string(t.size()));
    }
    void onKeyPressed(engine::KeyCode key, engine::Event*) override {
        record("pressed" + std::to_string(static_cast<int>(key)));
    }
    void onKeyReleased(engine::KeyCode key, engine::Event*) override {
        record("released" + std::to_string(static_cast<int>(key)));
    }

private:
    void record(const std::string& what) { log_->push_back(getName() + ":" + what); }
    std::vector<std::string>* log_ = nullptr;
};

}  // namespace

TEST(Layer, FillsTheWindowAndIgnoresItsAnchor) {
    HeadlessDirector headless(Size(1080, 2340));
    for (Layer* layer : {Layer::create(), static_cast<Layer*>(LayerColor::create(Color4B(1, 2, 3, 4)))}) {
        // The window is 320 points wide, so the scale is 1080 / 320 = 3.375. The height is 2340 /
        // 3.375 ≈ 693.3, and the expected 694 shows it rounded up.
        EXPECT_EQ(layer->getContentSize(), Size(320, 694));
        EXPECT_EQ(layer->getAnchorPoint(), Vec2(0.5f, 0.5f));
        EXPECT_TRUE(layer->isIgnoreAnchorPointForPosition());
        // The anchor is still (0.5, 0.5), but it is ignored for placement. If it counted, the box
        // would start at (−160, −347).
        EXPECT_EQ(layer->getBoundingBox(), engine::Rect(0, 0, 320, 694));
    }
    EXPECT_EQ(Scene::create()->getContentSize(), Size(320, 694));
}

TEST(Layer, TouchEnablingFollowsModeAndSwallowing) {
    std::vector<std::string> log;
    HeadlessDirector headless;
    Scene* scene = Scene::create();
    InputLayer* back = InputLayer::create(&log, "back");
    InputLayer* front = InputLayer::create(&log, "front");
    scene->addChild(back, 0);
    // The higher z-order puts this layer in front, so it is offered a touch before the other one.
    scene->addChild(front, 1);
    headless.run(scene);
    for (InputLayer* layer : {back, front}) {
        layer->setTouchMode(Layer::TouchMode::OneByOne);
        layer->setTouchEnabled(true);
    }

    headless.tap(Vec2(5, 5));  // one-by-one layers swallow by default: the front one takes it
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "front:ended"}));

    log.clear();
    front->setSwallowsTouches(false);
    headless.tap(Vec2(5, 5));
    // Both layers now claim the same touch. The began phase reaches both before the ended phase
    // starts, and each phase goes front to back.
    EXPECT_EQ(log, (std::vector<std::string>{"front:began", "back:began", "front:ended", "back:ended"}));

    log.clear();
    front->setTouchEnabled(false);
    back->setTouchMode(Layer::TouchMode::AllAtOnce);  // re-registers in the new mode
    headless.tap(Vec2(5, 5));
    EXPECT_EQ(log, (std::vector<std::string>{"back:touchesBegan1"}));

    log.clear();
    back->setTouchEnabled(false);
    headless.tap(Vec2(5, 5));
    EXPECT_TRUE(log.empty());
    // Disabling touch has to unregister the listener, not just mute it, so nothing may remain once
    // both layers are off.
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getListenerCount(), 0u);
}

TEST(Layer, KeyboardEnablingDeliversTheBackKey) {
    std::vector<std::string> log;
    HeadlessDirector headless;
    Scene* scene = Scene::create();
    InputLayer* layer = InputLayer::create(&log, "L");
    scene->addChild(layer);
    headless.run(scene);
    layer->setKeyboardEnabled(true);
    engine::TouchInput* input = Director::getInstance()->getTouchInput();
    input->keyDown(engine::KeyCode::Back);
    input->keyUp(engine::KeyCode::Back);
    layer->setKeyboardEnabled(false);
    // This press comes after keyboard input was turned off, so it must add nothing to the two
    // entries already logged.
    input->keyDown(engine::KeyCode::Back);
    EXPECT_EQ(log, (std::vector<std::string>{"L:pressed6", "L:released6"}));
}

TEST(LayerColor, DrawsOneUntexturedQuadOverItsBox) {
    HeadlessDirector headless;  // 640 × 960 frame, 2 pixels per point
    coretest::RecordingBackend backend;
    engine::Renderer renderer(&backend);
    // The director is given a pointer to a local renderer. It is set back to null at the end,
    // before the renderer and its backend go out of scope.
    Director::getInstance()->setRenderer(&renderer);
    Scene* scene = Scene::create();
    LayerColor* layer = LayerColor::create(Color4B(10, 20, 30, 200), 100, 50);
    layer->setPosition(20, 40);
    scene->addChild(layer);
    headless.run(scene);
    headless.step();

    ASSERT_EQ(backend.calls.size(), 1u);
    const auto& call = backend.calls[0];
    EXPECT_EQ(call.texture, nullptr);
    ASSERT_EQ(call.vertices.size(), 4u);
    // The extremes start far outside the frame, so the first vertex replaces all four. Taking the
    // minimum and maximum keeps the check independent of the order in which the corners are
    // submitted.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const engine::RenderVertex& v : call.vertices) {
        EXPECT_EQ(Color4B(v.r, v.g, v.b, v.a), Color4B(10, 20, 30, 200));
        minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
    // Points (20, 40)–(120, 90), y up, become pixels x 40–240, y (down) 780–880.
    EXPECT_FLOAT_EQ(minX, 40);
    EXPECT_FLOAT_EQ(maxX, 240);
    // Flipping y swaps the edges: the top at 90 points gives 960 − 2 × 90 = 780, and the bottom at
    // 40 gives 960 − 2 × 40 = 880.
    EXPECT_FLOAT_EQ(minY, 780);
    EXPECT_FLOAT_EQ(maxY, 880);
    Director::getInstance()->setRenderer(nullptr);
}
