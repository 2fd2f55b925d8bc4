// Moves and paths stack with each other and with code that shifts the node.
#include <engine/Actions.h>

#include <vector>

#include "SceneFixture.h"

using namespace engine;

namespace actions_events_test {
namespace {

class MoveActions : public SceneFixture {};

TEST_F(MoveActions, MoveByCombinesWithAManualShift) {
    Node* node = addNode();
    node->setPosition(10, 20);
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    frame(0.25f);
    frame(0.25f);
    ASSERT_EQ(node->getPosition(), Vec2(35, 20));

    node->setPosition(node->getPositionX() - 1000, node->getPositionY() + 5);  // a wrap-around
    frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(-940, 25)) << "the move continues from the shifted place";
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(-890, 25)) << "and still covers its whole delta";
}

TEST_F(MoveActions, ConcurrentMovesAddUp) {
    Node* node = addNode();
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    node->runAction(MoveBy::create(0.5f, Vec2(0, -40)));
    node->runAction(MoveBy::create(1.0f, Vec2(20, 20)));
    for (int i = 0; i < 5; ++i) frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(120, -20));
}

TEST_F(MoveActions, MoveToFixesItsOffsetWhenItStarts) {
    Node* node = addNode();
    MoveTo* move = MoveTo::create(1.0f, Vec2(110, 10));
    node->setPosition(50, 10);  // after creation, before the start: the offset is taken from here
    node->runAction(move);
    frame(0.25f);
    frame(0.25f);
    ASSERT_EQ(node->getPosition(), Vec2(65, 10));

    node->setPositionX(node->getPositionX() + 1000);
    for (int i = 0; i < 3; ++i) frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(1110, 10)) << "a shift during the move is kept, not undone";
}

TEST_F(MoveActions, CatmullRomPassesThroughItsPointsAndBendsWithTensionHalf) {
    Node* node = addNode();
    node->setPosition(500, 500);  // the path starts at its first point wherever the node was
    node->runAction(CatmullRomTo::create(1.0f, {Vec2(0, 0), Vec2(100, 0), Vec2(100, 100)}));

    // Two segments of 0.5 s each. At a segment's middle the Hermite weights are 1/2 for both
    // ends and +1/8, −1/8 for the tangents, which are 0.25 · (next − previous); the end points
    // stand in for the missing neighbours. First segment: tangents (25, 0) and (25, 25);
    // second: (25, 25) and (0, 25).
    const std::vector<Vec2> expected = {{0, 0}, {50, -3.125f}, {100, 0}, {103.125f, 50}, {100, 100}};
    for (size_t i = 0; i < expected.size(); ++i) {
        frame(0.25f);
        EXPECT_NEAR(node->getPositionX(), expected[i].x, 1e-4) << "after frame " << i + 1;
        EXPECT_NEAR(node->getPositionY(), expected[i].y, 1e-4) << "after frame " << i + 1;
    }
    EXPECT_EQ(node->getPosition(), Vec2(100, 100)) << "the end point is exact";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(MoveActions, CatmullRomGivesEverySegmentAnEqualShareOfTime) {
    Node* node = addNode();
    node->runAction(CatmullRomTo::create(1.0f, {Vec2(0, 0), Vec2(10, 0), Vec2(110, 0)}));
    frame(0.5f);
    frame(0.5f);
    EXPECT_EQ(node->getPosition(), Vec2(10, 0)) << "half the time reaches the middle point, not half the length";
}

TEST_F(MoveActions, CatmullRomStacksWithAManualShift) {
    Node* node = addNode();
    node->runAction(CatmullRomTo::create(1.0f, {Vec2(0, 0), Vec2(100, 0), Vec2(100, 100)}));
    frame(0.25f);
    frame(0.25f);
    node->setPositionY(node->getPositionY() + 1000);
    for (int i = 0; i < 3; ++i) frame(0.25f);
    EXPECT_EQ(node->getPosition(), Vec2(100, 1100));
}

}  // namespace
}  // namespace actions_events_test
