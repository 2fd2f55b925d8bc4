// Tags, stopping, pausing and ownership of running actions, including changes made mid-step.
#include <engine/Action.h>
#include <engine/Actions.h>

#include "SceneFixture.h"

using namespace engine;

namespace actions_events_test {
namespace {

// Runs actions on nodes of a live scene and checks who can stop or pause them, what keeps them
// alive and when they let go. Each test adds a node, starts actions on it, advances the scene with
// frame() and then compares positions, running counts and reference counts. An action spends its
// first frame at time zero, so after n frames of 0.25 s it stands at (n - 1) × 0.25 s, and the
// expected positions are worked out from that. Actions are mostly held by raw pointer and live
// only as long as they run; a test that needs one after its end keeps it in a RefPtr.
class ActionManaging : public SceneFixture {};

// A node that reports its destruction.
class ProbeNode : public Node {
public:
    // The flag must outlive the node, because the destructor writes through this pointer. The
    // caller gets an autoreleased node, so it has to be added to a parent before the next frame
    // drains that reference.
    static ProbeNode* create(bool* destroyed) {
        auto* node = new ProbeNode();
        node->init();
        node->destroyed_ = destroyed;
        node->autorelease();
        return node;
    }
    // Writes without a null check, so a node may only be made through create() with a valid flag.
    ~ProbeNode() override { *destroyed_ = true; }

private:
    bool* destroyed_ = nullptr;
};

TEST_F(ActionManaging, TagsFindAndStopOneAction) {
    Node* node = addNode();
    Action* right = MoveBy::create(1.0f, Vec2(100, 0));
    Action* up = MoveBy::create(1.0f, Vec2(0, 100));
    right->setTag(7);
    up->setTag(8);
    node->runAction(right);
    node->runAction(up);
    // The first frame is time zero and the second brings both moves to 0.25 s, so the node stands
    // at (25, 25) when one of them is stopped.
    frame(0.25f);
    frame(0.25f);

    EXPECT_EQ(node->getActionByTag(7), right);
    EXPECT_EQ(node->getActionByTag(8), up);
    EXPECT_EQ(node->getActionByTag(9), nullptr);

    node->stopActionByTag(7);
    EXPECT_EQ(node->getActionByTag(7), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    // Only the upward move goes on, from 0.25 s to 0.5 s: y grows from 25 to 50 while x keeps the
    // 25 it had.
    frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(25, 50)) << "the stopped move stays where it was";

    node->stopAllActions();
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(25, 50));
}

TEST_F(ActionManaging, RunningActionsHoldTheirActionAndTargetUntilDone) {
    Node* node = addNode();
    RefPtr<Action> move(MoveBy::create(0.5f, Vec2(10, 0)));
    frame(0.25f);  // drains the creation reference: only the holder is left
    ASSERT_EQ(move->getReferenceCount(), 1);
    // Taken as a baseline rather than a fixed number, since the scene holds references to the node
    // as well.
    const int nodeReferences = node->getReferenceCount();

    node->runAction(move.get());
    EXPECT_EQ(move->getReferenceCount(), 2);
    EXPECT_EQ(node->getReferenceCount(), nodeReferences + 1);
    // The frames fall at 0, 0.25 and 0.5 s, so the move ends on the third and drops both
    // references in that same step.
    for (int i = 0; i < 3; ++i) frame(0.25f);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(move->getReferenceCount(), 1) << "a done action is released";
    EXPECT_EQ(node->getReferenceCount(), nodeReferences) << "and so is its target";
    EXPECT_EQ(move->getTarget(), nullptr) << "a done action is stopped";
}

TEST_F(ActionManaging, StoppingAnotherActionMidStepKeepsItFromStepping) {
    Node* node = addNode();
    // The sequence's call-back captures this raw pointer; it is still valid then because the move
    // is running until that very call.
    Action* later = MoveBy::create(1.0f, Vec2(100, 0));
    node->runAction(
        Sequence::create({DelayTime::create(0.25f), CallFunc::create([node, later] { node->stopAction(later); })}));
    node->runAction(later);  // steps after the sequence within a frame
    frame(0.25f);
    // At 0.25 s the delay ends and the call-back runs in the same step. Had the move still been
    // stepped in this frame, x would be 25.
    frame(0.25f);  // the call-back stops the move before its second step
    EXPECT_EQ(node->getPositionX(), 0);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionManaging, ACallbackMayStopEveryActionOfItsTarget) {
    Node* node = addNode();
    int after = 0;
    // The first call-back runs on the sequence's first step and stops the very sequence that is
    // calling it. Both members are instant, so without the stop the second would run in the same
    // step and set after to 1.
    node->runAction(Sequence::create(
        {CallFunc::create([node] { node->stopAllActions(); }), CallFunc::create([&after] { ++after; })}));
    // This action has no end of its own, so a running count of zero can only come from the stop.
    node->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(1, 0))));
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(after, 0) << "the rest of a stopped sequence does not run";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(node->getPositionX(), 0);
}

TEST_F(ActionManaging, RemoveSelfCleansUpTheNodeAndEndsItsActions) {
    bool destroyed = false;
    Node* node = ProbeNode::create(&destroyed);
    scene_->addChild(node);
    int after = 0;
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    node->runAction(
        Sequence::create({DelayTime::create(0.25f), RemoveSelf::create(), CallFunc::create([&after] { ++after; })}));

    // Time zero: the delay has not passed yet, so the node must still be in the scene.
    frame(0.25f);
    EXPECT_EQ(scene_->getChildrenCount(), 1u);
    // From here on the node pointer dangles, so the checks below use only the scene, the flag and
    // the counter.
    frame(0.25f);  // removed mid-step, kept alive until the step is over
    EXPECT_EQ(scene_->getChildrenCount(), 0u);
    EXPECT_TRUE(destroyed) << "nothing holds the node once its actions are gone";
    EXPECT_EQ(after, 0);
}

TEST_F(ActionManaging, PausedTargetsDoNotStep) {
    Node* node = addNode();
    Node* other = addNode();
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    other->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    frame(0.25f);
    frame(0.25f);

    // Both nodes are at 0.25 s, x = 25. The next two frames take only the other one on to 0.75 s,
    // x = 75.
    node->pause();
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 25);
    EXPECT_EQ(other->getPositionX(), 75);

    node->resume();
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 50) << "resuming continues; it does not restart at time zero";
}

TEST_F(ActionManaging, AnActionCanBeRunAgainAfterItEnded) {
    Node* node = addNode();
    // The holder is what makes the second run possible: the manager releases an action when it
    // ends, which would otherwise free it.
    RefPtr<Action> move(MoveBy::create(0.25f, Vec2(10, 0)));
    node->runAction(move.get());
    frame(0.25f);
    frame(0.25f);
    ASSERT_EQ(node->getNumberOfRunningActions(), 0u);
    // The second run again spends a frame at time zero and takes its start from where the node is
    // now, so it goes from 10 to 20.
    node->runAction(move.get());
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(node->getPositionX(), 20);
}

TEST_F(ActionManaging, ActionsOfARemovedTargetStopWithItsCleanup) {
    Node* parent = addNode();
    Node* child = addNode(0, parent);
    child->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(100, 0))));
    parent->runAction(RepeatForever::create(MoveBy::create(1.0f, Vec2(100, 0))));
    frame(0.25f);
    // The counts are asked of the manager and not of the nodes, which may be gone once the parent
    // has left the scene.
    ActionManager* manager = Director::getInstance()->getActionManager();
    ASSERT_EQ(manager->getNumberOfRunningActionsInTarget(child), 1u);

    // Cleanup has to go down the tree: the child is not removed itself, yet its endless action
    // must stop too.
    parent->removeFromParentAndCleanup(true);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(parent), 0u);
    EXPECT_EQ(manager->getNumberOfRunningActionsInTarget(child), 0u);
}

}  // namespace
}  // namespace actions_events_test
