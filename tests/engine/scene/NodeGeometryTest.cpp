// The transform model, bounding boxes and conversions between node and world space.
#include <engine/Layer.h>
#include <engine/Node.h>
#include <engine/Types.h>
#include <gtest/gtest.h>

#include "HeadlessDirector.h"

using engine::AffineTransform;
using engine::Layer;
using engine::Node;
using engine::Rect;
using engine::Size;
using engine::Vec2;

namespace {

constexpr float EPS = 1e-4f;

void expectNear(const Vec2& actual, const Vec2& expected) {
    EXPECT_NEAR(actual.x, expected.x, EPS);
    EXPECT_NEAR(actual.y, expected.y, EPS);
}

void expectNear(const Rect& actual, const Rect& expected) {
    EXPECT_NEAR(actual.getMinX(), expected.getMinX(), EPS);
    EXPECT_NEAR(actual.getMinY(), expected.getMinY(), EPS);
    EXPECT_NEAR(actual.size.width, expected.size.width, EPS);
    EXPECT_NEAR(actual.size.height, expected.size.height, EPS);
}

}  // namespace

// A layer of W × H keeps its anchor (0.5, 0.5) but ignores it: at scale s it maps p to
// s·p + (1 − s)·(W/2, H/2), and at scale 1 its origin sits at its position.
TEST(NodeTransform, LayerWithIgnoredAnchorScalesAboutItsCentre) {
    testsupport::HeadlessDirector headless;
    struct Case {
        Size size;
        float scale;
        Vec2 point;
    };
    const Case cases[] = {
        {{320, 480}, 0.5f, {0, 0}},     {{320, 480}, 2.0f, {10, 20}}, {{100, 50}, 1.25f, {100, 50}},
        {{320, 694}, 0.8f, {-30, 400}}, {{480, 222}, 0.0f, {17, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width << "x" << c.size.height << " scale " << c.scale);
        Layer* layer = Layer::create();
        ASSERT_NE(layer, nullptr);
        layer->setContentSize(c.size);
        layer->setScale(c.scale);
        const Vec2 centre(c.size.width / 2, c.size.height / 2);
        expectNear(layer->getNodeToParentTransform().apply(c.point), c.point * c.scale + centre * (1 - c.scale));
    }

    Layer* layer = Layer::create();
    layer->setPosition(7, 9);
    expectNear(layer->getNodeToParentTransform().apply(Vec2(0, 0)), Vec2(7, 9));
    expectNear(layer->getNodeToParentTransform().apply(Vec2(30, 40)), Vec2(37, 49));
}

// T(position) · R · S · T(−A), rotation clockwise: the anchor lands on the position and a
// corner follows the scale, then the clockwise turn.
TEST(NodeTransform, AnchoredNodeScalesAndTurnsClockwiseAboutItsAnchor) {
    testsupport::HeadlessDirector headless;  // drains the nodes' autorelease at the end
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setAnchorPoint(Vec2(0.5f, 0.5f));
    node->setPosition(100, 50);
    node->setScale(2);
    node->setRotation(90);
    const AffineTransform t = node->getNodeToParentTransform();
    expectNear(t.apply(Vec2(20, 10)), Vec2(100, 50));
    // (0, 0) − A = (−20, −10); scaled (−40, −20); a quarter turn clockwise sends (x, y) to (y, −x).
    expectNear(t.apply(Vec2(0, 0)), Vec2(80, 90));

    // Ignoring the anchor: T(position + A) · R · S · T(−A). The node still scales about A, and
    // only at scale 1 does its origin sit at its position.
    node->setRotation(0);
    node->setIgnoreAnchorPointForPosition(true);
    expectNear(node->getNodeToParentTransform().apply(Vec2(20, 10)), Vec2(120, 60));
    expectNear(node->getNodeToParentTransform().apply(Vec2(0, 0)), Vec2(80, 40));
    node->setScale(1);
    expectNear(node->getNodeToParentTransform().apply(Vec2(0, 0)), Vec2(100, 50));
}

TEST(NodeTransform, BoundingBoxFollowsAnchorScaleAndRotation) {
    testsupport::HeadlessDirector headless;
    struct Case {
        const char* what;
        Vec2 anchor;
        bool ignoreAnchor;
        Vec2 position;
        Size size;
        float scaleX, scaleY, rotation;
        Rect expected;
    };
    const Case cases[] = {
        {"plain node", {0, 0}, false, {10, 20}, {30, 40}, 1, 1, 0, {10, 20, 30, 40}},
        {"centred, scale 2", {0.5f, 0.5f}, false, {100, 100}, {40, 20}, 2, 2, 0, {60, 80, 80, 40}},
        {"mirrored x keeps the box", {0.5f, 0.5f}, false, {100, 100}, {40, 20}, -1, 1, 0, {80, 90, 40, 20}},
        {"anchor at the lower right", {1, 0}, false, {0, 0}, {10, 10}, 3, 3, 0, {-30, 0, 30, 30}},
        {"ignored anchor, half scale", {0.5f, 0.5f}, true, {0, 0}, {100, 50}, 0.5f, 0.5f, 0, {25, 12.5f, 50, 25}},
        {"quarter turn", {0.5f, 0.5f}, false, {0, 0}, {40, 20}, 1, 1, 90, {-10, -20, 20, 40}},
        {"uneven scale", {0.5f, 0}, false, {50, 0}, {20, 10}, 2, 0.5f, 0, {30, 0, 40, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::RefPtr<Node> node(Node::create());
        node->setAnchorPoint(c.anchor);
        node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        node->setPosition(c.position);
        node->setContentSize(c.size);
        node->setScaleX(c.scaleX);
        node->setScaleY(c.scaleY);
        node->setRotation(c.rotation);
        expectNear(node->getBoundingBox(), c.expected);
    }
}

TEST(NodeTransform, WorldConversionComposesEveryAncestor) {
    testsupport::HeadlessDirector headless;
    engine::RefPtr<Node> root(Node::create());
    Node* parent = Node::create();
    Node* child = Node::create();
    root->setPosition(5, 5);
    parent->setPosition(100, 50);
    parent->setScale(2);
    child->setPosition(10, 10);
    child->setContentSize(Size(8, 4));
    child->setAnchorPoint(Vec2(0.5f, 0.5f));
    root->addChild(parent);
    parent->addChild(child);

    // Child space (4, 2) is its anchor: at (10, 10) in the parent, (120, 70) + (5, 5) in the world.
    expectNear(child->convertToWorldSpace(Vec2(4, 2)), Vec2(125, 75));
    expectNear(child->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(125, 75));
    expectNear(child->convertToNodeSpace(Vec2(125, 75)), Vec2(4, 2));
    expectNear(child->convertToNodeSpaceAR(Vec2(127, 75)), Vec2(1, 0));
    const Vec2 p(-3.5f, 11.25f);
    expectNear(child->convertToNodeSpace(child->convertToWorldSpace(p)), p);
}

TEST(AffineTransform, InverseUndoesAndSingularInverseMatchesNothing) {
    const AffineTransform t =
        AffineTransform::translation(12, -3) * AffineTransform::rotationDegrees(30) * AffineTransform::scaling(2, 0.5f);
    const Vec2 p(7, 11);
    expectNear(t.inverse().apply(t.apply(p)), p);
    expectNear(t.apply(t.inverse().apply(p)), p);

    // A node scaled to zero has no inverse: no point of its box may be found under a touch.
    const AffineTransform flat = AffineTransform::scaling(0, 0);
    const Vec2 back = flat.inverse().apply(Vec2(0, 0));
    EXPECT_FALSE(Rect(0, 0, 100, 100).containsPoint(back));
}
