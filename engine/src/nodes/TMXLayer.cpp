// A tile layer node. The layer is cut into chunks of CHUNK × CHUNK cells whose quads are built
// once, the first time a chunk comes into view; each draw walks only the chunks that can reach
// the visible part of the render target and emits the tiles that touch it, row by row from the
// top (Tiled's right-down order).
#include <engine/TMXTiledMap.h>

#include <engine/Log.h>
#include <engine/Texture2D.h>
#include <engine/TextureCache.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr int CHUNK = 16;

// Where a corner of the drawn quad samples the tile, for one set of flip flags. Corners are in
// tile space, x right and y down, 0 or 1. The diagonal flip (a swap of x and y) applies to the
// image first, then the horizontal and vertical flips, so sampling undoes them in reverse.
void sampleCorner(uint32_t flags, float x, float y, float& sx, float& sy) {
    if (flags & TMX_FLIPPED_HORIZONTALLY) x = 1.0f - x;
    if (flags & TMX_FLIPPED_VERTICALLY) y = 1.0f - y;
    if (flags & TMX_FLIPPED_DIAGONALLY) std::swap(x, y);
    sx = x;
    sy = y;
}

}  // namespace

// One tile in layer space (points, y up): its rectangle and the texture coordinates of its
// corners, bottom-left, bottom-right, top-left, top-right.
struct TileQuad {
    float x0, y0, x1, y1;
    float u[4], v[4];
    uint16_t tileset;
};

struct TMXLayer::Chunk {
    bool built = false;
    std::vector<TileQuad> quads;
    uint32_t rowBegin[CHUNK + 1] = {};  // quads of chunk row r: [rowBegin[r], rowBegin[r + 1])
};

TMXLayer::~TMXLayer() {
    for (TilesetTexture& entry : textures_) {
        if (entry.texture) entry.texture->release();
    }
}

TMXLayer* TMXLayer::create(const std::shared_ptr<const TMXMapInfo>& map, size_t layerIndex) {
    auto* layer = new TMXLayer();
    if (layer->initWithMap(map, layerIndex)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool TMXLayer::initWithMap(const std::shared_ptr<const TMXMapInfo>& map, size_t layerIndex) {
    if (!map || layerIndex >= map->layers.size() || !Node::init()) return false;
    map_ = map;
    layer_ = &map->layers[layerIndex];
    const float csf = map->contentScaleFactor;
    setAnchorPoint(Vec2(0, 0));
    setContentSize(Size(static_cast<float>(layer_->width) * map->tileSize.width / csf,
                        static_cast<float>(layer_->height) * map->tileSize.height / csf));
    setPosition(Vec2(layer_->offset.x / csf, -layer_->offset.y / csf));
    setVisible(layer_->visible);
    setOpacity(static_cast<uint8_t>(std::lround(std::clamp(layer_->opacity, 0.0f, 1.0f) * 255.0f)));

    // Only the tilesets this layer uses need their textures.
    textures_.assign(map->tilesets.size(), TilesetTexture());
    for (size_t i = 0; i < map->tilesets.size(); ++i) textures_[i].tileset = &map->tilesets[i];
    uint32_t lastGid = 0;
    for (uint32_t raw : layer_->gids) {
        const uint32_t gid = raw & TMX_GID_MASK;
        if (gid == 0 || gid == lastGid) continue;
        lastGid = gid;
        const TMXTilesetInfo* tileset = map->tilesetForGid(gid);
        if (!tileset) continue;  // the parser refuses such maps
        TilesetTexture& entry = textures_[static_cast<size_t>(tileset - map->tilesets.data())];
        if (entry.texture) continue;
        Texture2D* texture = TextureCache::getInstance()->addImageAtPath(tileset->imagePath);
        if (!texture) {
            ENGINE_LOG_ERROR("TMX", "%s: tileset '%s' image '%s' cannot be loaded", map->path.c_str(),
                             tileset->name.c_str(), tileset->imagePath.c_str());
            return false;
        }
        texture->retain();
        entry.texture = texture;
    }

    // How far a tile's quad may reach beyond its cell: larger tiles grow up and to the right from
    // the cell's lower-left corner, moved by the tile offset; diagonal flips swap the sides.
    const float cellWidth = map->tileSize.width / csf;
    const float cellHeight = map->tileSize.height / csf;
    overhangX_ = cellWidth;
    overhangY_ = cellHeight;
    for (const TMXTilesetInfo& tileset : map->tilesets) {
        const float side = static_cast<float>(std::max(tileset.tileWidth, tileset.tileHeight)) / csf;
        const float offsetX = std::fabs(tileset.tileOffset.x) / csf;
        const float offsetY = std::fabs(tileset.tileOffset.y) / csf;
        overhangX_ = std::max(overhangX_, side + offsetX);
        overhangY_ = std::max(overhangY_, side + offsetY);
        overhangLeft_ = std::max(overhangLeft_, side * 0.5f + offsetX);
        overhangDown_ = std::max(overhangDown_, offsetY);
    }
    chunksWide_ = (layer_->width + CHUNK - 1) / CHUNK;
    chunksHigh_ = (layer_->height + CHUNK - 1) / CHUNK;
    chunks_.resize(static_cast<size_t>(chunksWide_) * static_cast<size_t>(chunksHigh_));
    return true;
}

const std::string& TMXLayer::getLayerName() const {
    static const std::string empty;
    return layer_ ? layer_->name : empty;
}

Size TMXLayer::getLayerSize() const {
    return layer_ ? Size(static_cast<float>(layer_->width), static_cast<float>(layer_->height)) : Size();
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate, uint32_t* flags) const {
    uint32_t raw = 0;
    if (layer_ && tileCoordinate.x >= 0 && tileCoordinate.y >= 0)
        raw = layer_->getGidAt(static_cast<int>(tileCoordinate.x), static_cast<int>(tileCoordinate.y));
    if (flags) *flags = raw & TMX_FLIP_MASK;
    return raw & TMX_GID_MASK;
}

const ValueMap& TMXLayer::getProperties() const {
    static const ValueMap empty;
    return layer_ ? layer_->properties : empty;
}

Value TMXLayer::getProperty(const std::string& name) const { return valueForKey(getProperties(), name); }

void TMXLayer::buildChunk(Chunk& chunk, int chunkX, int chunkY) {
    chunk.built = true;
    const TMXMapInfo& map = *map_;
    const float csf = map.contentScaleFactor;
    const float cellWidth = map.tileSize.width / csf;
    const float cellHeight = map.tileSize.height / csf;
    const int columnEnd = std::min(layer_->width, (chunkX + 1) * CHUNK);
    const int rowEnd = std::min(layer_->height, (chunkY + 1) * CHUNK);
    bool warned = false;
    for (int row = chunkY * CHUNK; row < (chunkY + 1) * CHUNK; ++row) {
        chunk.rowBegin[row - chunkY * CHUNK] = static_cast<uint32_t>(chunk.quads.size());
        if (row >= rowEnd) continue;
        for (int column = chunkX * CHUNK; column < columnEnd; ++column) {
            const uint32_t raw = layer_->getGidAt(column, row);
            const uint32_t gid = raw & TMX_GID_MASK;
            if (gid == 0) continue;
            const TMXTilesetInfo* tileset = map.tilesetForGid(gid);
            if (!tileset) continue;
            const size_t tilesetIndex = static_cast<size_t>(tileset - map.tilesets.data());
            const Texture2D* texture = textures_[tilesetIndex].texture;
            if (!texture) continue;
            const Rect source = tileset->getTileRectInImage(gid - tileset->firstGid);
            const float textureWidth = static_cast<float>(texture->getPixelsWide());
            const float textureHeight = static_cast<float>(texture->getPixelsHigh());
            if (textureWidth <= 0 || textureHeight <= 0 || source.getMaxX() > textureWidth ||
                source.getMaxY() > textureHeight) {
                if (!warned)
                    ENGINE_LOG_WARNING("TMX", "%s: layer '%s' tile %u lies outside its tileset image; not drawn",
                                       map.path.c_str(), layer_->name.c_str(), gid);
                warned = true;
                continue;
            }
            const uint32_t flags = raw & TMX_FLIP_MASK;
            float width = static_cast<float>(tileset->tileWidth) / csf;
            float height = static_cast<float>(tileset->tileHeight) / csf;
            float left = static_cast<float>(column) * cellWidth + tileset->tileOffset.x / csf;
            const float bottom =
                static_cast<float>(layer_->height - 1 - row) * cellHeight - tileset->tileOffset.y / csf;
            if (flags & TMX_FLIPPED_DIAGONALLY) {
                // Turned a quarter: the sides swap, the tile stays on the cell's bottom edge and
                // keeps its horizontal centre, as Tiled draws it.
                left += (width - height) * 0.5f;
                std::swap(width, height);
            }
            TileQuad quad;
            quad.x0 = left;
            quad.y0 = bottom;
            quad.x1 = left + width;
            quad.y1 = bottom + height;
            // Corners bottom-left, bottom-right, top-left, top-right in tile space (y down).
            static const float cornerX[4] = {0, 1, 0, 1};
            static const float cornerY[4] = {1, 1, 0, 0};
            for (int corner = 0; corner < 4; ++corner) {
                float sx = 0, sy = 0;
                sampleCorner(flags, cornerX[corner], cornerY[corner], sx, sy);
                quad.u[corner] = (source.origin.x + sx * source.size.width) / textureWidth;
                quad.v[corner] = (source.origin.y + sy * source.size.height) / textureHeight;
            }
            quad.tileset = static_cast<uint16_t>(tilesetIndex);
            chunk.quads.push_back(quad);
        }
    }
    chunk.rowBegin[CHUNK] = static_cast<uint32_t>(chunk.quads.size());
}

void TMXLayer::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    lastDrawnQuads_ = 0;
    if (!layer_ || chunks_.empty() || !renderer.getBackend()) return;
    const float scale = renderer.getDesignToFrameScale();
    const Size frame = renderer.getBackend()->getOutputSize();
    if (!(scale > 0.0f) || frame.width <= 0 || frame.height <= 0) return;
    const float determinant = nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c;
    if (!(std::fabs(determinant) > 1e-12f)) return;

    // The render target in world points, brought into layer space.
    const Rect target(0, 0, frame.width / scale, frame.height / scale);
    const Rect view = transformRect(target, nodeToWorld.inverse());
    const TMXMapInfo& map = *map_;
    const double cellWidth = map.tileSize.width / map.contentScaleFactor;
    const double cellHeight = map.tileSize.height / map.contentScaleFactor;
    const double firstColumn = std::floor((view.getMinX() - overhangX_) / cellWidth);
    const double lastColumn = std::floor((view.getMaxX() + overhangLeft_) / cellWidth);
    // Cell row r (from the top) has its bottom at (height − 1 − r) × cellHeight.
    const double lowestLevel = std::floor((view.getMinY() - overhangY_) / cellHeight);
    const double highestLevel = std::floor((view.getMaxY() + overhangDown_) / cellHeight);
    const double height = layer_->height;
    const double firstRow = height - 1 - highestLevel;
    const double lastRow = height - 1 - lowestLevel;
    if (lastColumn < 0 || firstColumn >= layer_->width || lastRow < 0 || firstRow >= height) return;
    const int column0 = static_cast<int>(std::max(0.0, firstColumn));
    const int column1 = static_cast<int>(std::min<double>(layer_->width - 1, lastColumn));
    const int row0 = static_cast<int>(std::max(0.0, firstRow));
    const int row1 = static_cast<int>(std::min(height - 1, lastRow));
    const int chunkColumn0 = column0 / CHUNK;
    const int chunkColumn1 = column1 / CHUNK;

    const Color4B color(getDisplayedColor(), getDisplayedOpacity());
    const AffineTransform& m = nodeToWorld;
    int runTileset = -1;
    auto flushRun = [&]() {
        if (runTileset >= 0 && !scratch_.empty())
            renderer.drawQuadsOnPixelGrid(textures_[static_cast<size_t>(runTileset)].texture, scratch_.data(),
                                          scratch_.size(), BlendMode::Normal);
        lastDrawnQuads_ += scratch_.size();
        scratch_.clear();
    };
    for (int row = row0; row <= row1; ++row) {
        const int chunkRow = row / CHUNK;
        const int rowInChunk = row % CHUNK;
        for (int chunkColumn = chunkColumn0; chunkColumn <= chunkColumn1; ++chunkColumn) {
            Chunk& chunk = chunks_[static_cast<size_t>(chunkRow) * static_cast<size_t>(chunksWide_) +
                                   static_cast<size_t>(chunkColumn)];
            if (!chunk.built) buildChunk(chunk, chunkColumn, chunkRow);
            for (uint32_t i = chunk.rowBegin[rowInChunk]; i < chunk.rowBegin[rowInChunk + 1]; ++i) {
                const TileQuad& tile = chunk.quads[i];
                if (tile.x1 < view.getMinX() || tile.x0 > view.getMaxX() || tile.y1 < view.getMinY() ||
                    tile.y0 > view.getMaxY())
                    continue;
                if (tile.tileset != runTileset) {
                    flushRun();
                    runTileset = tile.tileset;
                }
                // Each corner from its own layer coordinates: neighbours then get bit-equal
                // corners, which the pixel grid keeps equal.
                Quad quad;
                quad.bl = {m.apply(Vec2(tile.x0, tile.y0)), color, tile.u[0], tile.v[0]};
                quad.br = {m.apply(Vec2(tile.x1, tile.y0)), color, tile.u[1], tile.v[1]};
                quad.tl = {m.apply(Vec2(tile.x0, tile.y1)), color, tile.u[2], tile.v[2]};
                quad.tr = {m.apply(Vec2(tile.x1, tile.y1)), color, tile.u[3], tile.v[3]};
                scratch_.push_back(quad);
            }
        }
    }
    flushRun();
}

}  // namespace engine
