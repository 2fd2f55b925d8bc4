/*
 * Steps Animate actions by hand with fixed time steps and checks which frame the sprite shows at
 * chosen moments. The fixture loads a sprite sheet, keeps four frames by name and starts the
 * sprite on white.png, which is not part of the animation, so an untouched or restored sprite can
 * be told from an animated one. Tests build an animation with abc(), start it on the sprite,
 * advance it with stepFor() and read the result with shown(). An action's first step counts as
 * time zero, so n steps reach (n - 1) * dt.
 */
#include "RenderTestSupport.h"

#include <engine/Actions.h>
#include <engine/Animation.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>

#include <gtest/gtest.h>

#include <string>

using engine::Animate;
using engine::Animation;
using engine::RefPtr;
using engine::Sprite;
using engine::SpriteFrame;

namespace {

class AnimateTest : public rendertest::RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // The sheet must be loaded before the lookups by name below; a fatal failure here keeps
        // the test body from running.
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_format2.plist"));
        for (const char* name : {"plain.png", "turned.png", "square.png", "white.png"})
            frames[name] = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
        sprite = Sprite::createWithSpriteFrame(frames["white.png"]);
    }
    // Which of the named frames the sprite shows.
    std::string shown() const {
        // Looks the frame up by asking the sprite about each known one; "?" means that it shows
        // none of the four.
        for (const auto& entry : frames)
            if (sprite->isFrameDisplayed(entry.second)) return entry.first;
        return "?";
    }
    // Steps the action as the action manager does: step, and stop once done.
    void stepFor(engine::Action* action, int steps, float dt) {
        // A finished action is not stepped again, so a generous step count is harmless. stop() is
        // called once at the end, which is also when the original frame can be restored.
        for (int i = 0; i < steps && !action->isDone(); ++i) {
            action->step(dt);
            if (action->isDone()) action->stop();
        }
    }
    Animation* abc(float delay, unsigned loops) {
        return Animation::createWithSpriteFrames({frames["plain.png"], frames["turned.png"], frames["square.png"]},
                                                 delay, loops);
    }
    // Plain pointers that the map does not own, unlike the sprite below, which is held by a
    // RefPtr.
    std::map<std::string, SpriteFrame*> frames;
    RefPtr<Sprite> sprite;
};

TEST_F(AnimateTest, FrameIShowsFromIDelaysOnOverEveryLoop) {
    // dt of 1/64 s and 1/8 s per frame: every frame change falls exactly on a step.
    RefPtr<Animate> animate(Animate::create(abc(0.125f, 2)));
    ASSERT_TRUE(animate);
    // 3 frames * 0.125 s * 2 loops = 0.75 s.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.75f);
    animate->startWithTarget(sprite.get());
    // The first step is time zero; step k (from 1) is at (k − 1) / 64 s.
    struct Sample {
        int step;
        const char* frame;
    } samples[] = {{1, "plain.png"},   {8, "plain.png"},  {9, "turned.png"},  {16, "turned.png"}, {17, "square.png"},
                   {24, "square.png"}, {25, "plain.png"}, {41, "square.png"}, {48, "square.png"}};
    int done = 0;
    for (const Sample& s : samples) {
        // Samples hold absolute step numbers, so only the difference is advanced. Step 9 is at
        // 8/64 = 0.125 s, where the second frame begins; step 41 is at 0.625 s, 0.25 s into the
        // second loop, which is the third frame.
        stepFor(animate.get(), s.step - done, 1.0f / 64);
        done = s.step;
        EXPECT_EQ(shown(), s.frame) << "at step " << s.step;
        EXPECT_FALSE(animate->isDone());
    }
    stepFor(animate.get(), 1, 1.0f / 64);  // 0.75 s: the end
    EXPECT_TRUE(animate->isDone());
    EXPECT_EQ(shown(), "square.png") << "the last frame stays";
}

TEST_F(AnimateTest, FrameChangesOnTheStepThatReachesItsTimeAtSixtyHertz) {
    // 6 × (1/60) sums to 0.1 only up to rounding; the change must not slip a frame late.
    RefPtr<Animate> animate(Animate::create(abc(0.1f, 1)));
    animate->startWithTarget(sprite.get());
    // Six steps reach 5/60 s, still short of the 0.1 s change.
    stepFor(animate.get(), 6, 1.0f / 60);
    EXPECT_EQ(shown(), "plain.png");
    stepFor(animate.get(), 1, 1.0f / 60);  // elapsed 6/60 = 0.1
    EXPECT_EQ(shown(), "turned.png");
    stepFor(animate.get(), 6, 1.0f / 60);  // elapsed 0.2
    EXPECT_EQ(shown(), "square.png");
}

TEST_F(AnimateTest, RestoreOriginalFrameDecidesWhatStaysAfterTheEnd) {
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        // Resets the sprite, since the round without restoring leaves square.png on it.
        sprite->setSpriteFrame(frames["white.png"]);
        Animation* animation = abc(0.1f, 1);
        animation->setRestoreOriginalFrame(restore);
        RefPtr<Animate> animate(Animate::create(animation));
        animate->startWithTarget(sprite.get());
        // The 0.3 s animation ends after about 19 steps; 100 leaves plenty of room.
        stepFor(animate.get(), 100, 1.0f / 60);
        EXPECT_TRUE(animate->isDone());
        EXPECT_EQ(shown(), restore ? "white.png" : "square.png");
    }
    // Stopped early, too.
    Animation* animation = abc(0.1f, 1);
    animation->setRestoreOriginalFrame(true);
    RefPtr<Animate> animate(Animate::create(animation));
    animate->startWithTarget(sprite.get());
    // Eight steps reach 7/60 s, about 0.117 s, which is inside the second frame.
    stepFor(animate.get(), 8, 1.0f / 60);
    EXPECT_EQ(shown(), "turned.png");
    animate->stop();
    EXPECT_EQ(shown(), "white.png");
}

TEST_F(AnimateTest, RepeatForeverCyclesTheFrames) {
    RefPtr<engine::RepeatForever> forever(engine::RepeatForever::create(Animate::create(abc(0.125f, 1))));
    ASSERT_TRUE(forever);
    forever->startWithTarget(sprite.get());
    std::string seen;
    for (int step = 0; step < 64; ++step) {
        forever->step(1.0f / 64);
        // Samples at steps 4, 12 and so on up to 60. Step 4 is at 4/64 s, the middle of the first
        // 8/64 s slot, so rounding at a frame edge cannot change the result. Two letters are
        // enough to tell the frames apart.
        if (step % 8 == 4) seen += shown().substr(0, 2) + " ";
    }
    // Eight frame slots in 1 s over a three-frame loop, sampled mid-slot.
    EXPECT_EQ(seen, "pl tu sq pl tu sq pl tu ");
}

TEST_F(AnimateTest, EmptyAnimationsMakeNoAction) {
    EXPECT_EQ(Animate::create(nullptr), nullptr);
    // A list of nothing but null frames counts as empty and gives no animation.
    EXPECT_EQ(Animation::createWithSpriteFrames({nullptr, nullptr}, 0.1f), nullptr);
    Animation* empty = Animation::create();
    // An unknown name adds nothing and returns false, so the animation is still empty for the next
    // check.
    EXPECT_FALSE(empty->addSpriteFrameWithName("missing.png"));
    EXPECT_EQ(Animate::create(empty), nullptr);
    EXPECT_TRUE(empty->addSpriteFrameWithName("plain.png"));
    empty->setDelayPerUnit(0.2f);
    empty->setLoops(0);  // counts as one loop
    Animate* animate = Animate::create(empty);
    ASSERT_NE(animate, nullptr);
    // One frame * 0.2 s * one loop; with zero loops taken literally the duration would be 0.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.2f);
}

}  // namespace
