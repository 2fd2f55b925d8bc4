// Where the portrait game sits in a window: whole-number scales where they fit, a fraction below
// 1, always centred, and a design area that never changes with the window's size or shape.
#include <engine/View.h>
#include <engine/WindowLayout.h>
#include <gtest/gtest.h>

namespace {

using engine::GameViewport;
using engine::Size;

const Size DESIGN(320, 569);  // the 9:16 game

TEST(WindowLayout, LetterboxesAtTheLargestWholeScaleThatFits) {
    struct Case {
        int width, height;
        int x, y, w, h;
        float scale;
    };
    const Case cases[] = {
        {320, 569, 0, 0, 320, 569, 1},        // exactly 1x
        {360, 640, 20, 35, 320, 569, 1},      // 1.125 wide: still 1x, not a blurry 1.125
        {900, 700, 290, 65, 320, 569, 1},     // landscape: bars left and right
        {1280, 1280, 320, 71, 640, 1138, 2},  // a square screen
        {2560, 1440, 960, 151, 640, 1138, 2}, {3840, 2160, 1440, 226, 960, 1707, 3},  // 2160 / 569 = 3.8: 3x
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const GameViewport v = engine::letterboxGame(c.width, c.height, DESIGN);
        EXPECT_TRUE(v.wholeScale);
        EXPECT_EQ(v.scale, c.scale);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.width, c.w);
        EXPECT_EQ(v.height, c.h);
        EXPECT_EQ(v.frame.width, static_cast<float>(c.w));
        EXPECT_EQ(v.frame.height, static_cast<float>(c.h));
    }
}

// Every window from tiny to large: the viewport fits and is centred, the scale is the largest
// whole number that fits (or below 1 the largest fraction), and the view computes the same
// design area from the frame, so no screen is laid out again when the window changes.
TEST(WindowLayout, EveryWindowKeepsTheDesignAreaAndFitsTheViewportInside) {
    engine::View view("Game");
    view.setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth);
    for (const Size design : {DESIGN, Size(320, 693), Size(320, 480)}) {
        for (int width = 40; width <= 2600; width += 37) {
            for (int height = 40; height <= 2600; height += 41) {
                const GameViewport v = engine::letterboxGame(width, height, design);
                ASSERT_GT(v.width, 0);
                ASSERT_LE(v.x + v.width, width);
                ASSERT_LE(v.y + v.height, height);
                ASSERT_LE(std::abs((width - v.width) - 2 * v.x), 1);
                ASSERT_LE(std::abs((height - v.height) - 2 * v.y), 1);
                const int whole =
                    std::min(width / static_cast<int>(design.width), height / static_cast<int>(design.height));
                if (whole >= 1) {
                    ASSERT_EQ(v.scale, static_cast<float>(whole)) << width << "x" << height;
                } else {
                    ASSERT_LT(v.scale, 1.0f);
                    // The fraction fills one side (to the pixel).
                    ASSERT_TRUE(v.width >= width - 1 || v.height >= height - 1) << width << "x" << height;
                }
                view.setFrameSize(v.frame);
                ASSERT_EQ(view.getDesignResolutionSize().height, design.height) << width << "x" << height;
                ASSERT_FLOAT_EQ(view.getScale(), v.scale);
            }
        }
    }
}

TEST(WindowLayout, AnEmptyDrawableGivesAnEmptyViewport) {
    const GameViewport v = engine::letterboxGame(0, 0, DESIGN);
    EXPECT_EQ(v.width, 0);
    EXPECT_EQ(v.height, 0);
    EXPECT_EQ(engine::letterboxGame(-5, 100, DESIGN).width, 0);
}

TEST(WindowLayout, TheGameTakesItsShapeFromTheFrame) {
    EXPECT_EQ(engine::gameDesignForFrame(Size(0, 0), 320), Size(320, 569));
    EXPECT_EQ(engine::gameDesignForFrame(Size(360, 640), 320), Size(320, 569));
    EXPECT_EQ(engine::gameDesignForFrame(Size(640, 1136), 320), Size(320, 568));
    EXPECT_EQ(engine::gameDesignForFrame(Size(1080, 2340), 320), Size(320, 694));
}

TEST(WindowLayout, TheFirstWindowFitsTheScreensUsableArea) {
    struct Case {
        Size request;
        int usableW, usableH;
        int w, h;
    };
    const Case cases[] = {
        {{0, 0}, 1280, 1280, 640, 1138},                                  // the largest whole multiple in 90 %
        {{0, 0}, 1920, 1040, 320, 569},                                   // 936 points of height: 1x
        {{0, 0}, 3840, 2100, 960, 1707},                                  // 3x
        {{0, 0}, 500, 400, 202, 360},                                     // below 1x: the largest 9:16 that fits
        {{1080, 1920}, 1280, 1280, 648, 1152},                            // a phone's frame, shrunk to fit, same shape
        {{360, 640}, 1280, 1280, 360, 640},                               // fits as asked
        {{2000, 500}, 1280, 1280, 1152, 288},  {{0, 0}, 0, 0, 450, 800},  // no screen information
        {{700, 900}, 0, 0, 700, 900},
    };
    for (const Case& c : cases) {
        int w = 0;
        int h = 0;
        engine::fitWindowToScreen(c.request, DESIGN, c.usableW, c.usableH, w, h);
        EXPECT_EQ(w, c.w) << c.request.width << "x" << c.request.height << " on " << c.usableW << "x" << c.usableH;
        EXPECT_EQ(h, c.h) << c.request.width << "x" << c.request.height << " on " << c.usableW << "x" << c.usableH;
        if (c.usableH > 0) {
            EXPECT_LE(h, c.usableH);
            EXPECT_LE(w, c.usableW);
        }
    }
}

}  // namespace
