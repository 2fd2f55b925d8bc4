// Bitmap fonts in the AngelCode text format (.fnt): parsing, and a cache of loaded fonts.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// One parsed font. Figures are texture pixels as the file writes them; y grows downwards from
// the top of a line, as in the file.
class BMFont {
public:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // rectangle in the page
        int xOffset = 0, yOffset = 0;             // from the pen position and the line top
        int xAdvance = 0;
        int page = 0;
    };

    // Largest page count, glyph count and page side the parser accepts.
    static constexpr int MAX_PAGES = 64;
    static constexpr int MAX_GLYPHS = 65536;
    static constexpr int MAX_PAGE_SIDE = 16384;

    // Parses .fnt text. False with *error set when the
    // text lacks a common line, has a bad line height or page size, page ids out of range, or a
    // page with no file; a glyph with a negative size or one outside its page is dropped and
    // reported in *warnings (one line for all of them).
    static bool parse(const std::string& text, BMFont& out, std::string* error, std::string* warnings = nullptr);

    int getLineHeight() const { return lineHeight_; }
    int getBase() const { return base_; }
    int getPageWidth() const { return scaleW_; }
    int getPageHeight() const { return scaleH_; }
    int getFontSize() const { return fontSize_; }
    const std::string& getFace() const { return face_; }
    // Page file names as written in the file, indexed by page id.
    const std::vector<std::string>& getPageFiles() const { return pageFiles_; }
    size_t getGlyphCount() const { return glyphs_.size(); }
    // Null when the font has no glyph for the code point.
    const Glyph* findGlyph(uint32_t codePoint) const;
    // The kerning adjustment between two code points (0 when none).
    int getKerning(uint32_t first, uint32_t second) const;
    size_t getKerningCount() const { return kernings_.size(); }
    const std::map<uint32_t, Glyph>& getGlyphs() const { return glyphs_; }

private:
    int lineHeight_ = 0;
    int base_ = 0;
    int scaleW_ = 0;
    int scaleH_ = 0;
    int fontSize_ = 0;
    std::string face_;
    std::vector<std::string> pageFiles_;
    std::map<uint32_t, Glyph> glyphs_;
    std::map<uint64_t, int> kernings_;  // (first << 32 | second) -> amount
};

// A loaded bitmap font with its page textures' full paths (resolved beside the .fnt and
// confined to the asset roots).
struct LoadedBMFont {
    BMFont font;
    std::string fullPath;
    std::vector<std::string> pagePaths;  // indexed by page id
};

// Each .fnt file is read and parsed once.
class BMFontCache {
public:
    // The font found under `name` through FileUtils, loaded on first use. Null, with one "FONT"
    // error line naming the file and the reason, when it is missing or malformed or a page file
    // is missing or outside the asset roots.
    static std::shared_ptr<const LoadedBMFont> load(const std::string& name);
    // Parses and resolves a .fnt at a full path, uncached (tools and tests).
    static std::shared_ptr<const LoadedBMFont> loadAtPath(const std::string& fullPath);
    static void clear();
};

}  // namespace engine
