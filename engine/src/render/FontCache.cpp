/*
 * Opens TrueType fonts through SDL_ttf and keeps one handle per path, pixel size and outline width
 * in a process-wide table. Requests by name are resolved to a path first, then meet requests by
 * path in openAtPath, which checks the sizes, looks in the table and only then starts SDL_ttf and
 * opens the file. The table owns the handles until it is cleared or destroyed.
 */
#include <engine/FontCache.h>

#include <engine/FileUtils.h>
#include <engine/Log.h>

#include "render/TrueTypeFonts.h"

#include <map>
#include <tuple>

namespace engine {

namespace {

constexpr int MAX_PIXEL_SIZE = 1024;

struct FontKey {
    std::string fullPath;
    int pixelSize;
    int outline;
    // Compares all three fields in turn, so the same file at another size or outline is a separate
    // entry.
    bool operator<(const FontKey& o) const {
        return std::tie(fullPath, pixelSize, outline) < std::tie(o.fullPath, o.pixelSize, o.outline);
    }
};

struct FontTable {
    std::map<FontKey, TTF_Font*> fonts;
    // True only when ensureTtf itself started SDL_ttf, so closeAll never undoes an initialization
    // made elsewhere.
    bool startedTtf = false;

    ~FontTable() { closeAll(); }
    void closeAll() {
        // TTF_CloseFont after TTF_Quit is undefined, so only close while SDL_ttf is up.
        if (TTF_WasInit() > 0) {
            for (auto& entry : fonts) TTF_CloseFont(entry.second);
        }
        // Emptied even when SDL_ttf is already down, since the handles are unusable by then.
        fonts.clear();
        if (startedTtf && TTF_WasInit() > 0) TTF_Quit();
        startedTtf = false;
    }
};

FontTable& table() {
    static FontTable fonts;
    return fonts;
}

bool ensureTtf(const std::string& displayName) {
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() != 0) {
        ENGINE_LOG_ERROR("FONT", "%s: TTF_Init failed: %s", displayName.c_str(), TTF_GetError());
        return false;
    }
    table().startedTtf = true;
    return true;
}

TTF_Font* openAtPath(const std::string& fullPath, const std::string& displayName, int pixelSize, int outline) {
    if (pixelSize < 1 || pixelSize > MAX_PIXEL_SIZE) {
        ENGINE_LOG_ERROR("FONT", "%s: size %d pixels is not in 1..%d", displayName.c_str(), pixelSize, MAX_PIXEL_SIZE);
        return nullptr;
    }
    if (outline < 0 || outline > MAX_PIXEL_SIZE) {
        ENGINE_LOG_ERROR("FONT", "%s: outline %d pixels is not in 0..%d", displayName.c_str(), outline, MAX_PIXEL_SIZE);
        return nullptr;
    }
    FontKey key{fullPath, pixelSize, outline};
    auto it = table().fonts.find(key);
    // A hit returns before any SDL_ttf start or file check.
    if (it != table().fonts.end()) return it->second;
    if (!ensureTtf(displayName)) return nullptr;
    // SDL_ttf opens the file itself: only a regular one, so that opening it cannot block.
    std::string notRegular;
    if (!FileUtils::checkRegularFile(fullPath, &notRegular)) {
        ENGINE_LOG_ERROR("FONT", "%s: %s", displayName.c_str(), notRegular.c_str());
        return nullptr;
    }
    TTF_Font* font = TTF_OpenFont(fullPath.c_str(), pixelSize);
    if (!font) {
        ENGINE_LOG_ERROR("FONT", "%s: %s", displayName.c_str(), TTF_GetError());
        return nullptr;
    }
    // The outline lives on its own font object: setting it flushes that object's glyph cache,
    // and the fill object must never see it.
    if (outline > 0) TTF_SetFontOutline(font, outline);
    table().fonts.emplace(std::move(key), font);
    return font;
}

// Always returns true, which lets the callers join it to the null check with &&.
bool fillInfo(TTF_Font* font, TrueTypeFontInfo& info) {
    info = TrueTypeFontInfo();
    const char* family = TTF_FontFaceFamilyName(font);
    info.familyName = family ? family : "";
    info.lineSkip = TTF_FontLineSkip(font);
    info.height = TTF_FontHeight(font);
    info.ascent = TTF_FontAscent(font);
    info.descent = TTF_FontDescent(font);
    int count = 0;
    // Counts only code points from 0x20 to 0xFFFF, so glyphs above that range are not included.
    // The surrogates 0xD800 to 0xDFFF are skipped because they are not characters.
    for (uint32_t cp = 0x20; cp <= 0xFFFF; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        if (TTF_GlyphIsProvided32(font, cp)) ++count;
    }
    info.glyphCount = count;
    return true;
}

}  // namespace

// The table keeps ownership: callers must not close the handle, nor use it after FontCache::clear.
TTF_Font* openTrueTypeFont(const std::string& name, int pixelSize, int outlinePixels) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(name);
    if (fullPath.empty()) return nullptr;  // FileUtils logged why
    return openAtPath(fullPath, name, pixelSize, outlinePixels);
}

bool FontCache::getFontInfo(const std::string& name, int pixelSize, TrueTypeFontInfo& info) {
    // Outline 0 selects the plain fill font, so this call may open it and leaves it in the table
    // for later use.
    TTF_Font* font = openTrueTypeFont(name, pixelSize, 0);
    return font && fillInfo(font, info);
}

bool FontCache::getFontInfoAtPath(const std::string& fullPath, int pixelSize, TrueTypeFontInfo& info) {
    TTF_Font* font = openAtPath(fullPath, fullPath, pixelSize, 0);
    return font && fillInfo(font, info);
}

// Invalidates every handle given out so far; the next open starts SDL_ttf again if needed.
void FontCache::clear() { table().closeAll(); }

size_t FontCache::getOpenFontCount() { return table().fonts.size(); }

}  // namespace engine
