// Children order, lookup, the running state, removal with and without clean-up, colour
// cascading, and reference counting with automatic release.
#include <engine/Actions.h>
#include <engine/Director.h>
#include <engine/EventDispatcher.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/Scene.h>
#include <engine/TouchInput.h>
#include <gtest/gtest.h>

#include "CoreTestNodes.h"
#include "HeadlessDirector.h"

using coretest::Log;
using coretest::LoggingNode;
using coretest::LoggingScene;
using engine::Director;
using engine::Node;
using engine::Scene;
using engine::Vec2;
using testsupport::HeadlessDirector;

namespace {

// Builds small node trees on a headless director and checks how they are ordered, entered,
// removed, tinted and released. Where hooks matter, logging nodes append "name:event" entries to a
// shared Log through a pointer, and the test compares the sequence or counts entries. Nodes start
// out autoreleased, so a node lives on through its parent, a RefPtr or the pool, and a stepped
// frame drains the pool. Several tests therefore depend on whether a frame has been stepped yet.
std::vector<std::string> names(const std::vector<Node*>& nodes) {
    std::vector<std::string> out;
    for (const Node* n : nodes) out.push_back(n->getName());
    return out;
}

// The node comes back autoreleased, so the caller has to attach it to a parent before the pool
// drains.
Node* named(const std::string& name, int tag = Node::INVALID_TAG) {
    Node* node = Node::create();
    node->setName(name);
    node->setTag(tag);
    return node;
}

}  // namespace

TEST(NodeChildren, EqualZKeepsArrivalOrderAndNegativeZDrawsBeforeTheParent) {
    // Locals are destroyed in reverse order, so a log declared ahead of the director and the nodes
    // still exists when their destructors write "destroyed" to it.
    Log log;
    HeadlessDirector headless;
    engine::RefPtr<Node> parent(LoggingNode::create(&log, "P"));
    const std::pair<const char*, int> additions[] = {{"a", 0}, {"b", -1}, {"c", 0}, {"d", 1}, {"e", -1}, {"f", 0}};
    for (const auto& [name, z] : additions) parent->addChild(LoggingNode::create(&log, name), z);
    // Sorted by z with ties in order of arrival: b and e at -1, then a, c and f at 0, then d at 1.
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"b", "e", "a", "c", "f", "d"}));

    auto backend = engine::createNullRenderBackend(640, 960);
    engine::Renderer renderer(backend.get());
    // Called directly, so the parent need not be in a running scene. Its own draw falls between
    // the children below zero and the rest.
    parent->visit(renderer, engine::AffineTransform::identity());
    EXPECT_EQ(log, (Log{"b:draw", "e:draw", "P:draw", "a:draw", "c:draw", "f:draw", "d:draw"}));

    // Reordering counts as arriving now: "a" goes behind the other zeros; a child that moves
    // to a negative z is drawn before the parent.
    parent->reorderChild(parent->getChildByName("a"), 0);
    // Setting the z on the child itself must also re-sort the parent's list: -5 puts d ahead of b
    // and e at -1.
    parent->getChildByName("d")->setLocalZOrder(-5);
    EXPECT_EQ(names(parent->getChildren()), (std::vector<std::string>{"d", "b", "e", "c", "f", "a"}));

    // An invisible node hides its whole subtree.
    log.clear();
    parent->getChildByName("c")->addChild(LoggingNode::create(&log, "c1"));
    parent->getChildByName("c")->setVisible(false);
    parent->visit(renderer, engine::AffineTransform::identity());
    EXPECT_EQ(log, (Log{"d:draw", "b:draw", "e:draw", "P:draw", "f:draw", "a:draw"}));
}

TEST(NodeChildren, LookupReturnsTheFirstMatchInChildOrder) {
    HeadlessDirector headless;
    engine::RefPtr<Node> parent(Node::create());
    parent->addChild(named("late", 7), 2);
    parent->addChild(named("early", 7), 1);
    parent->addChild(named("same"), 3);
    // The third argument sets the tag to 9; the first "same" keeps INVALID_TAG, which shows which
    // of the two a name lookup found.
    parent->addChild(named("same"), 3, 9);
    EXPECT_EQ(parent->getChildByTag(7)->getName(), "early");  // first in child order, not first added
    EXPECT_EQ(parent->getChildByName("same")->getTag(), Node::INVALID_TAG);
    EXPECT_EQ(parent->getChildByTag(9)->getName(), "same");
    EXPECT_EQ(parent->getChildByTag(8), nullptr);
    EXPECT_EQ(parent->getChildByName("none"), nullptr);

    parent->removeChildByTag(7);
    EXPECT_EQ(parent->getChildByTag(7)->getName(), "late");
    parent->removeChildByName("late");
    EXPECT_EQ(parent->getChildByTag(7), nullptr);
    EXPECT_EQ(parent->getChildrenCount(), 2u);
}

TEST(NodeRunning, EnterGoesParentFirstAndLateChildrenEnterOnAttach) {
    Log log;
    HeadlessDirector headless;
    Scene* scene = LoggingScene::create(&log, "S");
    Node* a = LoggingNode::create(&log, "A");
    a->addChild(LoggingNode::create(&log, "A1"));
    scene->addChild(a);
    scene->addChild(LoggingNode::create(&log, "B"));
    headless.run(scene);
    // Two passes over the tree, parents before their children: all four nodes have entered before
    // the first one hears that the entrance is done.
    EXPECT_EQ(log, (Log{"S:enter", "A:enter", "A1:enter", "B:enter", "S:enterDone", "A:enterDone", "A1:enterDone",
                        "B:enterDone"}));
    EXPECT_TRUE(a->getChildren()[0]->isRunning());
    EXPECT_EQ(a->getChildren()[0]->getScene(), scene);

    // A child added to a running node enters (and hears the entrance is over) at once.
    log.clear();
    a->addChild(LoggingNode::create(&log, "A2"));
    EXPECT_EQ(log, (Log{"A2:enter", "A2:enterDone"}));

    log.clear();
    // The whole branch hears exitStart before exit begins. No "destroyed" follows because the pool
    // has not been drained since a was created, so a can still be queried below.
    a->removeFromParent();
    EXPECT_EQ(log, (Log{"A:exitStart", "A1:exitStart", "A2:exitStart", "A:exit", "A1:exit", "A2:exit"}));
    EXPECT_FALSE(a->isRunning());
    EXPECT_EQ(a->getScene(), nullptr);
}

TEST(NodeRunning, HooksThatChangeSiblingsEnterAndExitEachNodeOnce) {
    Log log;
    HeadlessDirector headless;
    // On entering, "adder" attaches a sibling; on leaving, it removes its other sibling.
    struct Adder : Node {
        Log* log = nullptr;
        void onEnter() override {
            Node::onEnter();
            // Runs while the scene is still entering its children, so the list grows during that
            // walk; the new node must not be entered both on attach and by the walk.
            getParent()->addChild(LoggingNode::create(log, "added"));
        }
        void onExit() override {
            // Called from within removeAllChildren, which has to remove the victim as well; its
            // exit must still happen a single time.
            getParent()->removeChildByName("victim");
            Node::onExit();
        }
    };
    Scene* scene = Scene::create();
    // Node::create would make a plain Node, so the subclass is built by hand. Its log must be set
    // before the scene runs, since onEnter passes it on.
    auto* adder = new Adder();
    adder->log = &log;
    adder->autorelease();
    scene->addChild(adder);
    scene->addChild(LoggingNode::create(&log, "victim"));
    headless.run(scene);
    EXPECT_EQ(std::count(log.begin(), log.end(), "added:enter"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "victim:enter"), 1);

    log.clear();
    scene->removeAllChildren();
    EXPECT_EQ(scene->getChildrenCount(), 0u);
    EXPECT_EQ(std::count(log.begin(), log.end(), "victim:exit"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "added:exit"), 1);
    headless.step();
    EXPECT_EQ(std::count(log.begin(), log.end(), "victim:destroyed"), 1);
}

// With clean-up a removed subtree's timers, actions and listeners stop for good; without, they
// pause while it is off the scene and carry on when it is attached again.
TEST(NodeRemoval, CleanupStopsForGoodWhileRemovalWithoutCleanupOnlyPauses) {
    for (const bool cleanup : {true, false}) {
        SCOPED_TRACE(cleanup ? "with clean-up" : "without clean-up");
        HeadlessDirector headless;
        Scene* scene = Scene::create();
        headless.run(scene);
        // Keeps the parent, and through it the child, alive while it is off the scene and the
        // stepped frames drain the pool.
        engine::RefPtr<Node> parent(Node::create());
        Node* child = Node::create();
        parent->addChild(child);
        scene->addChild(parent.get());

        int ticks = 0;
        int keys = 0;
        child->schedule([&ticks](float) { ++ticks; }, 0.0f, "tick");
        // Ten seconds is far longer than the ten frames stepped here, so a halt in movement can't
        // be the action finishing.
        child->runAction(engine::MoveBy::create(10.0f, Vec2(600, 0)));
        auto* listener = engine::EventListenerKeyboard::create();
        listener->onKeyPressed = [&keys](engine::KeyCode, engine::Event*) { ++keys; };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, child);

        // The first step of a timer or action counts as time zero, so a single frame would show no
        // progress to compare with.
        headless.step(3);
        Director::getInstance()->getTouchInput()->keyDown(engine::KeyCode::Back);
        const int ticksBefore = ticks;
        const float xBefore = child->getPositionX();
        ASSERT_GT(ticksBefore, 0);
        ASSERT_GT(xBefore, 0.0f);
        ASSERT_EQ(keys, 1);

        parent->removeFromParentAndCleanup(cleanup);
        headless.step(5);
        Director::getInstance()->getTouchInput()->keyDown(engine::KeyCode::Back);
        EXPECT_EQ(ticks, ticksBefore);
        EXPECT_EQ(child->getPositionX(), xBefore);
        EXPECT_EQ(keys, 1);
        EXPECT_EQ(child->isScheduled("tick"), !cleanup);
        EXPECT_EQ(child->getNumberOfRunningActions(), cleanup ? 0u : 1u);

        scene->addChild(parent.get());
        headless.step(2);
        Director::getInstance()->getTouchInput()->keyDown(engine::KeyCode::Back);
        if (cleanup) {
            EXPECT_EQ(ticks, ticksBefore);
            EXPECT_EQ(child->getPositionX(), xBefore);
            EXPECT_EQ(keys, 1);
        } else {
            // A resumed timer has no second time-zero step, so two frames bring exactly two ticks.
            EXPECT_EQ(ticks, ticksBefore + 2);
            EXPECT_GT(child->getPositionX(), xBefore);
            EXPECT_EQ(keys, 2);
        }
    }
}

TEST(NodeColour, CascadingAncestorsMultiplyDisplayedOpacityAndColour) {
    HeadlessDirector headless;
    engine::RefPtr<Node> top(Node::create());
    Node* middle = Node::create();
    Node* leaf = Node::create();
    top->addChild(middle);
    middle->addChild(leaf);
    top->setOpacity(0);  // does not cascade, so it must not reach the leaf
    middle->setCascadeOpacityEnabled(true);
    middle->setOpacity(128);
    leaf->setOpacity(128);
    // 128 × 128 / 255 is about 64.25, shown as 64.
    EXPECT_EQ(leaf->getDisplayedOpacity(), 64);
    EXPECT_EQ(middle->getDisplayedOpacity(), 128);  // a node's own value applies to itself
    middle->setOpacity(255);
    EXPECT_EQ(leaf->getDisplayedOpacity(), 128);  // full opacity passes exactly

    middle->setCascadeColorEnabled(true);
    middle->setColor(engine::Color3B(255, 0, 128));
    leaf->setColor(engine::Color3B(255, 255, 255));
    EXPECT_EQ(leaf->getDisplayedColor(), engine::Color3B(255, 0, 128));
    middle->setCascadeColorEnabled(false);
    EXPECT_EQ(leaf->getDisplayedColor(), engine::Color3B::WHITE);
}

TEST(Autorelease, UnheldObjectsGoAtTheEndOfTheFrameHeldOnesStay) {
    Log log;
    HeadlessDirector headless;
    Scene* scene = Scene::create();
    headless.run(scene);
    LoggingNode::create(&log, "loose");
    Node* attached = LoggingNode::create(&log, "attached");
    scene->addChild(attached);
    engine::RefPtr<Node> held(LoggingNode::create(&log, "held"));
    log.clear();  // the attached node's entering hooks
    EXPECT_TRUE(engine::AutoreleasePool::contains(attached));

    headless.step();
    // The drain drops the pool's references; loose had no other, while attached has its parent and
    // held its RefPtr.
    EXPECT_EQ(log, (Log{"loose:destroyed"}));
    EXPECT_EQ(attached->getReferenceCount(), 1);  // the parent's reference only
    EXPECT_FALSE(engine::AutoreleasePool::contains(attached));

    attached->removeFromParent();
    // With the pool's reference gone, removal drops the last one and the node is destroyed inside
    // the call. The pointer must not be used after this.
    EXPECT_EQ(log, (Log{"loose:destroyed", "attached:exitStart", "attached:exit", "attached:destroyed"}));
    held.reset();
    EXPECT_EQ(log.back(), "held:destroyed");
}

TEST(Autorelease, ObjectsAutoreleasedWhileDrainingWaitForTheNextDrain) {
    Log log;
    // Its destructor hands a fresh node to automatic release, as a scene destroying its
    // children can.
    struct Spawner : Node {
        Log* log = nullptr;
        // Runs in the middle of a drain, so the orphan joins the pool while the pool is being
        // emptied.
        ~Spawner() override { LoggingNode::create(log, "orphan"); }
    };
    auto* spawner = new Spawner();
    spawner->log = &log;
    spawner->autorelease();
    engine::AutoreleasePool::drain();
    EXPECT_TRUE(log.empty());
    // Also has to happen before log goes out of scope, since the orphan writes to it when
    // destroyed.
    engine::AutoreleasePool::drain();
    EXPECT_EQ(log, (Log{"orphan:destroyed"}));
}
