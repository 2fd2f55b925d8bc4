/*
 * Parses the line-based text form of a bitmap font description into a BMFont and keeps loaded
 * fonts in a process-wide map. parse works in two passes: it tokenizes lines and holds back pages,
 * glyphs and kernings, then checks them against the page size and count from the 'common' line.
 * loadResolved reads a file, runs parse on it and resolves the page images, and BMFontCache::load
 * stores the result under its resolved path. A bad header or page fails the whole font, while a
 * bad glyph or kerning is only left out.
 */
#include <engine/BMFont.h>

#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/NumberText.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace engine {

namespace {

constexpr size_t MAX_FNT_BYTES = 16u * 1024 * 1024;
constexpr size_t MAX_KERNINGS = 1u << 20;
constexpr uint32_t MAX_CODE_POINT = 0x10FFFF;

// One line of the file: its tag and its key=value pairs (values unquoted).
struct FntLine {
    std::string tag;
    std::vector<std::pair<std::string, std::string>> pairs;

    // Scans in file order, so the first of two equal keys wins. The pointer refers into pairs and
    // lasts only as long as this line does.
    const std::string* find(const char* key) const {
        for (const auto& pair : pairs) {
            if (pair.first == key) return &pair.second;
        }
        return nullptr;
    }
    // The leading integer of the value (lists like "1,1" give their first item); `fallback`
    // when the key is missing. Values beyond int range are pinned to it, so range checks fail.
    long long integer(const char* key, long long fallback = 0) const {
        const std::string* value = find(key);
        if (!value || value->empty()) return fallback;
        int64_t parsed = 0;
        if (!scanInteger(*value, parsed).found()) return fallback;
        return parsed;  // saturated when out of range
    }
    // A missing key and an empty value both give an empty string, which is how a page without a
    // file name is caught later in parse.
    std::string text(const char* key) const {
        const std::string* value = find(key);
        return value ? *value : std::string();
    }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Works on the half-open range [begin, end) of text. For example, `page id=0 file="my font.png"`
// gives the tag "page" and the pairs id → 0 and file → my font.png; the quotes are what let a
// value contain spaces.
FntLine tokenizeLine(const std::string& text, size_t begin, size_t end) {
    FntLine line;
    size_t i = begin;
    while (i < end && isSpace(text[i])) ++i;
    while (i < end && !isSpace(text[i])) line.tag.push_back(text[i++]);
    // Every turn consumes at least one character or reaches end, so malformed input cannot stall
    // the loop. A stray "=5" is read as a value with an empty key and then discarded.
    while (i < end) {
        while (i < end && isSpace(text[i])) ++i;
        std::string key;
        while (i < end && !isSpace(text[i]) && text[i] != '=') key.push_back(text[i++]);
        std::string value;
        if (i < end && text[i] == '=') {
            ++i;
            if (i < end && text[i] == '"') {
                ++i;
                while (i < end && text[i] != '"') value.push_back(text[i++]);
                // Steps over the closing quote; an unterminated value simply runs to the end of
                // the line.
                if (i < end) ++i;
            } else {
                while (i < end && !isSpace(text[i])) value.push_back(text[i++]);
            }
        }
        // A bare word without '=' is stored with an empty value, which integer() treats like a
        // missing key.
        if (!key.empty()) line.pairs.emplace_back(std::move(key), std::move(value));
    }
    return line;
}

bool inRange(long long value, long long low, long long high) { return value >= low && value <= high; }

// Pins instead of truncating, since a plain narrowing cast could turn a huge figure into a
// plausible small one.
int toInt(long long value) {
    if (value < INT_MIN) return INT_MIN;
    if (value > INT_MAX) return INT_MAX;
    return static_cast<int>(value);
}

}  // namespace

// Resets out at the start and again on failure, so a caller never sees a half-filled font. error
// is written only on failure and warnings only on success; either may be null.
bool BMFont::parse(const std::string& text, BMFont& out, std::string* error, std::string* warnings) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        out = BMFont();
        return false;
    };
    out = BMFont();
    if (text.size() > MAX_FNT_BYTES) return fail("file is over 16 MiB");

    bool haveCommon = false;
    long long pageCount = 0;
    // Held until the whole text is read, because glyph and page checks need figures from 'common',
    // which may come later in the file.
    std::vector<FntLine> charLines;
    std::vector<FntLine> kerningLines;
    std::vector<std::pair<long long, std::string>> pages;

    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // A last line without a newline ends at the text size; pos then becomes size + 1 and the
        // loop stops.
        if (end == std::string::npos) end = text.size();
        FntLine line = tokenizeLine(text, pos, end);
        pos = end + 1;
        if (line.tag == "info") {
            out.face_ = line.text("face");
            out.fontSize_ = toInt(line.integer("size"));
        } else if (line.tag == "common") {
            haveCommon = true;
            // The -1 fallback lies outside the accepted range, so a missing lineHeight, scaleW or
            // scaleH is refused by the same checks as a bad one. A missing page count means one
            // page.
            const long long lineHeight = line.integer("lineHeight", -1);
            const long long base = line.integer("base");
            const long long scaleW = line.integer("scaleW", -1);
            const long long scaleH = line.integer("scaleH", -1);
            pageCount = line.integer("pages", 1);
            if (!inRange(lineHeight, 1, MAX_PAGE_SIDE)) {
                return fail("line height " + std::to_string(lineHeight) + " is not in 1.." +
                            std::to_string(MAX_PAGE_SIDE));
            }
            if (!inRange(scaleW, 1, MAX_PAGE_SIDE) || !inRange(scaleH, 1, MAX_PAGE_SIDE)) {
                return fail("page size " + std::to_string(scaleW) + " x " + std::to_string(scaleH) + " is not in 1.." +
                            std::to_string(MAX_PAGE_SIDE));
            }
            if (!inRange(pageCount, 1, MAX_PAGES)) {
                return fail("page count " + std::to_string(pageCount) + " is not in 1.." + std::to_string(MAX_PAGES));
            }
            out.lineHeight_ = toInt(lineHeight);
            out.base_ = toInt(base);
            out.scaleW_ = toInt(scaleW);
            out.scaleH_ = toInt(scaleH);
        } else if (line.tag == "page") {
            pages.emplace_back(line.integer("id", -1), line.text("file"));
        } else if (line.tag == "char") {
            // Tested before the push, so exactly MAX_GLYPHS lines are accepted. It counts lines,
            // including duplicates and glyphs that are dropped later.
            if (charLines.size() >= static_cast<size_t>(MAX_GLYPHS)) {
                return fail("more than " + std::to_string(MAX_GLYPHS) + " glyphs");
            }
            charLines.push_back(std::move(line));
        } else if (line.tag == "kerning") {
            if (kerningLines.size() >= MAX_KERNINGS)
                return fail("more than " + std::to_string(MAX_KERNINGS) + " kernings");
            kerningLines.push_back(std::move(line));
        }
        // "chars", "kernings" (counts) and unknown tags carry nothing we need.
    }
    if (!haveCommon) return fail("no 'common' line");

    // Starts each slot empty so the loop after the next can find gaps: with pages=2 and only id 0
    // given, slot 1 stays empty and the font is refused. When an id is repeated, the last line
    // wins.
    out.pageFiles_.assign(static_cast<size_t>(pageCount), std::string());
    for (const auto& page : pages) {
        if (!inRange(page.first, 0, pageCount - 1)) {
            return fail("page id " + std::to_string(page.first) + " is not in 0.." + std::to_string(pageCount - 1));
        }
        out.pageFiles_[static_cast<size_t>(page.first)] = page.second;
    }
    for (size_t i = 0; i < out.pageFiles_.size(); ++i) {
        if (out.pageFiles_[i].empty()) return fail("page " + std::to_string(i) + " has no file");
    }

    // Bad glyphs are counted rather than fatal; only the first reason is kept for the warning,
    // however many follow.
    size_t dropped = 0;
    std::string firstDropped;
    for (const FntLine& line : charLines) {
        const long long id = line.integer("id", -1);
        const long long x = line.integer("x"), y = line.integer("y");
        const long long width = line.integer("width"), height = line.integer("height");
        const long long page = line.integer("page");
        std::string reason;
        if (!inRange(id, 0, MAX_CODE_POINT)) {
            reason = "id " + std::to_string(id) + " is not a code point";
        } else if (width < 0 || height < 0) {
            reason = "glyph " + std::to_string(id) + " has a negative size";
        } else if (!inRange(page, 0, pageCount - 1)) {
            // The size tests must come before the subtractions, so that scaleW_ - width is never
            // negative. On a page 256 wide, a glyph 20 wide may start at x = 236 but not at 237.
            reason = "glyph " + std::to_string(id) + " names page " + std::to_string(page);
        } else if (x < 0 || y < 0 || width > out.scaleW_ || height > out.scaleH_ || x > out.scaleW_ - width ||
                   y > out.scaleH_ - height) {
            // Compared without adding: the figures may be pinned at the limits of long long.
            reason = "glyph " + std::to_string(id) + " lies outside its page";
        }
        if (!reason.empty()) {
            if (dropped++ == 0) firstDropped = reason;
            continue;
        }
        Glyph glyph;
        glyph.x = toInt(x);
        glyph.y = toInt(y);
        glyph.width = toInt(width);
        glyph.height = toInt(height);
        // Offsets and advances are bounded like page sides so layout sums cannot overflow.
        auto bounded = [](long long v) {
            return toInt(v < -MAX_PAGE_SIDE ? -MAX_PAGE_SIDE : (v > MAX_PAGE_SIDE ? MAX_PAGE_SIDE : v));
        };
        glyph.xOffset = bounded(line.integer("xoffset"));
        glyph.yOffset = bounded(line.integer("yoffset"));
        glyph.xAdvance = bounded(line.integer("xadvance"));
        glyph.page = toInt(page);
        // The cast is lossless because id was checked against MAX_CODE_POINT. A repeated id
        // replaces the earlier glyph.
        out.glyphs_[static_cast<uint32_t>(id)] = glyph;
    }
    for (const FntLine& line : kerningLines) {
        const long long first = line.integer("first", -1), second = line.integer("second", -1);
        // Pairs with a missing or impossible code point are skipped silently and do not count
        // towards the dropped-glyph warning.
        if (!inRange(first, 0, MAX_CODE_POINT) || !inRange(second, 0, MAX_CODE_POINT)) continue;
        long long amount = line.integer("amount");
        if (amount < -MAX_PAGE_SIDE) amount = -MAX_PAGE_SIDE;
        if (amount > MAX_PAGE_SIDE) amount = MAX_PAGE_SIDE;
        // Packs the ordered pair into one key, first in the high 32 bits; getKerning must build it
        // the same way. First 65 and second 86 give 65 * 2^32 + 86 = 279172874326, while the
        // reversed pair gets a different key.
        out.kernings_[(static_cast<uint64_t>(first) << 32) | static_cast<uint64_t>(second)] = static_cast<int>(amount);
    }
    if (warnings) {
        warnings->clear();
        if (dropped > 0) {
            *warnings = std::to_string(dropped) + " glyph(s) dropped (" + firstDropped + ")";
        }
    }
    return true;
}

// The result points into this font's own table, so it must not be used after the font is destroyed
// or parsed into again. Null means the font has no such glyph.
const BMFont::Glyph* BMFont::findGlyph(uint32_t codePoint) const {
    auto it = glyphs_.find(codePoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

// Order matters: the amount for (first, second) says nothing about (second, first). An unlisted
// pair gives 0.
int BMFont::getKerning(uint32_t first, uint32_t second) const {
    if (kernings_.empty()) return 0;
    auto it = kernings_.find((static_cast<uint64_t>(first) << 32) | second);
    return it == kernings_.end() ? 0 : it->second;
}

namespace {

// Keyed by resolved full path. The function-local static is built on first use, so it does not
// depend on initialization order between source files.
std::map<std::string, std::shared_ptr<const LoadedBMFont>>& cache() {
    static std::map<std::string, std::shared_ptr<const LoadedBMFont>> fonts;
    return fonts;
}

// Does the loading without touching the cache. displayName appears only in log messages; each null
// return follows a failed read, parse or page lookup.
std::shared_ptr<const LoadedBMFont> loadResolved(const std::string& fullPath, const std::string& displayName) {
    std::vector<uint8_t> bytes;
    std::string readError;
    if (!FileUtils::readFileAtPath(fullPath, bytes, &readError, FileUtils::MAX_DOCUMENT_BYTES)) {
        ENGINE_LOG_ERROR("FONT", "%s: %s", displayName.c_str(),
                         readError.empty() ? "cannot be read" : readError.c_str());
        return nullptr;
    }
    auto loaded = std::make_shared<LoadedBMFont>();
    loaded->fullPath = fullPath;
    std::string error, warnings;
    if (!BMFont::parse(std::string(bytes.begin(), bytes.end()), loaded->font, &error, &warnings)) {
        ENGINE_LOG_ERROR("FONT", "%s: %s", displayName.c_str(), error.c_str());
        return nullptr;
    }
    // Dropped glyphs are logged, but the font is still returned.
    if (!warnings.empty()) ENGINE_LOG_ERROR("FONT", "%s: %s", displayName.c_str(), warnings.c_str());

    const auto& pageFiles = loaded->font.getPageFiles();
    // Paths are appended in page order, so pagePaths[i] belongs to page i, the index stored in
    // Glyph::page. One unusable page rejects the whole font.
    for (size_t i = 0; i < pageFiles.size(); ++i) {
        // resolveRelative logs its own line when the page climbs out of the asset roots.
        std::string pagePath = FileUtils::getInstance()->resolveRelative(fullPath, pageFiles[i]);
        if (pagePath.empty()) return nullptr;
        // With an error_code, a file system error makes the test return false instead of throwing,
        // and the page is reported as missing.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(pagePath, ec)) {
            ENGINE_LOG_ERROR("FONT", "%s: page %zu file '%s' is missing", displayName.c_str(), i, pageFiles[i].c_str());
            return nullptr;
        }
        loaded->pagePaths.push_back(pagePath);
    }
    return loaded;
}

}  // namespace

// Different names that resolve to the same path share one loaded font. Failures are not stored, so
// a later call tries the file again.
std::shared_ptr<const LoadedBMFont> BMFontCache::load(const std::string& name) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(name);
    if (fullPath.empty()) return nullptr;  // FileUtils logged why
    auto it = cache().find(fullPath);
    if (it != cache().end()) return it->second;
    auto loaded = loadResolved(fullPath, name);
    if (loaded) cache()[fullPath] = loaded;
    return loaded;
}

// Bypasses the cache both ways: each call reads the file afresh and leaves the stored fonts alone.
std::shared_ptr<const LoadedBMFont> BMFontCache::loadAtPath(const std::string& fullPath) {
    return loadResolved(fullPath, fullPath);
}

// Drops only the cache's own references; fonts still held elsewhere through a shared_ptr stay
// alive.
void BMFontCache::clear() { cache().clear(); }

}  // namespace engine
