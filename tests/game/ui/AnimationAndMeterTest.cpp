// Frame animations from frame names, and the progress meter.
#include <engine/Animation.h>
#include <engine/SpriteFrameCache.h>
#include <engine/Texture2D.h>
#include <engine/TextureCache.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "HeadlessDirector.h"
#include "ui/AnimateCreator.h"
#include "ui/MeterSprite.h"

namespace {

using engine::SpriteFrame;
using engine::SpriteFrameCache;

// A director and a few frames of one 8 × 8 texture under names of the test's choosing.
class FrameTest : public ::testing::Test {
protected:
    // Retains the texture so that it outlives the calls that build frames from it. If creation
    // fails, the assertion ends the set-up with texture still null, which TearDown allows for.
    void SetUp() override {
        const std::vector<uint8_t> pixels(8 * 8 * 4, 255);
        texture = engine::Texture2D::createWithPixels(8, 8, pixels.data(), nullptr);
        ASSERT_NE(texture, nullptr);
        texture->retain();
    }
    // Dropping the cache keeps one test's frame names from being found by the next, which matters
    // because several tests depend on certain names being absent.
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        if (texture) texture->release();
    }
    // Every frame is cut from the same texture at the same origin, so frames are told apart by
    // pointer and name, not by picture.
    SpriteFrame* addFrame(const std::string& name, float width = 8) {
        SpriteFrame* frame = SpriteFrame::createWithTexture(texture, engine::Rect(0, 0, width, 8));
        SpriteFrameCache::getInstance()->addSpriteFrame(frame, name);
        return frame;
    }
    static SpriteFrame* frame(const std::string& name) {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the director exists
    // for as long as the cache and texture are in use.
    testsupport::HeadlessDirector headless;
    engine::Texture2D* texture = nullptr;
};

using AnimateCreatorTest = FrameTest;

TEST_F(AnimateCreatorTest, RangesRunEitherWayAndSkipMissingFrames) {
    for (int i : {1, 2, 4}) addFrame("run_" + std::to_string(i) + ".png");
    const struct {
        int from, to;
        std::vector<int> expected;
    } cases[] = {
        {1, 4, {1, 2, 4}},  // 3 is missing
        {4, 1, {4, 2, 1}},
        {2, 2, {2}},
        {5, 9, {}},
    };
    for (const auto& c : cases) {
        engine::Animation* animation = AnimateCreator::createAnimation("run_%d.png", c.from, c.to, 0.1f);
        // A range with no frame at all, such as 5 to 9, must give null and not an empty animation.
        if (c.expected.empty()) {
            EXPECT_EQ(animation, nullptr);
            continue;
        }
        ASSERT_NE(animation, nullptr);
        // Stops the test on a size mismatch, so the indexing below stays within both lists.
        ASSERT_EQ(animation->getFrames().size(), c.expected.size()) << c.from << ".." << c.to;
        for (size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(animation->getFrames()[i], frame("run_" + std::to_string(c.expected[i]) + ".png"));
        // A missing frame takes no time: 1 to 4 without 3 lasts 3 x 0.1 = 0.3 s, not 0.4 s.
        EXPECT_NEAR(animation->getDuration(), 0.1f * c.expected.size(), 1e-6);
        EXPECT_EQ(animation->getLoops(), 1u);
        EXPECT_FALSE(animation->getRestoreOriginalFrame());
    }
}

TEST_F(AnimateCreatorTest, ListFormKeepsOrderAndRepeats) {
    addFrame("a.png");
    addFrame("b.png");
    // Five names give four frames: the unknown one is dropped, while the repeated b.png and the
    // returning a.png keep their places.
    engine::Animation* animation =
        AnimateCreator::createAnimation({"a.png", "b.png", "b.png", "none.png", "a.png"}, 0.3f);
    ASSERT_NE(animation, nullptr);
    const std::vector<SpriteFrame*> expected = {frame("a.png"), frame("b.png"), frame("b.png"), frame("a.png")};
    EXPECT_EQ(animation->getFrames(), expected);
    EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.3f);
    // Both createAnimate forms pass on the null result when none of the names is known.
    EXPECT_EQ(AnimateCreator::createAnimate(std::vector<std::string>{"none.png"}, 0.1f), nullptr);
    EXPECT_EQ(AnimateCreator::createAnimate("none_%d.png", 1, 3, 0.1f), nullptr);
}

TEST_F(AnimateCreatorTest, AnimateLeavesTheSpriteOnItsLastFrame) {
    for (int i = 1; i <= 4; ++i) addFrame("walk_" + std::to_string(i) + ".png");
    addFrame("still.png");
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName("still.png");
    engine::Animate* animate = AnimateCreator::createAnimate("walk_%d.png", 1, 4, 0.1f);
    ASSERT_NE(animate, nullptr);
    EXPECT_NEAR(animate->getDuration(), 0.4f, 1e-6);
    // The action is stepped by hand, so the test holds its own reference until the release at the
    // end.
    animate->retain();
    animate->startWithTarget(sprite);
    animate->step(0.0f);
    // 0.45 s is past the full 4 x 0.1 = 0.4 s, so the last frame has been reached. After stop the
    // sprite must still show walk_4.png and not go back to still.png.
    animate->step(0.45f);
    animate->stop();
    EXPECT_EQ(sprite->getSpriteFrame(), frame("walk_4.png"));
    animate->release();
}

// Pattern text beyond the first %d is plain text: a later %d or a %s survives unchanged, and a
// name with no placeholder comes back as it was. Repeated numbers give repeated names.
TEST(AnimateCreatorNames, OnlyTheFirstPlaceholderIsReplaced) {
    EXPECT_EQ(AnimateCreator::frameName("main_player_run_%d.png", 3), "main_player_run_3.png");
    EXPECT_EQ(AnimateCreator::frameName("a_%d_%s_%d.png", 4), "a_4_%s_%d.png");
    EXPECT_EQ(AnimateCreator::frameName("plain.png", 4), "plain.png");
    EXPECT_EQ(AnimateCreator::frameNames("f_%d", {1, 3, 3}), (std::vector<std::string>{"f_1", "f_3", "f_3"}));
}

using MeterSpriteTest = FrameTest;

TEST_F(MeterSpriteTest, StartsFullAndClampsItsPercentage) {
    addFrame("empty.png", 8);
    addFrame("full.png", 8);
    MeterSprite* meter = MeterSprite::create("empty.png", "full.png");
    ASSERT_NE(meter, nullptr);
    engine::ProgressTimer* bar = meter->getProgress();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getTag(), 1);
    EXPECT_EQ(bar->getLocalZOrder(), 1);
    EXPECT_EQ(bar->getPosition(), engine::Vec2(2, 2));  // 8 × 8 pixels are 4 × 4 points
    EXPECT_EQ(bar->getMidpoint(), engine::Vec2(0, 0));
    EXPECT_EQ(bar->getBarChangeRate(), engine::Vec2(1, 0));
    EXPECT_FLOAT_EQ(meter->getPercentage(), 100.0f);

    const struct {
        float in, shown;
    } cases[] = {{150, 100}, {-5, 0}, {42.5f, 42.5f}, {std::numeric_limits<float>::quiet_NaN(), 100}, {0, 0}};
    for (const auto& c : cases) {
        meter->setPercentage(c.in);
        EXPECT_FLOAT_EQ(meter->getPercentage(), c.shown) << c.in;
    }
}

TEST_F(MeterSpriteTest, MissingFramesGiveNoMeter) {
    // Just one name is registered, so each call below has exactly one bad argument, unknown or
    // null, in either position. This shows that both arguments are checked separately.
    addFrame("empty.png");
    EXPECT_EQ(MeterSprite::create("empty.png", "missing.png"), nullptr);
    EXPECT_EQ(MeterSprite::create("missing.png", "empty.png"), nullptr);
    EXPECT_EQ(MeterSprite::create(nullptr, "empty.png"), nullptr);
    EXPECT_EQ(MeterSprite::create("empty.png", nullptr), nullptr);
}

}  // namespace
