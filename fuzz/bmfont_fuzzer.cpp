// AngelCode bitmap fonts (.fnt text): the parser, page files resolved beside the font and
// confined to the asset root, and a label laid out and drawn with the font's own glyphs.
#include <engine/BMFont.h>
#include <engine/Label.h>
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/Utf8.h>

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const FONT_NAME = "font.fnt";
constexpr size_t LABEL_GLYPHS = 48;

// Text made of the font's first glyphs, a line break in the middle and one code point it lacks.
std::string labelText(const engine::BMFont& font) {
    std::string text;
    size_t count = 0;
    for (const auto& glyph : font.getGlyphs()) {
        if (glyph.first == 0 || (glyph.first >= 0xD800 && glyph.first <= 0xDFFF)) continue;  // not encodable
        engine::appendUtf8(text, glyph.first);
        if (++count == LABEL_GLYPHS / 2) text.push_back('\n');
        if (count == LABEL_GLYPHS) break;
    }
    engine::appendUtf8(text, 0x2603);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    // The page files the seed fonts name.
    fuzzsupport::copyIntoRoot("tests/fixtures/text_ui/digits.png", "digits.png");
    fuzzsupport::copyIntoRoot("assets/fonts/ending_font.png", "ending_font.png");
    fuzzsupport::copyIntoRoot("assets/fonts/time_font_white.png", "time_font_white.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    engine::BMFont font;
    std::string error, warnings;
    if (!engine::BMFont::parse(text, font, &error, &warnings)) {
        if (error.empty() || font.getGlyphCount() != 0) __builtin_trap();  // a refusal says why and keeps nothing
        return 0;
    }
    if (font.getPageFiles().empty() || static_cast<int>(font.getPageFiles().size()) > engine::BMFont::MAX_PAGES)
        __builtin_trap();
    for (const auto& entry : font.getGlyphs()) {
        const engine::BMFont::Glyph& glyph = entry.second;
        // Accepted glyphs lie inside their page.
        if (glyph.x < 0 || glyph.y < 0 || glyph.width < 0 || glyph.height < 0 ||
            static_cast<int64_t>(glyph.x) + glyph.width > font.getPageWidth() ||
            static_cast<int64_t>(glyph.y) + glyph.height > font.getPageHeight() || glyph.page < 0 ||
            static_cast<size_t>(glyph.page) >= font.getPageFiles().size())
            __builtin_trap();
    }

    fuzzsupport::writeIntoRoot(FONT_NAME, data, size);
    engine::BMFontCache::clear();
    if (engine::Label* label =
            engine::Label::createWithBMFont(FONT_NAME, labelText(font), engine::TextHAlignment::Center, 120)) {
        engine::Renderer& renderer = fuzzsupport::nullRenderer();
        label->setPosition(engine::Vec2(160, 240));
        renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
        label->visit(renderer, engine::AffineTransform::identity());
        label->setString("0123456789%s\n\n  ");
        label->setDimensions(64, 32);
        label->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
    }
    engine::BMFontCache::clear();
    fuzzsupport::finishInput();
    return 0;
}
