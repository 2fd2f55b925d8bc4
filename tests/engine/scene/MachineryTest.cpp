// A tree stepped by a machinery of its own beside the running scene: neither steps the other's
// actions and updates or hears the other's events, the tree's listeners are ranked under its
// top node, and the machinery lets go of what it still holds when it goes.
#include <engine/Actions.h>
#include <engine/EventDispatcher.h>
#include <engine/Machinery.h>

#include <memory>
#include <string>
#include <vector>

#include "SceneFixture.h"

using namespace engine;

namespace actions_events_test {
namespace {

using Log = std::vector<std::string>;

class MachineryTest : public SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        machinery_ = std::make_unique<Machinery>();
        Machinery::Scope scope(*machinery_);
        root_ = Node::create();
        root_->retain();
        machinery_->setRoot(root_);
        root_->onEnter();
    }
    void TearDown() override {
        {
            Machinery::Scope scope(*machinery_);
            root_->onExit();
            root_->cleanup();
            machinery_->setRoot(nullptr);
            root_->release();
        }
        machinery_.reset();
    }
    // A node under the tree's top node, made and added inside a scope.
    Node* addTreeNode(int z = 0) {
        Machinery::Scope scope(*machinery_);
        Node* node = Node::create();
        root_->addChild(node, z);
        return node;
    }
    void listen(Node* node, const std::string& event, const std::string& name) {
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
            EventListenerCustom::create(event, [this, name](EventCustom*) { log_.push_back(name); }), node);
    }

    std::unique_ptr<Machinery> machinery_;
    Node* root_ = nullptr;
    Log log_;
};

TEST_F(MachineryTest, EachSideStepsOnlyItsOwnActionsAndUpdates) {
    Node* tree = addTreeNode();
    Node* shown = addNode();
    int treeUpdates = 0;
    int shownUpdates = 0;
    {
        Machinery::Scope scope(*machinery_);
        tree->runAction(MoveBy::create(1.0f, Vec2(60.0f, 0.0f)));
        tree->schedule([&](float) { ++treeUpdates; }, 0.0f, "count");
    }
    shown->runAction(MoveBy::create(1.0f, Vec2(0.0f, 60.0f)));
    shown->schedule([&](float) { ++shownUpdates; }, 0.0f, "count");

    // A timer's first step is its time zero: four frames call it three times.
    for (int i = 0; i < 4; ++i) frame(0.25f);
    EXPECT_EQ(treeUpdates, 0);
    EXPECT_FLOAT_EQ(tree->getPositionX(), 0.0f);
    EXPECT_EQ(shownUpdates, 3);
    const float shownY = shown->getPositionY();
    EXPECT_GT(shownY, 0.0f);

    for (int i = 0; i < 4; ++i) machinery_->step(0.25f);
    EXPECT_EQ(treeUpdates, 3);
    EXPECT_FLOAT_EQ(tree->getPositionX(), shownY);
    EXPECT_EQ(shownUpdates, 3);
    EXPECT_FLOAT_EQ(shown->getPositionY(), shownY);
}

TEST_F(MachineryTest, EventsReachOnlyTheListenersOfTheirSide) {
    Node* tree = addTreeNode();
    Node* shown = addNode();
    {
        Machinery::Scope scope(*machinery_);
        listen(tree, "ping", "tree");
    }
    listen(shown, "ping", "shown");

    Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ping");
    {
        Machinery::Scope scope(*machinery_);
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ping");
    }
    EXPECT_EQ(log_, (Log{"shown", "tree"}));
}

TEST_F(MachineryTest, TheTreesListenersAreRankedFrontToBackUnderItsTopNode) {
    // Added back first, so the order of registration alone would call it first.
    Node* back = addTreeNode(-1);
    Node* front = addTreeNode(5);
    {
        Machinery::Scope scope(*machinery_);
        listen(back, "ping", "back");
        listen(front, "ping", "front");
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("ping");
    }
    EXPECT_EQ(log_, (Log{"front", "back"}));
}

TEST_F(MachineryTest, ScopesNestAndRestoreTheDirectorsOwn) {
    Scheduler* own = Director::getInstance()->getScheduler();
    Machinery other;
    {
        Machinery::Scope outer(*machinery_);
        EXPECT_EQ(Director::getInstance()->getScheduler(), machinery_->getScheduler());
        {
            Machinery::Scope inner(other);
            EXPECT_EQ(Director::getInstance()->getEventDispatcher(), other.getEventDispatcher());
        }
        EXPECT_EQ(Director::getInstance()->getActionManager(), machinery_->getActionManager());
    }
    EXPECT_EQ(Director::getInstance()->getScheduler(), own);
}

TEST_F(MachineryTest, GoingAwayReleasesTheNodesItsActionsStillHold) {
    auto other = std::make_unique<Machinery>();
    Node* node = nullptr;
    {
        Machinery::Scope scope(*other);
        node = Node::create();
        node->retain();
        node->onEnter();
        node->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(1.0f, 0.0f))));
    }
    // The director's frame drains the pool: only our reference and the action's remain.
    frame(0.1f);
    EXPECT_EQ(node->getReferenceCount(), 2);
    other.reset();
    EXPECT_EQ(node->getReferenceCount(), 1);
    node->release();
}

}  // namespace
}  // namespace actions_events_test
