// A running scene on a headless director, stepped frame by frame with a chosen dt.
#pragma once

#include <engine/Director.h>
#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/Scene.h>
#include <gtest/gtest.h>

#include "HeadlessDirector.h"

namespace actions_events_test {

class SceneFixture : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = engine::Scene::create();
        ASSERT_NE(scene_, nullptr);
        headless_.run(scene_);
        ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), scene_);
    }

    // A plain node added to `parent` (the scene by default), so it is running.
    engine::Node* addNode(int z = 0, engine::Node* parent = nullptr) {
        engine::Node* node = engine::Node::create();
        (parent ? parent : scene_)->addChild(node, z);
        return node;
    }

    void frame(float dt) { headless_.step(1, dt); }

    testsupport::HeadlessDirector headless_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace actions_events_test
