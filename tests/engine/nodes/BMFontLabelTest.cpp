// Bitmap fonts: parsing the AngelCode text format, refusing bad files, and the glyph quads a
// label lays out. The fixture font "digits.fnt" has 12-pixel lines; its glyphs are 6 x 10
// pixels with offsets (1, 2) and an advance of 8, "s" is 6 x 7 at offset (1, 5), the space
// advances 4, and "A" then "V" kern by -2. The content scale factor is 2.
#include "TextUiFixture.h"

#include <engine/BMFont.h>
#include <engine/Label.h>
#include <engine/RenderBackends.h>

#include <memory>
#include <string>
#include <vector>

using engine::BMFont;
using engine::BMFontCache;
using engine::Label;
using engine::TextHAlignment;

namespace textui_test {
namespace {

// Builds a small font description around the common line under test. Page 0 and the glyph "0" (id
// 48) are there from the start, and the extra lines come last, so they can refer to both or
// contradict them.
std::string fontText(const std::string& common, const std::vector<std::string>& extraLines) {
    std::string text = "info face=\"Tiny Font\" size=12\n" + common + "\npage id=0 file=\"digits.png\"\n";
    text += "char id=48 x=0 y=0 width=6 height=10 xoffset=1 yoffset=2 xadvance=8 page=0\n";
    for (const std::string& line : extraLines) text += line + "\n";
    return text;
}

// A single page of 64 x 64 pixels. The cell limits in the glyph tests follow from it: a glyph 6
// wide at x 60 would end at 66, past the edge.
const std::string GOOD_COMMON = "common lineHeight=12 base=10 scaleW=64 scaleH=64 pages=1";

TEST(BMFontParse, ReadsEveryLineKind) {
    BMFont font;
    std::string error, warnings;
    // The added "A" has a negative x offset and the kerning amount is negative too, so signed
    // figures have to survive the parser, unlike sizes and positions, where a negative value is
    // refused elsewhere in these tests.
    const std::string text =
        fontText(GOOD_COMMON, {"char id=65 x=8 y=0 width=6 height=10 xoffset=-1 yoffset=2 xadvance=7 page=0",
                               "kernings count=1", "kerning first=65 second=48 amount=-3"});
    ASSERT_TRUE(BMFont::parse(text, font, &error, &warnings)) << error;
    EXPECT_EQ(warnings, "");
    EXPECT_EQ(font.getFace(), "Tiny Font");
    EXPECT_EQ(font.getFontSize(), 12);
    EXPECT_EQ(font.getLineHeight(), 12);
    EXPECT_EQ(font.getBase(), 10);
    EXPECT_EQ(font.getPageWidth(), 64);
    ASSERT_EQ(font.getPageFiles().size(), 1u);
    EXPECT_EQ(font.getPageFiles()[0], "digits.png");
    // One glyph is the "0" that fontText puts in, the other is the "A" added above.
    EXPECT_EQ(font.getGlyphCount(), 2u);
    const BMFont::Glyph* a = font.findGlyph('A');
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->x, 8);
    EXPECT_EQ(a->xOffset, -1);
    EXPECT_EQ(a->xAdvance, 7);
    EXPECT_EQ(font.findGlyph('B'), nullptr);
    // Kerning belongs to an ordered pair. The line names 65 then 48, so "A0" gets -3 while "0A",
    // which no line mentions, gets 0 and not an error.
    EXPECT_EQ(font.getKerning('A', '0'), -3);
    EXPECT_EQ(font.getKerning('0', 'A'), 0);
}

TEST(BMFontParse, RefusesBrokenStructure) {
    // One broken text with a fragment that the error must contain. Matching a fragment shows that
    // the parser stopped for the intended reason and leaves the rest of the wording free.
    struct Case {
        const char* what;
        std::string text;
        const char* reason;
    };
    // The first text is written out by hand because fontText would add a common line. The line
    // height of twenty nines is about 10^20, too large even for a 64-bit integer, so a reader that
    // wraps or cuts it might take it for a usable height. In the last case two pages are declared
    // and fontText supplies a file for page 0, so page 1 is the one reported.
    const std::vector<Case> cases = {
        {"no common line", "info face=\"x\"\npage id=0 file=\"a.png\"\n", "common"},
        {"zero line height", fontText("common lineHeight=0 base=10 scaleW=64 scaleH=64 pages=1", {}), "line height"},
        {"negative line height", fontText("common lineHeight=-12 base=10 scaleW=64 scaleH=64 pages=1", {}),
         "line height"},
        {"line height past int range",
         fontText("common lineHeight=99999999999999999999 base=10 scaleW=64 scaleH=64 pages=1", {}), "line height"},
        {"negative page width", fontText("common lineHeight=12 base=10 scaleW=-64 scaleH=64 pages=1", {}), "page size"},
        {"huge page height", fontText("common lineHeight=12 base=10 scaleW=64 scaleH=100000 pages=1", {}), "page size"},
        {"no pages", fontText("common lineHeight=12 base=10 scaleW=64 scaleH=64 pages=0", {}), "page count"},
        {"page id past the count", fontText(GOOD_COMMON, {"page id=3 file=\"b.png\""}), "page id"},
        {"a declared page without a file", fontText("common lineHeight=12 base=10 scaleW=64 scaleH=64 pages=2", {}),
         "page 1 has no file"},
    };
    for (const Case& c : cases) {
        // A new font for each case, so the glyph count below can't come from an earlier parse. The
        // good "0" is in most of these texts, and it must not be left in the font when the
        // structure is refused.
        BMFont font;
        std::string error;
        EXPECT_FALSE(BMFont::parse(c.text, font, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(font.getGlyphCount(), 0u) << c.what << ": a failed parse leaves an empty font";
    }
}

TEST(BMFontParse, DropsBadGlyphsAndReportsThemOnce) {
    // One char line that must be dropped, with a fragment of the warning it causes. A bad glyph
    // costs that glyph but not the font, so parse still returns true here.
    struct Case {
        const char* what;
        const char* line;
        const char* reason;
    };
    // The page is 64 x 64: x 60 plus width 6 gives 66, and y 60 plus height 10 gives 70. Page 1
    // doesn't exist since the common line declares one page. Code point 1114112 is 0x110000, the
    // first value after the last Unicode code point, U+10FFFF.
    const std::vector<Case> cases = {
        {"negative width", "char id=65 x=0 y=0 width=-6 height=10 page=0", "negative size"},
        {"negative height", "char id=65 x=0 y=0 width=6 height=-1 page=0", "negative size"},
        {"right edge past the page", "char id=65 x=60 y=0 width=6 height=10 page=0", "outside its page"},
        {"bottom edge past the page", "char id=65 x=0 y=60 width=6 height=10 page=0", "outside its page"},
        {"negative position", "char id=65 x=-2 y=0 width=6 height=10 page=0", "outside its page"},
        {"unknown page", "char id=65 x=0 y=0 width=6 height=10 page=1", "names page"},
        {"id that is no code point", "char id=1114112 x=0 y=0 width=6 height=10 page=0", "code point"},
    };
    for (const Case& c : cases) {
        BMFont font;
        std::string error, warnings;
        // A second bad glyph, 9999 pixels wide, follows the one under test. Two drops must end up
        // in one summary with the count 2, so a font with many bad glyphs doesn't flood the log.
        ASSERT_TRUE(BMFont::parse(fontText(GOOD_COMMON, {c.line, "char id=66 x=0 y=0 width=9999 height=1 page=0"}),
                                  font, &error, &warnings))
            << c.what << ": " << error;
        EXPECT_EQ(font.getGlyphCount(), 1u) << c.what << ": only the good glyph is kept";
        EXPECT_NE(font.findGlyph('0'), nullptr) << c.what;
        EXPECT_NE(warnings.find("2 glyph(s) dropped"), std::string::npos) << c.what << ": " << warnings;
        EXPECT_NE(warnings.find(c.reason), std::string::npos) << c.what << ": " << warnings;
    }
}

class BMFontFiles : public TextUiTest {};

TEST_F(BMFontFiles, LoadsOncePerFileAndResolvesThePageBesideIt) {
    // The load gives the parsed font together with the full paths of its page images. The font
    // file names its page as plain "digits.png", which is looked up in the font's own directory.
    auto first = BMFontCache::load("digits.fnt");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->font.getGlyphCount(), 15u);
    ASSERT_EQ(first->pagePaths.size(), 1u);
    EXPECT_EQ(first->pagePaths[0], testsupport::fixturePath("text_ui/digits.png"));
    // The same pointer and not just an equal font: a second load hands back the cached entry, so
    // labels can share the parsed data.
    EXPECT_EQ(BMFontCache::load("digits.fnt"), first);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BMFontFiles, BadFilesGiveOneErrorLineAndNoLabel) {
    // A font file that can't be used and the text its error line must mention, so that whoever
    // reads the log can tell which file or figure is at fault.
    struct Case {
        const char* file;
        const char* mentions;
    };
    // In order: a page image that isn't there, a page name that leads out of the font's directory,
    // an image smaller than the size the font declares, and a font file that doesn't exist.
    const std::vector<Case> cases = {
        {"missing_page.fnt", "nothere.png"},
        {"escaping_page.fnt", "../render/digits.png"},
        {"small_page.fnt", "smaller than the font's 128 x 128"},
        {"no_such_font.fnt", "no_such_font.fnt"},
    };
    for (const Case& c : cases) {
        // The fixture gathers errors over the whole test, so they are emptied here for the count
        // of one to apply to this case alone.
        errors.clear();
        EXPECT_EQ(Label::createWithBMFont(c.file, "10"), nullptr) << c.file;
        ASSERT_EQ(errors.size(), 1u) << c.file;
        EXPECT_NE(errors[0].find(c.mentions), std::string::npos) << c.file << ": " << errors[0];
    }
}

class BMFontLabel : public TextUiTest {
protected:
    // Makes a label from the fixture font. With the anchor at (0, 0) the quads start at the
    // label's own origin, so the expected figures are pixel figures divided by the scale factor 2.
    // The check here can't end the calling test, because a fatal assertion needs a void function;
    // that is why callers assert the pointer again.
    Label* make(const std::string& text, TextHAlignment alignment = TextHAlignment::Left, int maxLineWidth = 0,
                const engine::Vec2& offset = engine::Vec2(0, 0)) {
        Label* label = Label::createWithBMFont("digits.fnt", text, alignment, maxLineWidth, offset);
        EXPECT_NE(label, nullptr);
        if (label) label->setAnchorPoint(engine::Vec2(0, 0));  // draw from the origin
        return label;
    }
};

TEST_F(BMFontLabel, LaysGlyphsOutInPointsWithKerning) {
    Label* label = make("10");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0, 0));
    // 16 x 12 pixels: two advances of 8, one 12-pixel line.
    EXPECT_EQ(label->getContentSize(), engine::Size(8, 6));
    EXPECT_FLOAT_EQ(label->getLineHeight(), 6.0f);
    // Quads come in text order, so index 0 is "1" and index 1 is "0".
    std::vector<DrawnQuad> quads = drawQuads(label);
    ASSERT_EQ(quads.size(), 2u);
    // "1" sits at pixel x 1, from the line bottom (12 - 2 - 10 = 0) up 10 pixels.
    EXPECT_FLOAT_EQ(quads[0].minX(), 0.5f);
    // The glyph spans pixels 1 to 7, offset 1 plus width 6, which is 0.5 to 3.5 points.
    EXPECT_FLOAT_EQ(quads[0].maxX(), 3.5f);
    EXPECT_FLOAT_EQ(quads[0].minY(), 0.0f);
    EXPECT_FLOAT_EQ(quads[0].maxY(), 5.0f);
    // The pen has advanced 8 pixels and the offset adds 1: pixel 9, or 4.5 points.
    EXPECT_FLOAT_EQ(quads[1].minX(), 4.5f);
    // "1" is the page's cell at (8, 0): texture coordinates of its top-left and bottom-right.
    EXPECT_FLOAT_EQ(quads[0].tl().u, 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(quads[0].tl().v, 0.0f);
    // The cell starts at x 8 and is 6 wide, so its right edge is 14 of 64. Texture coordinates are
    // fractions of the page and don't depend on the scale factor.
    EXPECT_FLOAT_EQ(quads[0].br().u, 14.0f / 64.0f);
    EXPECT_FLOAT_EQ(quads[0].br().v, 10.0f / 64.0f);

    label->setString("AV");
    // 8 - 2 + 8 = 14 pixels, or 7 points. Without kerning it would be 8.
    EXPECT_EQ(label->getContentSize(), engine::Size(7, 6)) << "the pair kerns by -2 pixels";
    quads = drawQuads(label);
    ASSERT_EQ(quads.size(), 2u);
    // "V" starts at 8 - 2 + 1 = pixel 7. The kerning moves the glyph itself and not just the
    // measured width.
    EXPECT_FLOAT_EQ(quads[1].minX(), 3.5f);

    // The "s" starts after "1" (8) and the space (4) with its offset of 1: pixel 13, or 6.5
    // points. Its top lies 5 pixels below the top of the line, 12 - 5 = 7 pixels up, or 3.5
    // points.
    label->setString("1 s");
    quads = drawQuads(label);
    ASSERT_EQ(quads.size(), 2u) << "the space advances without a quad";
    EXPECT_FLOAT_EQ(quads[1].minX(), 6.5f);
    EXPECT_FLOAT_EQ(quads[1].maxY(), 3.5f);
    EXPECT_TRUE(errors.empty());
}

TEST_F(BMFontLabel, TextChangesRelayoutLinesAndAlignment) {
    Label* label = make("1\n22", TextHAlignment::Left);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getStringNumLines(), 2);
    // The wider line, "22", sets the width: 16 pixels. Two lines of 12 pixels give the height of
    // 24, so the box is 8 x 12 points.
    EXPECT_EQ(label->getContentSize(), engine::Size(8, 12));

    // The first line is 8 pixels wide in a box of 16, so 8 are spare. Left puts none before the
    // glyph, centre 4 and right all 8. With the offset of 1 the "1" starts at pixel 1, 5 or 9,
    // which is 0.5, 2.5 or 4.5 points.
    struct Case {
        TextHAlignment alignment;
        float firstLineGlyphX;  // the "1" of the short first line
    };
    for (const Case& c :
         {Case{TextHAlignment::Left, 0.5f}, Case{TextHAlignment::Center, 2.5f}, Case{TextHAlignment::Right, 4.5f}}) {
        // The same label goes through the three alignments, so each change has to lay out the
        // glyphs again and must not add its shift to the previous one.
        label->setAlignment(c.alignment);
        std::vector<DrawnQuad> quads = drawQuads(label);
        ASSERT_EQ(quads.size(), 3u);
        EXPECT_FLOAT_EQ(quads[0].minX(), c.firstLineGlyphX) << static_cast<int>(c.alignment);
        // The upper line rests on the lower one, 12 pixels or 6 points above the bottom of the
        // box.
        EXPECT_FLOAT_EQ(quads[0].minY(), 6.0f) << "the first line is the upper one";
        EXPECT_FLOAT_EQ(quads[1].minX(), 0.5f) << "the widest line fills the box";
        EXPECT_FLOAT_EQ(quads[1].minY(), 0.0f);
    }

    // Going from three glyphs to one also shows that no quads of the longer text are left behind.
    label->setString("1");
    EXPECT_EQ(label->getStringNumLines(), 1);
    EXPECT_EQ(label->getContentSize(), engine::Size(4, 6));
    EXPECT_EQ(drawQuads(label).size(), 1u);
    label->setString("");
    // Empty text has no height either: the box isn't kept at one line height.
    EXPECT_EQ(label->getContentSize(), engine::Size(0, 0));
    EXPECT_TRUE(drawQuads(label).empty());
}

TEST_F(BMFontLabel, WrapsAtTheMaximumLineWidth) {
    // The width limit is given in points, so 10 means 20 pixels.
    Label* label = make("10 10 1", TextHAlignment::Left, 10);
    ASSERT_NE(label, nullptr);
    // 20 pixels hold "10" (16) but not "10 10" (36).
    EXPECT_EQ(label->getStringNumLines(), 3);
    // The width is 16 pixels, so the space at a line break isn't counted; with it the line would
    // measure 20 pixels, or 10 points. Three lines of 6 points give 18.
    EXPECT_EQ(label->getContentSize(), engine::Size(8, 18));
    // Five digits in the text and five quads: neither the spaces nor the breaks draw anything.
    EXPECT_EQ(drawQuads(label).size(), 5u);
}

TEST_F(BMFontLabel, GlyphsCarryColourOpacityAndImageOffset) {
    engine::Node* parent = engine::Node::create();
    // The parent's opacity reaches the label because cascading is switched on here; the alpha
    // check below depends on it.
    parent->setCascadeOpacityEnabled(true);
    parent->setOpacity(128);
    Label* label = make("10", TextHAlignment::Left, 0, engine::Vec2(3, 4));
    ASSERT_NE(label, nullptr);
    parent->addChild(label);
    label->setColor(engine::Color3B(255, 0, 0));
    label->setOpacity(128);
    std::vector<DrawnQuad> quads = drawQuads(parent);
    ASSERT_EQ(quads.size(), 2u);
    for (const DrawnQuad& quad : quads) {
        for (const engine::RenderVertex& v : quad.vertices) {
            EXPECT_EQ(v.r, 255);
            EXPECT_EQ(v.g, 0);
            EXPECT_EQ(v.b, 0);
            // 128 * 128 / 255 is about 64.25, stored as 64. The red stays at 255, so the vertex
            // colour isn't multiplied by the alpha at this point.
            EXPECT_EQ(v.a, 64) << "own opacity times the cascading parent's";
        }
    }
    // The image offset is in points and simply shifts the quads: 0.5 + 3 and 0 + 4.
    EXPECT_FLOAT_EQ(quads[0].minX(), 3.5f);
    EXPECT_FLOAT_EQ(quads[0].minY(), 4.0f);
    EXPECT_EQ(quads[0].texture, quads[1].texture);
    EXPECT_EQ(backend().drawCalls, 1) << "glyphs of one page go out as one run";
}

TEST_F(BMFontLabel, DrawsTheGlyphPixelsOffScreen) {
    std::string error;
    // The frame is 40 x 20 pixels, enough for two 8-pixel advances and one 12-pixel line.
    std::unique_ptr<engine::RenderBackend> screen = engine::createOffscreenRenderBackend(40, 20, &error);
    ASSERT_NE(screen, nullptr) << error;
    // Textures belong to the backend that makes them, so the cache has to be switched over before
    // the label loads its page.
    engine::TextureCache::getInstance()->setRenderBackend(screen.get());
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    {
        // The inner block ends this reference and the renderer before the pool and the cache are
        // emptied further down, while the backend still exists.
        engine::RefPtr<Label> label(make("10"));
        ASSERT_TRUE(label);
        engine::Renderer renderer(screen.get());
        // Scale 2 undoes the content scale factor, so texture pixels land on frame pixels one to
        // one and single pixels can be checked.
        renderer.setViewTransform(2.0f, 20.0f);  // one texture pixel a frame pixel
        renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
        label->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
        ASSERT_TRUE(screen->readPixels(rgba, width, height));
    }
    // The 12-pixel line fills frame rows 8..19; "1" is columns 1..6, rows 10..19; "0" starts at 9.
    auto lit = [&](int x, int y) { return rgba[(static_cast<size_t>(y) * width + x) * 4] > 200; };
    // White asks for green as well as red. A red pixel therefore counts as lit but not as white,
    // and that tells the glyph's top row from the rest: a picture drawn upside down would fail.
    auto white = [&](int x, int y) { return lit(x, y) && rgba[(static_cast<size_t>(y) * width + x) * 4 + 1] > 200; };
    EXPECT_TRUE(lit(1, 10));
    EXPECT_FALSE(white(1, 10)) << "the glyph's top row is red in the page";
    // Column 6, row 19 is the last pixel of "1" at the lower right, so together with (1, 10) two
    // opposite corners of the cell are checked.
    EXPECT_TRUE(white(6, 19));
    EXPECT_TRUE(lit(9, 14));
    EXPECT_FALSE(lit(0, 14)) << "left of the glyph";
    EXPECT_FALSE(lit(7, 14)) << "between the glyphs";
    EXPECT_FALSE(lit(3, 9)) << "above the glyph";
    // Textures go before the backend that made them.
    engine::AutoreleasePool::drain();
    // The cache would otherwise keep the page texture until after the backend, a local of this
    // test, is gone.
    engine::TextureCache::destroyInstance();
}

TEST_F(BMFontLabel, MissingGlyphsAreReportedOncePerText) {
    // "x" and "y" aren't in the font. They are left out, and "1" and "0" are still drawn.
    Label* label = make("1x0y");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(drawQuads(label).size(), 2u);
    // Checked after drawing, so neither the second missing character nor the draw itself adds a
    // line. The one line names the font, the first missing character ("x" is U+0078) and how many
    // there are.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("digits.fnt"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("U+0078"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("2 character(s)"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace textui_test
