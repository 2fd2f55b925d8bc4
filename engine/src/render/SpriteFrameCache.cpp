/*
 * Turns property-list sprite sheets into named frames over a shared texture and keeps them for
 * lookup by name. A load goes through addSheetAtPath, which resolves the path, parses the plist,
 * finds the texture and passes the dict to addSpriteFramesWithDictionary, where readFrame decodes
 * the entries by format. Two maps hold the state: frames_ links a name to a retained frame and the
 * key of its sheet, and loadedSheets_ remembers the paths already loaded. The key is the resolved
 * path, so lookups and removals by file must resolve a name just as loading does. References are
 * counted by hand: an entry in frames_ owns one, released when the entry is replaced or erased.
 */
#include <engine/SpriteFrameCache.h>

#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/NumberText.h>
#include <engine/PlistReader.h>
#include <engine/TextureCache.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace engine {
namespace {

// Created by the first getInstance() and null again after destroyInstance(), so a later
// getInstance() starts with an empty cache and pointers to the old one must not be kept.
SpriteFrameCache* sharedFrameCache = nullptr;

// Larger than any texture side; frame numbers beyond it are nonsense and refused.
constexpr double MAX_FRAME_COORDINATE = 1 << 20;

// Reads the numbers of "{x,y}" or "{{x,y},{w,h}}" (the sheet formats' point, size and rect
// strings). False unless exactly `count` finite numbers are found.
bool parseNumbers(const std::string& text, double* out, int count) {
    // Punctuation is skipped rather than matched: "{{1,2},{3,4}}" gives 1, 2, 3, 4 with count 4,
    // while with count 2 the third number makes it fail. An empty string finds nothing and fails
    // as well.
    int found = 0;
    const char* p = text.c_str();
    // The scan gets an explicit end because a string_view carries no terminator; the loop itself
    // stops at the string's closing null.
    const char* const end = p + text.size();
    while (*p) {
        if (*p == '-' || *p == '+' || *p == '.' || (*p >= '0' && *p <= '9')) {
            double value = 0.0;
            const NumberScan scan = scanReal(std::string_view(p, static_cast<size_t>(end - p)), value);
            if (!scan.found()) return false;
            // Testing found against count before the store keeps the write inside the caller's
            // array, which has room for exactly count numbers.
            if (found == count || !std::isfinite(value)) return false;
            out[found++] = value;
            p += scan.length;
        } else if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t') {
            ++p;
        } else {
            return false;
        }
    }
    return found == count;
}

// Leaves out untouched on failure, since the numbers go to a local array first. readSize and
// readRect keep the same rule.
bool readVec2(const ValueMap& dict, const char* key, Vec2& out) {
    double n[2];
    if (!parseNumbers(valueForKey(dict, key).asString(), n, 2)) return false;
    out = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
    return true;
}
bool readSize(const ValueMap& dict, const char* key, Size& out) {
    Vec2 v;
    if (!readVec2(dict, key, v)) return false;
    out = Size(v.x, v.y);
    return true;
}
bool readRect(const ValueMap& dict, const char* key, Rect& out) {
    double n[4];
    if (!parseNumbers(valueForKey(dict, key).asString(), n, 4)) return false;
    out = Rect(static_cast<float>(n[0]), static_cast<float>(n[1]), static_cast<float>(n[2]), static_cast<float>(n[3]));
    return true;
}
// Lets readFrame tell an optional key that is absent, which keeps the default, from one that is
// present but malformed, which rejects the frame.
bool hasKey(const ValueMap& dict, const char* key) { return dict.find(key) != dict.end(); }

// The sheet's format number: a whole number from 0 to 3. An absent one, NaN or a fraction
// would otherwise read as some format and mislay every frame.
bool readFormat(const Value& value, int& out) {
    double number = 0.0;
    switch (value.getType()) {
        case Value::Type::Integer:
            number = static_cast<double>(value.asInt64());
            break;
        case Value::Type::Float:
            number = value.asDouble();
            break;
        case Value::Type::String: {
            const std::string& text = value.asString();
            // The whole string has to be the number: "2" scans one character of one and passes,
            // "2x" scans one of two and is refused.
            if (text.empty() || scanReal(text, number).length != text.size()) return false;
            break;
        }
        default:
            return false;
    }
    // The range test is written as a negated "inside" so that NaN, for which both comparisons are
    // false, is refused too. 2.5 is within the range but differs from its floor, 2, and fails the
    // second test.
    if (!(number >= 0 && number <= 3) || number != std::floor(number)) return false;
    out = static_cast<int>(number);
    return true;
}

// Text for the error message only; it separates a missing format from one that is present but
// unusable.
std::string describeFormat(const Value& value) {
    if (value.getType() == Value::Type::Null) return "(absent)";
    return value.asString();
}

// What the formats have in common once decoded. Members an entry does not set keep their defaults,
// and readFrame relies on that: a zero originalSize at its end means none was given.
struct FrameData {
    Rect rect;  // in the texture, size as shown
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

// Reads one frame entry of the given format; false with `reason` set when it is unusable.
bool readFrame(const ValueMap& entry, int format, FrameData& frame, std::string& reason) {
    // The cases only gather numbers; the range and size checks after the switch apply to all
    // formats. On failure the frame may be half filled, so the caller must drop it.
    switch (format) {
        case 0: {
            frame.rect = Rect(valueForKey(entry, "x").asFloat(), valueForKey(entry, "y").asFloat(),
                              valueForKey(entry, "width").asFloat(), valueForKey(entry, "height").asFloat());
            frame.offset = Vec2(valueForKey(entry, "offsetX").asFloat(), valueForKey(entry, "offsetY").asFloat());
            // Some writers store the original size negated.
            frame.originalSize = Size(std::fabs(valueForKey(entry, "originalWidth").asFloat()),
                                      std::fabs(valueForKey(entry, "originalHeight").asFloat()));
            break;
        }
        case 1:
        case 2: {
            if (!readRect(entry, "frame", frame.rect)) {
                reason = "'frame' is not a {{x,y},{w,h}} rectangle";
                return false;
            }
            if (hasKey(entry, "offset") && !readVec2(entry, "offset", frame.offset)) {
                reason = "'offset' is not an {x,y} point";
                return false;
            }
            if (hasKey(entry, "sourceSize") && !readSize(entry, "sourceSize", frame.originalSize)) {
                reason = "'sourceSize' is not a {w,h} size";
                return false;
            }
            // Formats 1 and 2 share their keys, but only 2 knows rotation: a "rotated" key in a
            // format 1 sheet is ignored.
            frame.rotated = format == 2 && valueForKey(entry, "rotated").asBool();
            break;
        }
        case 3: {
            if (!readRect(entry, "textureRect", frame.rect)) {
                reason = "'textureRect' is not a {{x,y},{w,h}} rectangle";
                return false;
            }
            Size spriteSize;
            if (hasKey(entry, "spriteSize")) {
                if (!readSize(entry, "spriteSize", spriteSize)) {
                    reason = "'spriteSize' is not a {w,h} size";
                    return false;
                }
                // The origin still comes from textureRect; only the size is replaced. With
                // textureRect {{4,8},{30,10}} and spriteSize {10,30} the frame becomes (4, 8, 10,
                // 30).
                frame.rect.size = spriteSize;
            }
            if (hasKey(entry, "spriteOffset") && !readVec2(entry, "spriteOffset", frame.offset)) {
                reason = "'spriteOffset' is not an {x,y} point";
                return false;
            }
            if (hasKey(entry, "spriteSourceSize") && !readSize(entry, "spriteSourceSize", frame.originalSize)) {
                reason = "'spriteSourceSize' is not a {w,h} size";
                return false;
            }
            frame.rotated = valueForKey(entry, "textureRotated").asBool();
            // Further names for the same frame, stored beside the main one by
            // addSpriteFramesWithDictionary. Entries that are not strings are skipped without
            // rejecting the frame.
            for (const Value& alias : valueForKey(entry, "aliases").asValueVector())
                if (alias.getType() == Value::Type::String) frame.aliases.push_back(alias.asString());
            break;
        }
        default:
            reason = "unknown format";
            return false;
    }
    const Rect& r = frame.rect;
    // The finite test is needed beside the limit because NaN compares false with everything and
    // would pass the second half alone.
    auto bad = [](double value) { return !std::isfinite(value) || std::fabs(value) > MAX_FRAME_COORDINATE; };
    if (bad(r.origin.x) || bad(r.origin.y) || bad(r.size.width) || bad(r.size.height) || bad(frame.offset.x) ||
        bad(frame.offset.y) || bad(frame.originalSize.width) || bad(frame.originalSize.height)) {
        reason = "a number is out of range";
        return false;
    }
    // Only sizes are checked here. A negative offset is valid, and a negative origin is refused
    // later, where the texture's bounds are checked.
    if (r.size.width < 0 || r.size.height < 0 || frame.originalSize.width < 0 || frame.originalSize.height < 0) {
        reason = "negative size";
        return false;
    }
    // An untrimmed frame may leave the source size out.
    if (frame.originalSize.width == 0 && frame.originalSize.height == 0) frame.originalSize = r.size;
    return true;
}

std::string rectText(const Rect& r) {
    char text[128];
    std::snprintf(text, sizeof text, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width, r.size.height);
    return text;
}

// A dot counts only after the last slash: "ui/hud.plist" becomes "ui/hud.png", but in "v1.2/hud"
// the dot belongs to the folder, so the result is "v1.2/hud.png".
std::string replaceExtension(const std::string& name, const std::string& extension) {
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + extension;
    return name.substr(0, dot) + extension;
}

}  // namespace

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!sharedFrameCache) sharedFrameCache = new SpriteFrameCache();
    return sharedFrameCache;
}

void SpriteFrameCache::destroyInstance() {
    delete sharedFrameCache;
    sharedFrameCache = nullptr;
}

// Gives back the cache's references; the map holds plain pointers, so destroying it would release
// nothing.
SpriteFrameCache::~SpriteFrameCache() { removeSpriteFrames(); }

// Has to produce the same string that addSheetAtPath stores, or queries and removals by file would
// miss their frames. Absolute paths are keys as they stand, and a name that resolves to nothing is
// returned unchanged.
std::string SpriteFrameCache::sheetKeyFor(const std::string& plistName) const {
    if (!FileUtils::isSafeRelativeName(plistName)) return plistName;
    std::string full = FileUtils::getInstance()->fullPathForFilename(plistName, true);
    return full.empty() ? plistName : full;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    return addSheetAtPath(plistName, nullptr, nullptr);
}

// Same load as addSpriteFramesWithFile except for the texture, which is requested through
// addImageAtPathUnread. A sheet that is already loaded is left as it is.
bool SpriteFrameCache::addSpriteFramesReadingPixelsOnFirstDraw(const std::string& plistName) {
    return addSheetAtPath(plistName, nullptr, nullptr, true);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, const std::string& textureName) {
    return addSheetAtPath(plistName, nullptr, &textureName);
}

// Uses the caller's texture and ignores any texture name in the sheet. The null check must come
// first, because addSheetAtPath takes a null texture to mean "find it yourself".
bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, Texture2D* texture) {
    if (!texture) {
        ENGINE_LOG_ERROR("SHEET", "%s: no texture given", plistName.c_str());
        return false;
    }
    return addSheetAtPath(plistName, texture, nullptr);
}

std::string SpriteFrameCache::texturePathOfSheet(const std::string& plistName, const std::string& sheetPath,
                                                 const ValueMap& sheet, const std::string* textureName, bool quiet) {
    // A name given by the caller is the only candidate. Otherwise the metadata names are tried,
    // realTextureFileName first, and only when both are empty the sheet's own name with .png. The
    // list is therefore never empty, which the front() in the final message needs.
    std::vector<std::string> candidates;
    if (textureName) {
        candidates.push_back(*textureName);
    } else {
        const ValueMap& metadata = valueForKey(sheet, "metadata").asValueMap();
        for (const char* key : {"realTextureFileName", "textureFileName"}) {
            std::string named = valueForKey(metadata, key).asString();
            if (!named.empty()) candidates.push_back(named);
        }
        if (candidates.empty()) candidates.push_back(replaceExtension(plistName, ".png"));
    }
    std::string missing;
    for (const std::string& candidate : candidates) {
        // An unacceptable name ends the search instead of moving on to the next candidate, and no
        // path is built from it.
        if (!FileUtils::isSafeRelativeName(candidate)) {
            if (!quiet)
                ENGINE_LOG_ERROR("SHEET", "%s: texture name '%s' is absolute or leaves the asset folders",
                                 plistName.c_str(), candidate.c_str());
            return "";
        }
        // Beside the sheet first, then through the search folders.
        std::filesystem::path beside = std::filesystem::path(sheetPath).parent_path() / candidate;
        // The overload with an error code does not throw; a path that cannot be examined counts as
        // absent and the search folders are tried.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(beside, ignored)) {
            // Normalising drops "." and ".." steps, so "ui/../img/a.png" becomes "img/a.png"
            // before it is tested against the roots and returned.
            std::string texturePath = beside.lexically_normal().string();
            if (!FileUtils::getInstance()->isInsideAssetRoots(texturePath)) {
                if (!quiet)
                    ENGINE_LOG_ERROR("SHEET", "%s: texture '%s' leads outside the asset roots", plistName.c_str(),
                                     candidate.c_str());
                return "";
            }
            return texturePath;
        }
        std::string searched = FileUtils::getInstance()->fullPathForFilename(candidate, true, &missing);
        if (!searched.empty()) return searched;
    }
    if (!quiet)
        ENGINE_LOG_ERROR("SHEET", "%s: texture '%s' %s", plistName.c_str(), candidates.front().c_str(),
                         missing.c_str());
    return "";
}

// Finds the texture through the same texturePathOfSheet as the later load, so both ask the texture
// cache for the same path. It stores no frames and does not mark the sheet as loaded; the plist is
// parsed again by the real load. A texture name or texture passed to that load is not known here.
void SpriteFrameCache::preloadTextureOfFile(const std::string& plistName) {
    if (!FileUtils::isSafeRelativeName(plistName)) return;
    const std::string sheetPath = FileUtils::getInstance()->fullPathForFilename(plistName, true);
    if (sheetPath.empty() || loadedSheets_.count(sheetPath)) return;
    // Faults are reported by the load that follows, not here.
    std::vector<uint8_t> bytes;
    Value root;
    std::string error;
    if (!FileUtils::readFileAtPath(sheetPath, bytes, &error, FileUtils::MAX_DOCUMENT_BYTES) ||
        !PlistReader::parse(bytes.data(), bytes.size(), root, &error) || root.getType() != Value::Type::Map)
        return;
    const std::string texturePath = texturePathOfSheet(plistName, sheetPath, root.asValueMap(), nullptr, true);
    if (!texturePath.empty()) TextureCache::getInstance()->preloadImageAtPath(texturePath);
}

bool SpriteFrameCache::addSheetAtPath(const std::string& plistName, Texture2D* texture, const std::string* textureName,
                                      bool pixelsOnFirstDraw) {
    // Absolute paths (the asset checker's command line) are read as they are; names are searched.
    std::string sheetPath =
        FileUtils::isSafeRelativeName(plistName) ? FileUtils::getInstance()->fullPathForFilename(plistName) : plistName;
    if (sheetPath.empty()) return false;  // FileUtils logged it
    // Loading twice is a success that does nothing, so a different texture or texture name given
    // the second time has no effect.
    if (loadedSheets_.count(sheetPath)) return true;

    Value root;
    if (!PlistReader::readFileAtPath(sheetPath, root)) return false;
    if (root.getType() != Value::Type::Map) {
        ENGINE_LOG_ERROR("SHEET", "%s: the root is not a dict", plistName.c_str());
        return false;
    }
    // A reference into root, which must outlive every use of it below.
    const ValueMap& sheet = root.asValueMap();
    // Checked here as well as in addSpriteFramesWithDictionary, so that a sheet without frames is
    // refused before its texture is looked up and loaded.
    if (valueForKey(sheet, "frames").getType() != Value::Type::Map) {
        ENGINE_LOG_ERROR("SHEET", "%s: no 'frames' dict", plistName.c_str());
        return false;
    }

    if (!texture) {
        const std::string texturePath = texturePathOfSheet(plistName, sheetPath, sheet, textureName, false);
        if (texturePath.empty()) return false;
        TextureCache* textures = TextureCache::getInstance();
        texture =
            pixelsOnFirstDraw ? textures->addImageAtPathUnread(texturePath) : textures->addImageAtPath(texturePath);
        if (!texture) return false;  // the texture cache logged why
    }

    if (!addSpriteFramesWithDictionary(sheet, texture, sheetPath)) return false;
    // Marked only after everything succeeded, so a failed load can be tried again.
    loadedSheets_[sheetPath] = true;
    return true;
}

// Refuses the whole sheet only for a missing texture, frames dict or valid format, all tested
// before anything is stored. A faulty frame is logged and skipped while the rest go in, so true
// does not mean that every frame was added.
bool SpriteFrameCache::addSpriteFramesWithDictionary(const ValueMap& sheet, Texture2D* texture,
                                                     const std::string& sheetKey) {
    if (!texture) return false;
    const Value& framesValue = valueForKey(sheet, "frames");
    if (framesValue.getType() != Value::Type::Map) {
        ENGINE_LOG_ERROR("SHEET", "%s: no 'frames' dict", sheetKey.c_str());
        return false;
    }
    const ValueMap& metadata = valueForKey(sheet, "metadata").asValueMap();
    int format = -1;
    if (!readFormat(valueForKey(metadata, "format"), format)) {
        ENGINE_LOG_ERROR("SHEET", "%s: format %s is not one of 0 to 3", sheetKey.c_str(),
                         describeFormat(valueForKey(metadata, "format")).c_str());
        return false;
    }
    const double textureWidth = texture->getPixelsWide();
    const double textureHeight = texture->getPixelsHigh();

    for (const auto& item : framesValue.asValueMap()) {
        const std::string& name = item.first;
        if (item.second.getType() != Value::Type::Map) {
            ENGINE_LOG_ERROR("SHEET", "%s: frame '%s' is not a dict", sheetKey.c_str(), name.c_str());
            continue;
        }
        FrameData data;
        std::string reason;
        if (!readFrame(item.second.asValueMap(), format, data, reason)) {
            ENGINE_LOG_ERROR("SHEET", "%s: frame '%s': %s", sheetKey.c_str(), name.c_str(), reason.c_str());
            continue;
        }
        // A rotated frame covers height × width texture pixels.
        const double regionWidth = data.rotated ? data.rect.size.height : data.rect.size.width;
        // A 10 x 30 frame stored rotated covers 30 x 10 pixels. At x = 100 in a 128-pixel-wide
        // texture it would reach 130 and is refused; unrotated it ends at 110 and fits.
        const double regionHeight = data.rotated ? data.rect.size.width : data.rect.size.height;
        if (data.rect.origin.x < 0 || data.rect.origin.y < 0 || data.rect.origin.x + regionWidth > textureWidth ||
            data.rect.origin.y + regionHeight > textureHeight) {
            ENGINE_LOG_ERROR("SHEET", "%s: frame '%s' %s%s lies outside its %d x %d texture", sheetKey.c_str(),
                             name.c_str(), rectText(data.rect).c_str(), data.rotated ? " (rotated)" : "",
                             texture->getPixelsWide(), texture->getPixelsHigh());
            continue;
        }
        SpriteFrame* frame =
            SpriteFrame::createWithTexture(texture, data.rect, data.rotated, data.offset, data.originalSize);
        if (!frame) continue;
        // Takes one reference per name, so a frame with two distinct aliases is held three times.
        // A name already present is taken over along with its sheet key: removing the earlier
        // sheet no longer removes it.
        auto store = [&](const std::string& frameName) {
            Entry& entry = frames_[frameName];
            frame->retain();
            if (entry.frame) entry.frame->release();
            entry.frame = frame;
            entry.sheetKey = sheetKey;
        };
        store(name);
        for (const std::string& alias : data.aliases) store(alias);
    }
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    Entry& entry = frames_[name];
    // Retain before release: if the same frame is added again under its name, releasing first
    // could drop its last reference.
    frame->retain();
    if (entry.frame) entry.frame->release();
    entry.frame = frame;
    // An empty key marks a frame that belongs to no sheet; unloadUnusedSheetPixels passes over
    // such entries.
    entry.sheetKey.clear();
}

// The pointer is borrowed, with no reference added. A caller that keeps it beyond a removal or
// replacement must retain it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto found = frames_.find(name);
    return found == frames_.end() ? nullptr : found->second.frame;
}

// Tells whether a load through addSheetAtPath succeeded and has not been undone by
// removeSpriteFramesFromFile or removeSpriteFrames. It does not look at frames_.
bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plistName) const {
    return loadedSheets_.count(sheetKeyFor(plistName)) != 0;
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNames() const {
    std::vector<std::string> names;
    names.reserve(frames_.size());
    for (const auto& entry : frames_) names.push_back(entry.first);
    return names;
}

std::vector<std::string> SpriteFrameCache::getSpriteFrameNamesOfFile(const std::string& plistName) const {
    std::string key = sheetKeyFor(plistName);
    std::vector<std::string> names;
    for (const auto& entry : frames_)
        if (entry.second.sheetKey == key) names.push_back(entry.first);
    return names;
}

// Drops the entries that still carry this sheet's key. Frames retained elsewhere live on but can
// no longer be found by name.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistName) {
    std::string key = sheetKeyFor(plistName);
    for (auto it = frames_.begin(); it != frames_.end();) {
        if (it->second.sheetKey == key) {
            it->second.frame->release();
            // erase returns the next entry; the erased iterator must not be advanced.
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
    // Without this the next load of the sheet would return early and add no frames.
    loadedSheets_.erase(key);
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto found = frames_.find(name);
    if (found == frames_.end()) return;
    found->second.frame->release();
    frames_.erase(found);
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of one is the cache's own reference, so nobody else holds the frame.
        if (it->second.frame->getReferenceCount() == 1) {
            it->second.frame->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

// Frees pixels but keeps the frames and their names, unlike removeUnusedSpriteFrames. The first
// pass gathers the holders of each texture, because one frame in use anywhere keeps the whole
// texture; the second unloads those that nothing outside the caches holds. Returns how many were
// unloaded.
int SpriteFrameCache::unloadUnusedSheetPixels() {
    // References a texture has when only the caches hold it: one per cached frame over it, and
    // the texture cache's own.
    struct Holders {
        int frames = 0;
        bool frameInUse = false;
    };
    std::map<Texture2D*, Holders> textures;
    for (const auto& entry : frames_) {
        if (entry.second.sheetKey.empty()) continue;
        Texture2D* texture = entry.second.frame->getTexture();
        if (!texture) continue;
        Holders& holders = textures[texture];
        ++holders.frames;
        // A count above one means something besides this entry holds the frame and may draw it.
        holders.frameInUse = holders.frameInUse || entry.second.frame->getReferenceCount() > 1;
    }
    TextureCache* cache = TextureCache::getInstance();
    int unloaded = 0;
    for (const auto& entry : textures) {
        Texture2D* texture = entry.first;
        if (entry.second.frameInUse || texture->isUnloaded()) continue;
        // A texture handed in by a caller may not be in the texture cache, so the cache's
        // reference is counted only if the lookup returns this very texture.
        const bool cached = cache->getTextureForKey(texture->getPath()) == texture;
        // Frames added one by one over the same texture hold it too, so they keep it.
        if (texture->getReferenceCount() != entry.second.frames + (cached ? 1 : 0)) continue;
        if (texture->unloadPixels()) ++unloaded;
    }
    return unloaded;
}

void SpriteFrameCache::removeSpriteFrames() {
    // References go back before the map is cleared, since clearing it only forgets the pointers.
    // Emptying loadedSheets_ too lets every sheet be loaded again.
    for (auto& entry : frames_) entry.second.frame->release();
    frames_.clear();
    loadedSheets_.clear();
}

}  // namespace engine
