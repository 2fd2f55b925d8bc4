// Screen metrics against frames and design sizes of real devices, the visible rectangle's anchor
// points, and the label font-size changer.
#include <engine/Director.h>
#include <engine/Label.h>
#include <engine/View.h>
#include <gtest/gtest.h>

#include "HeadlessDirector.h"
#include "PlayWorld.h"
#include "ui/CommonFunction.h"
#include "ui/GameViewHelper.h"
#include "ui/VisibleRect.h"

using engine::Size;
using engine::Vec2;
using testsupport::HeadlessDirector;

namespace {

// Each case runs on its own director; the kept metrics are forgotten around it.
struct MetricsScope {
    // The kept metrics live outside any object and would carry over from one case to the next.
    // They are cleared once the new director exists, and again in the destructor, whose body runs
    // before headless is destroyed.
    MetricsScope(Size frame, Size design) : headless(frame, design) { GameViewHelper::clearCachedMetrics(); }
    ~MetricsScope() { GameViewHelper::clearCachedMetrics(); }
    HeadlessDirector headless;
};

// The scale is the frame's height over its width, divided by 1136 / 640 = 1.775. For 640 x 960
// that is 1.5 / 1.775, about 0.845; a frame lying on its side goes through the same formula and is
// not turned first.
TEST(GameViewHelper, PortraitDeviceScaleComparesTheFrameWith1136By640) {
    struct Case {
        Size frame;
        float expected;
    };
    const Case cases[] = {
        {{640, 1136}, 1.0f},
        {{1080, 2340}, 2340.0f / (1080.0f * 1.775f)},  // ≈ 1.2207
        {{640, 960}, 960.0f / (640.0f * 1.775f)},      // a 2:3 phone is shorter than the reference
        {{1136, 640}, 640.0f / (1136.0f * 1.775f)},
    };
    for (const Case& c : cases) {
        MetricsScope scope(c.frame, {320, 480});
        SCOPED_TRACE(testing::Message() << c.frame.width << " x " << c.frame.height);
        EXPECT_FLOAT_EQ(GameViewHelper::getPortraitDeviceScale(), c.expected);
    }
    {
        MetricsScope reference({640, 1136}, {320, 480});
        // EXPECT_FLOAT_EQ tolerates a few units in the last place; this rejects even that much
        // rounding at the reference size.
        EXPECT_EQ(GameViewHelper::getPortraitDeviceScale(), 1.0f);  // exactly, not just nearly
    }
    {
        MetricsScope tall({1080, 2340}, {320, 480});
        // The table repeats the formula, so a figure written out by hand guards against the same
        // slip in both.
        EXPECT_NEAR(GameViewHelper::getPortraitDeviceScale(), 1.2207f, 1e-4f);
    }
}

// The base is 320 x 480 upright and 480 x 320 lying down: 640 / 320 = 2 and 1136 / 480 = 2.3667,
// with the two rates trading places in landscape.
TEST(GameViewHelper, BackgroundScaleRateDividesTheWinSizeByTheBaseOfItsOrientation) {
    {
        MetricsScope scope({640, 1136}, {640, 1136});
        // Frame and design size are equal, so the win size is exactly the design and the rates
        // below depend on the base alone.
        ASSERT_EQ(engine::Director::getInstance()->getWinSize(), Size(640, 1136));
        const Vec2 rate = GameViewHelper::getBGScaleRate();
        EXPECT_FLOAT_EQ(rate.x, 2.0f);
        EXPECT_FLOAT_EQ(rate.y, 2.3666667f);
        const Size viaCommon = CommonFunction::getBGScaleRate();
        EXPECT_EQ(viaCommon, Size(rate.x, rate.y));
    }
    {
        MetricsScope scope({1136, 640}, {1136, 640});
        const Vec2 rate = GameViewHelper::getBGScaleRate();
        EXPECT_FLOAT_EQ(rate.x, 2.3666667f);
        EXPECT_FLOAT_EQ(rate.y, 2.0f);
    }
}

// Both kept values must be read before the frame changes, since it is the first read that stores
// them. A caller that resizes the view has to clear them or go on with the old figures.
TEST(GameViewHelper, KeptMetricsAreNotRefreshedUntilForgotten) {
    MetricsScope scope({640, 960}, {320, 480});
    const Vec2 rate = GameViewHelper::getBGScaleRate();
    const Vec2 native = GameViewHelper::getNativeScreenScale();
    EXPECT_EQ(rate, Vec2(1.0f, 1.0f));
    EXPECT_EQ(native, Vec2(0.5f, 0.5f));

    // A different frame later is not noticed...
    engine::Director::getInstance()->getOpenGLView()->setFrameSize({1080, 2340});
    EXPECT_EQ(GameViewHelper::getBGScaleRate(), rate);
    EXPECT_EQ(GameViewHelper::getNativeScreenScale(), native);
    // ...but the uncached ones follow it at once.
    EXPECT_FLOAT_EQ(GameViewHelper::getPortraitDeviceScale(), 2340.0f / (1080.0f * 1.775f));

    GameViewHelper::clearCachedMetrics();
    // The width stays 320, so the height becomes 320 * 2340 / 1080 = 693.3, which the view rounds
    // up to 694.
    EXPECT_FLOAT_EQ(GameViewHelper::getBGScaleRate().y, 694.0f / 480.0f);
    EXPECT_FLOAT_EQ(GameViewHelper::getNativeScreenScale().x, 320.0f / 1080.0f);
}

TEST(GameViewHelper, OrientationAndFixedFigures) {
    struct Case {
        Size frame, design;
        bool portrait;
    };
    // The square case fixes the boundary: portrait needs a height strictly greater than the width.
    const Case cases[] = {
        {{640, 960}, {320, 480}, true},
        {{960, 640}, {480, 320}, false},
        {{800, 800}, {480, 480}, false},  // a square visible area counts as landscape
    };
    for (const Case& c : cases) {
        MetricsScope scope(c.frame, c.design);
        EXPECT_EQ(GameViewHelper::isOrientationPortrait(), c.portrait) << c.frame.width << " x " << c.frame.height;
        EXPECT_EQ(CommonFunction::isOrientationPortrait(), c.portrait);
    }
    // No scope is alive here, so the ad height cannot depend on a frame or design size.
    EXPECT_EQ(GameViewHelper::getAdHeight(), 50.0f);
    EXPECT_EQ(CommonFunction::getAdHeight(), 50.0f);
}

TEST(VisibleRect, AnchorPointsOfATallPhone) {
    MetricsScope scope({1080, 2340}, {320, 480});
    const engine::Rect r = VisibleRect::getVisibleRect();
    ASSERT_EQ(r, engine::Rect(0, 0, 320, 694));
    // Each pair holds the actual point and then the expected one. The points are taken while the
    // table is built, before the frame changes below; the middle height is 694 / 2 = 347.
    const std::pair<Vec2, Vec2> cases[] = {
        {VisibleRect::left(), {0, 347}},        {VisibleRect::right(), {320, 347}},
        {VisibleRect::top(), {160, 694}},       {VisibleRect::bottom(), {160, 0}},
        {VisibleRect::center(), {160, 347}},    {VisibleRect::leftTop(), {0, 694}},
        {VisibleRect::rightTop(), {320, 694}},  {VisibleRect::leftBottom(), {0, 0}},
        {VisibleRect::rightBottom(), {320, 0}},
    };
    for (const auto& c : cases) EXPECT_EQ(c.first, c.second) << c.second.x << ", " << c.second.y;
    // Every call reads the view afresh.
    engine::Director::getInstance()->getOpenGLView()->setFrameSize({640, 960});
    // A 640 x 960 frame fits the 320 x 480 design exactly, so the top drops from 694 to 480.
    EXPECT_EQ(VisibleRect::top(), Vec2(160, 480));
}

// The size is part of the label's font configuration, so changing it means setting that
// configuration again; the path, the outline and the text must come through unchanged.
TEST(GameViewHelper, ChangingTheFontSizeKeepsEveryOtherSetting) {
    playtest::PlayWorld world;
    engine::Label* label = engine::Label::createWithTTF(engine::TTFConfig("fonts/PixelMplus10-Regular.ttf", 16.0f, 1),
                                                        "42%", engine::TextHAlignment::Left);
    ASSERT_NE(label, nullptr);
    const float smallHeight = label->getContentSize().height;
    GameViewHelper::changeLabelTTFFontSize(label, 32.0f);
    EXPECT_EQ(label->getTTFConfig().fontFilePath, "fonts/PixelMplus10-Regular.ttf");
    EXPECT_EQ(label->getTTFConfig().outlineSize, 1);
    EXPECT_EQ(label->getTTFConfig().fontSize, 32.0f);
    EXPECT_EQ(label->getString(), "42%");
    // Twice the font size need not give exactly twice the height, as the outline stays at 1, so
    // the bound is only 1.5 times.
    EXPECT_GT(label->getContentSize().height, smallHeight * 1.5f);
    GameViewHelper::changeLabelTTFFontSize(nullptr, 10.0f);  // harmless
}

}  // namespace
