// Tiled maps in the TMX format (orthogonal): the parsed map data and the node that draws it.
//
// Sizes read from the file are pixels; the map node works in points (pixels ÷ the content scale
// factor). Objects of the object groups arrive as property maps whose "x", "y", "width" and
// "height" are already converted to points, y up, ("x", "y") the lower-left corner:
//   x = (x + group offset x) ÷ CSF
//   y = (map height in pixels − (y + group offset y) − height) ÷ CSF
//   width = width ÷ CSF, height = height ÷ CSF
#pragma once

#include <engine/Node.h>
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/Types.h>
#include <engine/Value.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

// The top bits of a tile GID; the rest is the tile's global id.
constexpr uint32_t TMX_FLIPPED_HORIZONTALLY = 0x80000000u;
constexpr uint32_t TMX_FLIPPED_VERTICALLY = 0x40000000u;
constexpr uint32_t TMX_FLIPPED_DIAGONALLY = 0x20000000u;
constexpr uint32_t TMX_ROTATED_HEXAGONAL_120 = 0x10000000u;  // hexagonal maps only; masked off
constexpr uint32_t TMX_FLIP_MASK = 0xF0000000u;
constexpr uint32_t TMX_GID_MASK = 0x0FFFFFFFu;

// Limits a map must keep to; larger files are refused with an error.
constexpr int TMX_MAX_MAP_SIDE = 4096;                                 // tiles per side
constexpr uint64_t TMX_MAX_DECODED_LAYER_BYTES = 16ull * 1024 * 1024;  // all tile layers together

// One tileset, embedded in the map or read from a ".tsx" file.
struct TMXTilesetInfo {
    std::string name;
    uint32_t firstGid = 1;
    int tileWidth = 0;   // pixels
    int tileHeight = 0;  // pixels
    int spacing = 0;
    int margin = 0;
    int columns = 0;  // tiles per image row
    int tileCount = 0;
    Vec2 tileOffset;         // pixels, y down as in the file
    std::string sourcePath;  // full path of the ".tsx" file, empty when embedded
    std::string imagePath;   // full path of the image, confined to the asset roots
    int imageWidth = 0;      // pixels, as the file states (0 when it does not)
    int imageHeight = 0;
    ValueMap properties;

    // True if `gid` (flags masked off) belongs to this tileset.
    bool containsGid(uint32_t gid) const;
    // Pixel rectangle (y down, origin at the image's top-left) of a tile id local to this tileset.
    Rect getTileRectInImage(uint32_t localId) const;
};

// One tile layer. Cells are stored row by row from the top-left, as GIDs with their flip flags.
struct TMXLayerInfo {
    std::string name;
    int width = 0;   // tiles
    int height = 0;  // tiles
    std::vector<uint32_t> gids;
    bool visible = true;
    float opacity = 1.0f;
    Vec2 offset;  // pixels, y down as in the file (group offsets already added)
    ValueMap properties;

    // The GID with flags at a cell (x right, y down from the top row), or 0 outside the layer.
    uint32_t getGidAt(int x, int y) const;
};

// One object group: its objects as property maps (see the conversion at the top of this file).
struct TMXObjectGroupInfo {
    std::string name;
    Vec2 offset;  // pixels, y down as in the file
    bool visible = true;
    float opacity = 1.0f;
    ValueMap properties;
    std::vector<ValueMap> objects;
};

// Everything a TMX file states, parsed once. Parsing never draws and never loads textures.
struct TMXMapInfo {
    std::string path;                 // full path of the map file
    std::string orientation;          // always "orthogonal" after a successful parse
    Size mapSize;                     // tiles
    Size tileSize;                    // pixels
    float contentScaleFactor = 1.0f;  // the CSF the objects were converted with
    ValueMap properties;
    std::vector<TMXTilesetInfo> tilesets;  // sorted by first GID
    std::vector<TMXLayerInfo> layers;      // file order (group layers flattened)
    std::vector<TMXObjectGroupInfo> objectGroups;

    // The tileset that holds a GID (flags masked off), by first-GID range; null when none does.
    const TMXTilesetInfo* tilesetForGid(uint32_t gid) const;
};

// Parses a TMX document from bytes. `mapFullPath` is where the map lives: tilesets and images are
// resolved relative to it and must stay inside the asset roots. External ".tsx" tilesets are read
// from disk. Objects are converted with `contentScaleFactor`. Returns null and sets *error (one
// line, without the file name) on any bad or unsupported input.
std::unique_ptr<TMXMapInfo> parseTMX(const uint8_t* data, size_t size, const std::string& mapFullPath,
                                     float contentScaleFactor, std::string* error);
// The same, parsing in place: `bytes` (the file as read) is the parser's working buffer and is
// changed, which spares a copy of the document.
std::unique_ptr<TMXMapInfo> parseTMX(std::vector<uint8_t>& bytes, const std::string& mapFullPath,
                                     float contentScaleFactor, std::string* error);

// An object group of a loaded map (a view of the map's parsed data, which it keeps alive).
class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup(std::shared_ptr<const TMXMapInfo> map, size_t groupIndex)
        : map_(std::move(map)), info_(&map_->objectGroups.at(groupIndex)) {}

    const std::string& getGroupName() const { return info_->name; }
    // Every object in file order as a property map.
    const std::vector<ValueMap>& getObjects() const { return info_->objects; }
    // The first object whose "name" equals `name`, or an empty map.
    ValueMap getObject(const std::string& name) const;
    const ValueMap& getProperties() const { return info_->properties; }
    // A custom property of the group, or a null value.
    Value getProperty(const std::string& name) const;
    // The group's offset in points (y up).
    Vec2 getPositionOffset() const;

private:
    std::shared_ptr<const TMXMapInfo> map_;
    const TMXObjectGroupInfo* info_;
};

// A tile layer node: child of its map, drawn from quads built once (in chunks, on first sight)
// and culled to the part of the window it covers.
class TMXLayer : public Node {
public:
    // Null when a tileset's texture cannot be loaded (one error line names it).
    static TMXLayer* create(const std::shared_ptr<const TMXMapInfo>& map, size_t layerIndex);
    bool initWithMap(const std::shared_ptr<const TMXMapInfo>& map, size_t layerIndex);
    ~TMXLayer() override;

    const std::string& getLayerName() const;
    Size getLayerSize() const;  // tiles
    // GID at a tile coordinate (x right, y down from the top row), flags masked off; 0 when empty
    // or outside. `flags` receives the flip bits when given.
    uint32_t getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags = nullptr) const;
    const ValueMap& getProperties() const;
    Value getProperty(const std::string& name) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    // Quads emitted by the last draw (tests check the culling with it).
    size_t getLastDrawnQuadCount() const { return lastDrawnQuads_; }

private:
    struct Chunk;
    struct TilesetTexture {
        const TMXTilesetInfo* tileset = nullptr;
        Texture2D* texture = nullptr;  // retained
    };
    void buildChunk(Chunk& chunk, int chunkX, int chunkY);

    std::shared_ptr<const TMXMapInfo> map_;
    const TMXLayerInfo* layer_ = nullptr;
    std::vector<TilesetTexture> textures_;  // parallel to map_->tilesets
    std::vector<Chunk> chunks_;
    int chunksWide_ = 0;
    int chunksHigh_ = 0;
    float overhangX_ = 0.0f;  // how far tiles may reach past their cell (points)
    float overhangY_ = 0.0f;
    float overhangLeft_ = 0.0f;
    float overhangDown_ = 0.0f;
    std::vector<Quad> scratch_;
    size_t lastDrawnQuads_ = 0;
};

// The map node: anchor (0, 0), content size = the map in points. Its children are the tile
// layers, in file order (z-order = layer index). Object groups are data only.
class TMXTiledMap : public Node {
public:
    // Loads the map found under `tmxFile` through FileUtils, objects converted with the director's
    // content scale factor. Null with one "TMX" error line naming the file and the reason.
    static TMXTiledMap* create(const std::string& tmxFile);
    // The same from a document in memory; `mapFullPath` is where its relative paths start.
    static TMXTiledMap* createWithXML(const std::string& xml, const std::string& mapFullPath);
    bool initWithFile(const std::string& tmxFile);
    bool initWithXML(const std::string& xml, const std::string& mapFullPath);
    ~TMXTiledMap() override;

    Size getMapSize() const;   // tiles
    Size getTileSize() const;  // pixels
    // The tile layer of that name, or null.
    TMXLayer* getLayer(const std::string& name) const;
    // The object group of that name, or null.
    TMXObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<TMXObjectGroup*>& getObjectGroups() const { return objectGroups_; }
    const ValueMap& getProperties() const;
    // A custom property of the map, or a null value.
    Value getProperty(const std::string& name) const;
    const TMXMapInfo& getMapInfo() const { return *info_; }

private:
    TMXTiledMap();
    bool initWithInfo(std::shared_ptr<TMXMapInfo> info);

    std::shared_ptr<const TMXMapInfo> info_;
    std::vector<TMXObjectGroup*> objectGroups_;  // retained
    std::vector<TMXLayer*> layers_;              // children, not retained separately
};

}  // namespace engine
