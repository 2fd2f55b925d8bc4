/*
 * Loads one asset through the engine's loaders and writes what they report as a single JSON
 * object. The file's extension gives its kind, and the kind selects the function that loads and
 * describes it; a property list is first read to tell a sprite sheet from a particle description.
 * Each of these functions finishes the loading that can fail before it writes anything, so a
 * refused file leaves the JSON writer untouched. The loaded objects stay with the engine's shared
 * caches and pools, and the code here only reads them.
 */
#include "AssetSummaries.h"

#include <engine/AudioEngine.h>
#include <engine/BMFont.h>
#include <engine/FontCache.h>
#include <engine/ParticleSystem.h>
#include <engine/PlistReader.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TMXTiledMap.h>
#include <engine/TextureCache.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

using namespace engine;

namespace assetcheck {

namespace {

// The pixel size TrueType fonts are opened at to read their figures.
constexpr int FONT_PIXEL_SIZE = 32;

// Compares backwards from the last character. The length test must come first, because the walk
// reads as many characters of the text as the suffix has.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// Works on the text alone, without looking at the disk. With root "/a", "/a/maps/x.tmx" becomes
// "maps/x.tmx", while "/ab/x.tmx" stays whole because a slash must follow the root. An empty root,
// or a path outside it, also gives the path unchanged. The root must not end in a slash, or
// nothing is cut off.
std::string relativeToRoot(const std::string& path, const std::string& root) {
    if (!root.empty() && path.compare(0, root.size(), root) == 0 && path.size() > root.size() &&
        path[root.size()] == '/')
        return path.substr(root.size() + 1);
    return path;
}

// Written as an array of two numbers, width first. The unit is the caller's: tiles, pixels or
// points.
void writeSize(JsonWriter& json, const char* name, double width, double height) {
    json.key(name).beginArray();
    json.value(width);
    json.value(height);
    json.endArray();
}

// The order is x, y, width, height. What y means depends on the caller: map objects are in points
// with y up, sheet frames in texture pixels with y down.
void writeRect(JsonWriter& json, const char* name, double x, double y, double width, double height) {
    json.key(name).beginArray();
    json.value(x);
    json.value(y);
    json.value(width);
    json.value(height);
    json.endArray();
}

// Leaves the object open: each caller adds its own keys and must close it with endObject.
void begin(JsonWriter& json, const Asset& asset, const char* kind) {
    json.beginObject();
    json.key("file").value(asset.name);
    json.key("kind").value(kind);
}

// The map is loaded in full, with its textures, so a missing tileset picture can refuse it as well
// as a fault in the file. The info is a reference into the map and is valid only as long as the
// map is.
bool summarizeMap(const Asset& asset, JsonWriter& json) {
    TMXTiledMap* map = TMXTiledMap::create(asset.name);
    if (!map) return false;
    const TMXMapInfo& info = map->getMapInfo();
    begin(json, asset, "map");
    json.key("orientation").value(info.orientation);
    // This size counts tiles, while sizeInPoints below is the map's content size after the content
    // scale factor has been applied.
    writeSize(json, "size", info.mapSize.width, info.mapSize.height);
    writeSize(json, "tileSize", info.tileSize.width, info.tileSize.height);
    json.key("contentScaleFactor").value(static_cast<double>(info.contentScaleFactor));
    writeSize(json, "sizeInPoints", map->getContentSize().width, map->getContentSize().height);
    json.key("properties").value(Value(info.properties));

    json.key("tilesets").beginArray();
    for (const TMXTilesetInfo& tileset : info.tilesets) {
        json.beginObject();
        json.key("name").value(tileset.name);
        json.key("firstGid").value(static_cast<int64_t>(tileset.firstGid));
        writeSize(json, "tileSize", tileset.tileWidth, tileset.tileHeight);
        json.key("columns").value(tileset.columns);
        json.key("tileCount").value(tileset.tileCount);
        json.key("margin").value(tileset.margin);
        json.key("spacing").value(tileset.spacing);
        // Written only for a tileset that has a source path of its own, such as "big.tsx"; the key
        // is absent otherwise, not empty.
        if (!tileset.sourcePath.empty()) json.key("source").value(relativeToRoot(tileset.sourcePath, asset.root));
        json.key("image").value(relativeToRoot(tileset.imagePath, asset.root));
        json.endObject();
    }
    json.endArray();

    json.key("layers").beginArray();
    for (const TMXLayerInfo& layer : info.layers) {
        json.beginObject();
        json.key("name").value(layer.name);
        writeSize(json, "size", layer.width, layer.height);
        json.key("visible").value(layer.visible);
        json.key("opacity").value(static_cast<double>(layer.opacity));
        // Counts the filled cells. The bits outside the mask hold flags such as flips, so they are
        // removed before the comparison; a cell whose masked value is 0 is empty. A layer of 6 by
        // 4 with 4 empty cells gives 20.
        json.key("tiles").value(static_cast<int64_t>(
            std::count_if(layer.gids.begin(), layer.gids.end(), [](uint32_t g) { return (g & TMX_GID_MASK) != 0; })));
        json.key("properties").value(Value(layer.properties));
        json.endObject();
    }
    json.endArray();

    // Every object: its converted rectangle (points, y up, lower-left corner) and the rest of
    // its property map.
    static const char* const attributes[] = {"id", "name", "type", "x", "y", "width", "height", "rotation", "visible"};
    json.key("objectGroups").beginArray();
    for (const TMXObjectGroup* group : map->getObjectGroups()) {
        json.beginObject();
        json.key("name").value(group->getGroupName());
        writeSize(json, "offset", group->getPositionOffset().x, group->getPositionOffset().y);
        json.key("properties").value(Value(group->getProperties()));
        json.key("objects").beginArray();
        for (const ValueMap& object : group->getObjects()) {
            json.beginObject();
            json.key("id").value(valueForKey(object, "id").asInt());
            json.key("name").value(valueForKey(object, "name").asString());
            json.key("type").value(valueForKey(object, "type").asString());
            writeRect(json, "rect", valueForKey(object, "x").asDouble(), valueForKey(object, "y").asDouble(),
                      valueForKey(object, "width").asDouble(), valueForKey(object, "height").asDouble());
            json.key("rotation").value(valueForKey(object, "rotation").asDouble());
            json.key("visible").value(valueForKey(object, "visible").asBool());
            // Works on a copy, since the group's own map is const. What is left after the erasing
            // is the object's custom properties, such as "speed". The attribute list must match
            // the keys written above: one missing from it would show up again under the
            // properties.
            ValueMap rest = object;
            for (const char* attribute : attributes) rest.erase(attribute);
            json.key("properties").value(Value(std::move(rest)));
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return true;
}

// The frames go into the shared cache, and only the names that come from this file are then asked
// for, so frames of sheets loaded earlier are not listed.
bool summarizeSheet(const Asset& asset, JsonWriter& json) {
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->addSpriteFramesWithFile(asset.name)) return false;
    const std::vector<std::string> names = cache->getSpriteFrameNamesOfFile(asset.name);
    begin(json, asset, "sheet");
    // The first frame's texture stands for the whole sheet. A sheet without frames still gets a
    // summary, with no texture keys and an empty frame list.
    const SpriteFrame* first = names.empty() ? nullptr : cache->getSpriteFrameByName(names.front());
    if (first && first->getTexture()) {
        json.key("texture").value(relativeToRoot(first->getTexture()->getPath(), asset.root));
        writeSize(json, "textureSize", first->getTexture()->getPixelsWide(), first->getTexture()->getPixelsHigh());
    }
    json.key("frames").beginArray();
    for (const std::string& name : names) {
        const SpriteFrame* frame = cache->getSpriteFrameByName(name);
        // A name without a cached frame is passed over, so the list can be shorter than the names.
        if (!frame) continue;
        const Rect& r = frame->getRectInPixels();
        json.beginObject();
        json.key("name").value(name);
        // The size is written as the frame stores it, not swapped for a rotated frame. A reader
        // who wants the area covered in the texture must swap width and height when "rotated" is
        // true.
        writeRect(json, "rect", r.origin.x, r.origin.y, r.size.width, r.size.height);
        json.key("rotated").value(frame->isRotated());
        writeSize(json, "offset", frame->getOffsetInPixels().x, frame->getOffsetInPixels().y);
        writeSize(json, "sourceSize", frame->getOriginalSizeInPixels().width, frame->getOriginalSizeInPixels().height);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    return true;
}

// Creating the system also deals with its texture, so the summary can show both what the
// description names and what was really loaded.
bool summarizeParticles(const Asset& asset, JsonWriter& json) {
    ParticleSystem* system = ParticleSystem::create(asset.name);
    if (!system) return false;
    const ParticleDescription& d = system->getDescription();
    begin(json, asset, "particles");
    json.key("maxParticles").value(d.maxParticles);
    json.key("duration").value(static_cast<double>(d.duration));
    json.key("emitterType").value(d.emitterType == ParticleDescription::EmitterMode::Radius ? "radius" : "gravity");
    json.key("particleLifespan").value(static_cast<double>(d.particleLifespan));
    // Taken from the description's method, not from a stored field as the values around it are.
    json.key("emissionRate").value(static_cast<double>(d.emissionRate()));
    json.key("blend").value(d.blendMode == BlendMode::Additive ? "additive" : "normal");
    json.key("textureFileName").value(d.textureFileName);
    json.key("embeddedTexture").value(d.hasTextureImageData);
    // The size appears only when the system has a texture, whether it came from a file or from
    // data embedded in the description.
    if (const Texture2D* texture = system->getTexture())
        writeSize(json, "textureSize", texture->getPixelsWide(), texture->getPixelsHigh());
    json.endObject();
    return true;
}

// Reads the file once just to look at its top-level keys; the chosen function then has the engine
// load it again by name. "frames" is tested first, so a file with both sorts of keys counts as a
// sheet. For a particle description either one of its two keys is enough.
bool summarizePropertyList(const Asset& asset, JsonWriter& json, std::string* reason) {
    Value root;
    if (!PlistReader::readFileAtPath(asset.fullPath, root)) return false;
    const ValueMap& dict = root.asValueMap();
    if (dict.count("frames")) return summarizeSheet(asset, json);
    if (dict.count("maxParticles") || dict.count("emitterType")) return summarizeParticles(asset, json);
    *reason =
        "neither a sprite sheet (no \"frames\") nor a particle description (no \"maxParticles\" or \"emitterType\")";
    return false;
}

bool summarizeBitmapFont(const Asset& asset, JsonWriter& json) {
    // The shared pointer keeps the font alive while the reference taken from it below is in use.
    std::shared_ptr<const LoadedBMFont> loaded = BMFontCache::load(asset.name);
    if (!loaded) return false;
    // Every page must load as a texture too.
    for (const std::string& page : loaded->pagePaths) {
        // One bad page refuses the whole font. This is done before the summary begins, so that a
        // failure here leaves no half-written object behind.
        if (!TextureCache::getInstance()->addImageAtPath(page)) return false;
    }
    const BMFont& font = loaded->font;
    begin(json, asset, "bitmapFont");
    json.key("face").value(font.getFace());
    json.key("size").value(font.getFontSize());
    json.key("lineHeight").value(font.getLineHeight());
    json.key("base").value(font.getBase());
    json.key("glyphs").value(static_cast<int64_t>(font.getGlyphCount()));
    json.key("kernings").value(static_cast<int64_t>(font.getKerningCount()));
    json.key("pages").beginArray();
    for (const std::string& page : loaded->pagePaths) json.value(relativeToRoot(page, asset.root));
    json.endArray();
    json.endObject();
    return true;
}

// Line height, ascent and descent depend on the size the font is opened at, so that size is
// written beside them; at another size the figures would differ.
bool summarizeTrueTypeFont(const Asset& asset, JsonWriter& json) {
    TrueTypeFontInfo info;
    if (!FontCache::getFontInfoAtPath(asset.fullPath, FONT_PIXEL_SIZE, info)) return false;
    begin(json, asset, "trueTypeFont");
    json.key("family").value(info.familyName);
    json.key("glyphs").value(info.glyphCount);
    json.key("pixelSize").value(FONT_PIXEL_SIZE);
    json.key("lineHeight").value(info.lineSkip);
    json.key("ascent").value(info.ascent);
    json.key("descent").value(info.descent);
    json.endObject();
    return true;
}

bool summarizeTexture(const Asset& asset, JsonWriter& json) {
    // Loaded by its full path, where the map, sheet and sound loaders are given the name under the
    // asset root.
    Texture2D* texture = TextureCache::getInstance()->addImageAtPath(asset.fullPath);
    if (!texture) return false;
    begin(json, asset, "texture");
    writeSize(json, "size", texture->getPixelsWide(), texture->getPixelsHigh());
    json.endObject();
    return true;
}

bool summarizeSound(const Asset& asset, JsonWriter& json) {
    AudioEngine* audio = AudioEngine::getInstance();
    // The game streams its "BGM_" files as music and decodes every other sound whole as an
    // effect, within the effects' length cap; the music decoder must accept every sound.
    const bool music = std::filesystem::path(asset.name).filename().string().rfind("BGM_", 0) == 0;
    // A music file skips the effect check and needs only the second call to succeed. Any other
    // sound must pass both, and when the effect check fails the music decoder is not tried.
    if ((!music && !audio->preloadEffect(asset.name)) || !audio->preloadBackgroundMusic(asset.name)) return false;
    begin(json, asset, "sound");
    json.key("driver").value(audio->getDriverName());
    json.endObject();
    return true;
}

}  // namespace

// Judges by the name alone and does not open the file, so a text file named "x.png" is a texture
// here and is refused only when it is loaded. A ".ccz" without ".pvr" before it is Unknown.
AssetKind kindForFile(const std::string& path) {
    if (endsWith(path, ".tmx")) return AssetKind::Map;
    if (endsWith(path, ".plist")) return AssetKind::PropertyList;
    if (endsWith(path, ".fnt")) return AssetKind::BitmapFont;
    if (endsWith(path, ".ttf")) return AssetKind::TrueTypeFont;
    if (endsWith(path, ".png") || endsWith(path, ".pvr.ccz")) return AssetKind::Texture;
    if (endsWith(path, ".mp3") || endsWith(path, ".ogg") || endsWith(path, ".wav")) return AssetKind::Sound;
    return AssetKind::Unknown;
}

// The reason must not be null, as it is written without a check. It is set only for an unknown
// file type and for a property list that is neither sort; the other failures leave it alone,
// because the engine reports them itself.
bool summarizeAsset(const Asset& asset, JsonWriter& json, std::string* reason) {
    switch (asset.kind) {
        case AssetKind::Map:
            return summarizeMap(asset, json);
        case AssetKind::PropertyList:
            return summarizePropertyList(asset, json, reason);
        case AssetKind::BitmapFont:
            return summarizeBitmapFont(asset, json);
        case AssetKind::TrueTypeFont:
            return summarizeTrueTypeFont(asset, json);
        case AssetKind::Texture:
            return summarizeTexture(asset, json);
        case AssetKind::Sound:
            return summarizeSound(asset, json);
        // Leaves the switch to reach the reason below, the one path that does. There is no default
        // case, so a compiler that warns about unhandled enum values can point here when a kind is
        // added.
        case AssetKind::Unknown:
            break;
    }
    *reason = "unknown file type (expected .tmx, .plist, .fnt, .ttf, .png, .pvr.ccz, .mp3, .ogg or .wav)";
    return false;
}

}  // namespace assetcheck
