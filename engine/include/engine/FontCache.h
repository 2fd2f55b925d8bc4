// TrueType fonts opened through SDL2_ttf, shared per file, pixel size and outline.
#pragma once

#include <string>

namespace engine {

// Figures of a TrueType font at one pixel size (for tools and layout code).
struct TrueTypeFontInfo {
    std::string familyName;
    int lineSkip = 0;  // pixels from one baseline to the next
    int height = 0;    // pixels of one line
    int ascent = 0;
    int descent = 0;
    int glyphCount = 0;  // code points of the basic plane the font provides
};

// Each (file, pixel size, outline) opens one font, kept until clear(); labels open them through
// the engine's sources. The fill and the outline use separate font objects, because setting an
// outline flushes a font's glyph cache.
class FontCache {
public:
    // Reads the figures of the font found under `name`; false with one "FONT" error line naming
    // the file and the reason (missing, refused, not a font, bad size).
    static bool getFontInfo(const std::string& name, int pixelSize, TrueTypeFontInfo& info);
    // The same for a font given by full path.
    static bool getFontInfoAtPath(const std::string& fullPath, int pixelSize, TrueTypeFontInfo& info);
    // Closes every cached font (and SDL_ttf, when the cache started it).
    static void clear();
    static size_t getOpenFontCount();
};

}  // namespace engine
