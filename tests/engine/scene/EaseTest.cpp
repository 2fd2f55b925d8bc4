// Ease curves, read through a 1000-point move so the node's x is 1000 × the eased progress.
#include <engine/Actions.h>

#include <functional>
#include <vector>

#include "SceneFixture.h"

using namespace engine;

namespace actions_events_test {
namespace {

// Checks ease curves at two levels. One table-driven test wraps a one-second move in each ease and
// drives it by hand with a single progress value, so the node's x shows the curve directly. The
// other runs a back-in ease through the frame loop, where the start offset, the dip and the exact
// landing matter.
class Eases : public SceneFixture {};

struct EaseCase {
    const char* name;
    std::function<ActionInterval*(ActionInterval*)> wrap;
    float progress;
    float expected;  // eased progress, worked out by hand from the curve
};

TEST_F(Eases, CurvesReshapeProgress) {
    // The rate is captured by value because the returned function is called later from the table,
    // after this outer call has ended.
    auto in = [](float rate) {
        return [rate](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, rate); };
    };
    auto out = [](float rate) {
        return [rate](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, rate); };
    };
    auto inOut = [](float rate) {
        return [rate](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, rate); };
    };
    auto backIn = [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); };

    const std::vector<EaseCase> cases = {
        {"in 2", in(2), 0.5f, 0.25f},
        {"in 3", in(3), 0.5f, 0.125f},
        {"in 2 end", in(2), 1.0f, 1.0f},
        {"out 2", out(2), 0.25f, 0.5f},
        {"out 3", out(3), 0.125f, 0.5f},
        {"in-out 2 first half", inOut(2), 0.25f, 0.125f},
        {"in-out 2 middle", inOut(2), 0.5f, 0.5f},
        {"in-out 2 second half", inOut(2), 0.75f, 0.875f},
        {"in-out 3 first half", inOut(3), 0.25f, 0.0625f},
        {"back-in start", backIn, 0.0f, 0.0f},
        // 0.5² × (2.70158 × 0.5 − 1.70158): it dips below the start first
        {"back-in middle", backIn, 0.5f, -0.0876975f},
        {"back-in end", backIn, 1.0f, 1.0f},
    };
    for (const EaseCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* node = addNode();
        ActionInterval* ease = c.wrap(MoveBy::create(1.0f, Vec2(1000, 0)));
        ASSERT_NE(ease, nullptr);
        EXPECT_EQ(ease->getDuration(), 1.0f) << "an ease lasts as long as its inner action";
        // No node runs this action, so the test holds its own reference while it calls start,
        // update and stop in that order; the release balances it.
        ease->retain();
        ease->startWithTarget(node);
        ease->update(c.progress);
        EXPECT_NEAR(node->getPositionX(), 1000.0f * c.expected, 1e-3);
        ease->stop();
        ease->release();
    }
}

TEST_F(Eases, BackInEndsExactlyOnTheInnerActionsEnd) {
    Node* node = addNode();
    node->setPosition(3, 4);
    node->runAction(EaseBackIn::create(MoveBy::create(1.0f, Vec2(100, 0))));
    std::vector<float> xs;
    for (int i = 0; i < 5; ++i) {
        frame(0.25f);
        xs.push_back(node->getPositionX());
    }
    // The first frame only starts the action, so xs[1] is progress 0.25: 0.0625 × (2.70158 × 0.25
    // − 1.70158) ≈ −0.064, which puts x near −3.4.
    EXPECT_LT(xs[1], 3.0f) << "backs off first";
    EXPECT_EQ(node->getPosition(), Vec2(103, 4));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

}  // namespace
}  // namespace actions_events_test
