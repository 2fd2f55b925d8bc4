// A scene with nodes, actions and injected touches run headless for a fixed number of frames
// must end in exactly the same state, to the last bit, every time.
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/Layer.h>
#include <engine/Scene.h>
#include <gtest/gtest.h>

#include <cstring>

#include "HeadlessDirector.h"

using engine::Node;
using engine::Vec2;

namespace {

constexpr int FRAMES = 600;

uint64_t mix(uint64_t hash, const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001b3ull;  // FNV-1a
    return hash;
}

uint64_t mixFloat(uint64_t hash, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return mix(hash, &bits, sizeof bits);
}

uint64_t hashTree(const Node* node, uint64_t hash) {
    hash = mixFloat(hash, node->getPositionX());
    hash = mixFloat(hash, node->getPositionY());
    hash = mixFloat(hash, node->getScaleX());
    hash = mixFloat(hash, node->getScaleY());
    hash = mixFloat(hash, node->getRotation());
    const uint8_t opacity = node->getOpacity();
    hash = mix(hash, &opacity, 1);
    const bool visible = node->isVisible();
    hash = mix(hash, &visible, 1);
    for (const Node* child : node->getChildren()) hash = hashTree(child, hash);
    return hash;
}

// Taps push the touched mover sideways and start a move towards the touch: input and actions
// both feed the positions.
class TapLayer : public engine::Layer {
public:
    static TapLayer* create() { return engine::createAutoreleased<TapLayer>(); }
    bool init() override {
        if (!Layer::init()) return false;
        setTouchMode(TouchMode::OneByOne);
        setTouchEnabled(true);
        return true;
    }
    bool onTouchBegan(engine::Touch* touch, engine::Event*) override {
        Node* target = getParent()->getChildByTag(taps_ % 8);
        ++taps_;
        target->setPositionX(target->getPositionX() + touch->getLocation().x * 0.01f);
        target->runAction(engine::MoveTo::create(0.4f, touch->getLocation()));
        return true;
    }
    int getTaps() const { return taps_; }
    void onTouchMoved(engine::Touch* touch, engine::Event*) override {
        getParent()->getChildByTag(0)->setPositionY(getParent()->getChildByTag(0)->getPositionY() +
                                                    touch->getDelta().y);
    }

private:
    int taps_ = 0;
};

struct RunResult {
    uint64_t hash;
    Vec2 probe;  // a node with one plain move, for a sanity check of the hash's input
    int taps;
};

RunResult runScene() {
    testsupport::HeadlessDirector headless;
    engine::Scene* scene = engine::Scene::create();
    int callbacks = 0;
    for (int i = 0; i < 8; ++i) {
        Node* node = Node::create();
        node->setTag(i);
        node->setPosition(20.0f + 35.0f * static_cast<float>(i), 100.0f + 7.0f * static_cast<float>(i));
        const float t = 0.3f + 0.1f * static_cast<float>(i);
        node->runAction(engine::RepeatForever::create(engine::Sequence::create({
            engine::MoveBy::create(t, Vec2(13.0f, -9.0f)),
            engine::EaseInOut::create(engine::MoveBy::create(t * 0.5f, Vec2(-13.0f, 9.0f)), 2.0f),
            engine::FadeOut::create(0.2f),
            engine::CallFunc::create([node, &callbacks] {
                ++callbacks;
                node->setPositionX(node->getPositionX() + 0.5f);  // a manual shift between moves
            }),
            engine::FadeIn::create(0.2f),
        })));
        node->runAction(engine::Speed::create(engine::RepeatForever::create(engine::Sequence::create(
                                                  {engine::ScaleTo::create(0.7f, 1.5f),
                                                   engine::EaseBackIn::create(engine::ScaleTo::create(0.3f, 1.0f))})),
                                              0.5f + 0.25f * static_cast<float>(i)));
        scene->addChild(node);
    }
    Node* path = Node::create();
    path->setTag(100);
    path->runAction(engine::CatmullRomTo::create(3.0f, {Vec2(0, 0), Vec2(50, 80), Vec2(120, 20), Vec2(200, 90)}));
    scene->addChild(path);
    Node* probe = Node::create();
    probe->runAction(engine::MoveBy::create(1.0f, Vec2(120.0f, 0.0f)));
    scene->addChild(probe);
    TapLayer* tapLayer = TapLayer::create();
    scene->addChild(tapLayer);
    headless.run(scene);

    for (int frame = 0; frame < FRAMES; ++frame) {
        if (frame % 45 == 10) headless.touchDown(Vec2(static_cast<float>(frame % 320), 240.0f));
        if (frame % 45 == 12) headless.touchMove(Vec2(static_cast<float>(frame % 320), 251.5f));
        if (frame % 45 == 14) headless.touchUp(Vec2(static_cast<float>(frame % 320), 251.5f));
        headless.step();
    }
    uint64_t hash = hashTree(scene, 0xcbf29ce484222325ull);
    hash = mix(hash, &callbacks, sizeof callbacks);
    return {hash, probe->getPosition(), tapLayer->getTaps()};
}

}  // namespace

TEST(Determinism, SameInputsGiveTheSameStateToTheLastBit) {
    const RunResult first = runScene();
    const RunResult second = runScene();
    EXPECT_EQ(first.hash, second.hash);
    // The hash covers moved nodes and handled touches, not a frozen scene.
    EXPECT_NEAR(first.probe.x, 120.0f, 1e-3f);
    int touchDowns = 0;
    for (int frame = 0; frame < FRAMES; ++frame) touchDowns += frame % 45 == 10;
    EXPECT_EQ(first.taps, touchDowns);

    // The state of this run as recorded when the frame timing was settled. A different value
    // means frame order, action timing or input handling changed: find out why before updating it.
    constexpr uint64_t RECORDED = 0x84b1e00683dd97cd;
    EXPECT_EQ(first.hash, RECORDED) << std::hex << "hash 0x" << first.hash;
}
