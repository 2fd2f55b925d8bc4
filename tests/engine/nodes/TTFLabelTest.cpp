// TrueType labels: text rendered once per change into one texture at size × content scale
// factor, sized in points, with alignment inside fixed dimensions and an outline around the fill.
#include "TextUiFixture.h"

#include <engine/FontCache.h>
#include <engine/Label.h>
#include <engine/Texture2D.h>

#include <string>
#include <vector>

using engine::Color4B;
using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using engine::TTFConfig;

namespace textui_test {
namespace {

const char* const FONT = "mplus-code-latin50-regular.otf";

// The smallest box (pixels, y down) holding every pixel that passes `test`.
struct PixelBox {
    // Both corners start at inverted extremes, so the first pixel that passes replaces all four
    // values through min and max. If none passes, `right` stays -1, which is what empty() tests;
    // the other values mean nothing until empty() is false.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

// Scans the whole image once. All four edges are inclusive, so the free space right of the box is
// width - 1 - right, not width - right.
template <class Test>
PixelBox boxOf(const RecordingBackend::Image& image, Test test) {
    PixelBox box;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            // Rows are packed with four bytes a pixel: in an image 200 wide, pixel (3, 2) starts
            // at byte (2 * 200 + 3) * 4 = 1612. The cast comes first so that the product is
            // computed in size_t.
            const uint8_t* p = &image.rgba[(static_cast<size_t>(y) * image.width + x) * 4];
            if (!test(p)) continue;
            box.left = std::min(box.left, x);
            box.right = std::max(box.right, x);
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y);
        }
    }
    return box;
}

// Counts even the faintest antialiased edge pixel, so a box made with it is the outermost extent
// of the text.
bool anyInk(const uint8_t* p) { return p[3] > 0; }

class TTFLabel : public TextUiTest {
protected:
    // The reference points into the backend's vector of textures, and creating another texture may
    // move that vector's storage. Finish with one image before anything else is rendered.
    const RecordingBackend::Image& imageOf(Label* label) {
        const engine::Texture2D* texture = label->getTextTexture();
        EXPECT_NE(texture, nullptr);
        return backend().imageOf(texture->getHandle());
    }
    // Asks the font itself for its height, so the expected values follow the font file and not a
    // number written into the test.
    int fontPixelHeight(int pixelSize) {
        engine::TrueTypeFontInfo info;
        EXPECT_TRUE(engine::FontCache::getFontInfo(FONT, pixelSize, info));
        return info.height;
    }
};

TEST_F(TTFLabel, RendersAtTheScaleFactorAndMeasuresInPoints) {
    Label* label = Label::createWithTTF(TTFConfig(FONT, 16), "0%");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
    const RecordingBackend::Image& image = imageOf(label);
    // Rendered at 32 pixels for a factor of 2, so one line is the 32-pixel font's height.
    EXPECT_EQ(image.height, fontPixelHeight(32));
    // Dividing by the fixture's scale factor of 2 turns pixels into points; the float division
    // keeps the half point of an odd pixel width.
    EXPECT_EQ(label->getContentSize(), Size(image.width / 2.0f, image.height / 2.0f));
    EXPECT_GT(image.width, 0);
    EXPECT_TRUE(errors.empty());
}

TEST_F(TTFLabel, TextChangesRelayoutAndRerenderOnlyWhenTheTextDiffers) {
    Label* label = Label::createWithTTF(TTFConfig(FONT, 16), "0%");
    ASSERT_NE(label, nullptr);
    const Size oneLine = label->getContentSize();
    // Asking for the texture forces the first render now. Otherwise that render would be counted
    // among the ones checked below.
    ASSERT_NE(label->getTextTexture(), nullptr);
    // The backend's destroyTexture removes nothing, so this list only grows during the test and
    // the difference in its size counts renders.
    const size_t texturesBefore = backend().textures.size();

    label->setString("0%");
    EXPECT_NE(label->getTextTexture(), nullptr);
    EXPECT_EQ(backend().textures.size(), texturesBefore) << "same text, no new texture";

    // The size follows each change at once; the text is rendered once, when it is needed.
    label->setString("10%");
    label->setString("100%");
    // Reading the size after two changes needs a new layout but no pixels, which the unchanged
    // texture count confirms.
    EXPECT_GT(label->getContentSize().width, oneLine.width);
    EXPECT_EQ(label->getContentSize().height, oneLine.height);
    EXPECT_EQ(backend().textures.size(), texturesBefore) << "nothing rendered before the text is needed";
    // Drawing is what needs the text, so the two pending changes cost one texture and "10%" never
    // gets one.
    EXPECT_EQ(drawQuads(label).size(), 1u);
    EXPECT_EQ(backend().textures.size(), texturesBefore + 1);

    label->setString("1\n2\n3");
    EXPECT_EQ(label->getStringNumLines(), 3);
    // Three lines: two line skips plus one line height.
    const float expected = (2 * label->getLineHeight() * 2 + fontPixelHeight(32)) / 2.0f;
    // getLineHeight is in points and the font height in pixels, so the skips are doubled before
    // the sum is halved. With a skip of 20 points and a height of 42 pixels it would be (2 * 20 *
    // 2 + 42) / 2 = 61.
    EXPECT_FLOAT_EQ(label->getContentSize().height, expected);

    // Empty text is a valid state with zero size, no texture and no quads, not an error.
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    EXPECT_EQ(label->getTextTexture(), nullptr);
    EXPECT_TRUE(drawQuads(label).empty());
}

TEST_F(TTFLabel, OutlineGrowsTheLabelAndSurroundsTheFill) {
    Label* plain = Label::createWithTTF(TTFConfig(FONT, 16), "42%");
    ASSERT_NE(plain, nullptr);
    // Taken once `plain` exists, so the fonts it opened are already counted and only what the
    // outlined labels add shows up at the end.
    const size_t fontsBefore = engine::FontCache::getOpenFontCount();
    for (int width : {1, 2}) {
        Label* outlined = Label::createWithTTF(TTFConfig(FONT, 16), "42%");
        ASSERT_NE(outlined, nullptr);
        outlined->setTextColor(Color4B(255, 0, 0, 255));
        outlined->enableOutline(Color4B(0, 0, 255, 255), width);
        EXPECT_EQ(outlined->getTTFConfig().outlineSize, width);
        // `width` points on every side.
        EXPECT_FLOAT_EQ(outlined->getContentSize().width, plain->getContentSize().width + 2.0f * width);
        EXPECT_FLOAT_EQ(outlined->getContentSize().height, plain->getContentSize().height + 2.0f * width);

        const RecordingBackend::Image& image = imageOf(outlined);
        const PixelBox ink = boxOf(image, anyInk);
        // Pure red is the fill and pure blue the outline. Pixels where the two blend at an edge
        // fail both masks, so each box covers only clearly coloured pixels.
        const PixelBox fill = boxOf(image, [](const uint8_t* p) { return p[3] > 200 && p[0] > 200 && p[2] < 60; });
        const PixelBox outline = boxOf(image, [](const uint8_t* p) { return p[3] > 200 && p[2] > 200 && p[0] < 60; });
        ASSERT_FALSE(fill.empty());
        ASSERT_FALSE(outline.empty());
        // The fill sits inside the outline, about the outline's pixel width in from its edges.
        const int pixels = 2 * width;
        // One pixel of tolerance absorbs the blended edges, which count as ink but not as fill.
        // For a width of 2 points the expected gap is 4 pixels, so 3 to 5 pass.
        EXPECT_NEAR(fill.left - ink.left, pixels, 1) << width;
        EXPECT_NEAR(ink.right - fill.right, pixels, 1) << width;
        EXPECT_NEAR(fill.top - ink.top, pixels, 1) << width;
        EXPECT_NEAR(ink.bottom - fill.bottom, pixels, 1) << width;
    }
    // One outlined font object per outline width; the fill object is shared.
    EXPECT_EQ(engine::FontCache::getOpenFontCount(), fontsBefore + 2);

    // Made after the font count is checked, so it cannot disturb it. Switching the outline on and
    // off again must bring back the plain label's exact size.
    Label* toggled = Label::createWithTTF(TTFConfig(FONT, 16), "42%");
    ASSERT_NE(toggled, nullptr);
    toggled->enableOutline(Color4B(0, 0, 0, 255), 1);
    toggled->disableEffect();
    EXPECT_EQ(toggled->getContentSize(), plain->getContentSize());
    EXPECT_TRUE(errors.empty());
}

TEST_F(TTFLabel, CopiedConfigWithANewSizeKeepsTheOtherSettings) {
    Label* label = Label::createWithTTF(TTFConfig(FONT, 16, 1), "7");
    ASSERT_NE(label, nullptr);
    // This is a copy: changing its size does nothing to the label until setTTFConfig is called.
    TTFConfig config = label->getTTFConfig();
    config.fontSize = 32;
    ASSERT_TRUE(label->setTTFConfig(config));
    EXPECT_EQ(label->getTTFConfig().fontFilePath, FONT);
    EXPECT_EQ(label->getTTFConfig().outlineSize, 1);
    // 32 points are 64 pixels at factor 2, and the outline of 1 point adds 2 pixels above and 2
    // below.
    EXPECT_EQ(imageOf(label).height, fontPixelHeight(64) + 2 * 2);

    // A config that cannot be used leaves the label as it was.
    const Size before = label->getContentSize();
    TTFConfig broken = config;
    broken.fontFilePath = "missing.ttf";
    EXPECT_FALSE(label->setTTFConfig(broken));
    EXPECT_EQ(label->getTTFConfig().fontFilePath, FONT);
    EXPECT_EQ(label->getContentSize(), before);
    // `errors` collects from the start of the test, so a count of one also shows that the accepted
    // config logged nothing.
    EXPECT_EQ(errors.size(), 1u);
}

// Named without an axis so that one check serves both: Start is left or top, End is right or
// bottom.
enum class Side { Start, Middle, End };

// Where ink with the given gaps to the box's two edges sits.
void expectSide(int startGap, int endGap, Side side, const char* axis) {
    switch (side) {
        case Side::Start:
            EXPECT_LT(startGap, 20) << axis;
            EXPECT_GT(endGap, 40) << axis;
            break;
        case Side::End:
            EXPECT_LT(endGap, 20) << axis;
            EXPECT_GT(startGap, 40) << axis;
            break;
        case Side::Middle:
            // The tolerance is wide because the text is centred by its layout, not by its ink: a
            // digit has no descender, so its ink need not sit in the exact middle of the line.
            EXPECT_NEAR(startGap, endGap, 12) << axis;
            break;
    }
}

TEST_F(TTFLabel, AlignsTextInsideFixedDimensions) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        Side horizontal, vertical;
    };
    // A 200 x 100 pixel box; the text "1" is far smaller, so where its ink lands shows the alignment.
    const std::vector<Case> cases = {
        {TextHAlignment::Left, TextVAlignment::Top, Side::Start, Side::Start},
        {TextHAlignment::Right, TextVAlignment::Bottom, Side::End, Side::End},
        {TextHAlignment::Center, TextVAlignment::Center, Side::Middle, Side::Middle},
        {TextHAlignment::Left, TextVAlignment::Bottom, Side::Start, Side::End},
    };
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF("1", FONT, 16, Size(100, 50), c.h, c.v);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), Size(100, 50));
        const RecordingBackend::Image& image = imageOf(label);
        // The gaps below are thresholds in pixels, so they only make sense once the image is known
        // to be exactly 200 x 100.
        ASSERT_EQ(image.width, 200);
        ASSERT_EQ(image.height, 100);
        const PixelBox ink = boxOf(image, anyInk);
        ASSERT_FALSE(ink.empty());
        // The right edge is inclusive: ink that ends in column 199 of 200 leaves a gap of 0.
        expectSide(ink.left, image.width - 1 - ink.right, c.horizontal, "horizontal");
        expectSide(ink.top, image.height - 1 - ink.bottom, c.vertical, "vertical");
    }
}

TEST_F(TTFLabel, WrapsAtTheBoxWidth) {
    // A height of 0 leaves the box free to grow with its lines; only the width is fixed.
    Label* label = Label::createWithTTF("one two three four", FONT, 16, Size(60, 0));
    ASSERT_NE(label, nullptr);
    EXPECT_GE(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize().width, 60.0f);
    Label* single = Label::createWithTTF("one", FONT, 16);
    ASSERT_NE(single, nullptr);
    EXPECT_GT(label->getContentSize().height, single->getContentSize().height * 1.5f);
    // Every line fits the box.
    const PixelBox ink = boxOf(imageOf(label), anyInk);
    // 60 points are 120 pixels, so 119 is the last column that ink may reach.
    EXPECT_LT(ink.right, 120);
}

TEST_F(TTFLabel, DrawsOneQuadTintedByColourAndOpacity) {
    Label* label = Label::createWithTTF(TTFConfig(FONT, 16), "5");
    ASSERT_NE(label, nullptr);
    label->setPosition(100, 200);
    std::vector<DrawnQuad> quads = drawQuads(label);
    ASSERT_EQ(quads.size(), 1u);
    const Size size = label->getContentSize();
    // The anchor is the middle, so the position is the quad's centre and each edge lies half the
    // size away. The fixture has turned y back to point up, so maxY is the top edge.
    EXPECT_FLOAT_EQ(quads[0].minX(), 100 - size.width / 2);
    EXPECT_FLOAT_EQ(quads[0].maxY(), 200 + size.height / 2);
    // Texture rows run downwards while y points up, so the top left corner takes (0, 0) and the
    // quad shows the whole texture.
    EXPECT_EQ(quads[0].tl().u, 0.0f);
    EXPECT_EQ(quads[0].tl().v, 0.0f);
    EXPECT_EQ(quads[0].br().u, 1.0f);
    EXPECT_EQ(quads[0].br().v, 1.0f);
    // Untinted text stays white and opaque so the renderer can blit it.
    EXPECT_EQ(quads[0].bl().r, 255);
    EXPECT_EQ(quads[0].bl().a, 255);

    label->setColor(engine::Color3B(0, 128, 255));
    label->setOpacity(100);
    quads = drawQuads(label);
    ASSERT_EQ(quads.size(), 1u);
    // The tint travels in the vertices and is not multiplied by opacity: green stays 128 at alpha
    // 100, where a premultiplied value would be about 50.
    EXPECT_EQ(quads[0].tr().r, 0);
    EXPECT_EQ(quads[0].tr().g, 128);
    EXPECT_EQ(quads[0].tr().b, 255);
    EXPECT_EQ(quads[0].tr().a, 100);
}

TEST_F(TTFLabel, OpensOneFontObjectPerFileAndSize) {
    ASSERT_NE(Label::createWithTTF(TTFConfig(FONT, 16), "a"), nullptr);
    // Counted after the first label, so the check does not depend on how many fonts one label
    // opens.
    const size_t open = engine::FontCache::getOpenFontCount();
    ASSERT_NE(Label::createWithTTF(TTFConfig(FONT, 16), "b"), nullptr);
    EXPECT_EQ(engine::FontCache::getOpenFontCount(), open);
    ASSERT_NE(Label::createWithTTF(TTFConfig(FONT, 20), "c"), nullptr);
    EXPECT_EQ(engine::FontCache::getOpenFontCount(), open + 1);
}

TEST_F(TTFLabel, BadFontsGiveOneErrorLineAndNoLabel) {
    struct Case {
        TTFConfig config;
        const char* mentions;
    };
    // The first three cases fail on the path or the file. The last three name the good font, so
    // there the refusal can only come from the size or the outline.
    const std::vector<Case> cases = {
        {TTFConfig("no_such.ttf", 16), "no_such.ttf"},
        {TTFConfig("not_a_font.ttf", 16), "not_a_font.ttf"},
        {TTFConfig("../outside.ttf", 16), "../outside.ttf"},
        {TTFConfig(FONT, 0), FONT},
        {TTFConfig(FONT, 16, -1), FONT},
        {TTFConfig(FONT, 5000), FONT},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the count below belongs to this font alone.
        errors.clear();
        EXPECT_EQ(Label::createWithTTF(c.config, "x"), nullptr) << c.mentions;
        // Stops the test here if there is no line, since the next check reads errors[0].
        ASSERT_EQ(errors.size(), 1u) << c.mentions;
        EXPECT_NE(errors[0].find(c.mentions), std::string::npos) << errors[0];
    }
}

}  // namespace
}  // namespace textui_test
