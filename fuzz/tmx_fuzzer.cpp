// TMX maps: the XML, map and tileset attributes, embedded and external tilesets, tile layer
// data in every encoding (XML, CSV, base64, zlib, gzip), group layers, object groups with
// their typed properties, then the map node with its layers built and drawn.
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/TMXTiledMap.h>
#include <engine/TextureCache.h>

#include "FuzzSupport.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const MAP_NAME = "map.tmx";
constexpr float CSF = 2.0f;

// What a successful parse promises its users.
void checkMapInfo(const engine::TMXMapInfo& info) {
    if (info.orientation != "orthogonal") __builtin_trap();
    for (size_t i = 1; i < info.tilesets.size(); ++i) {
        if (info.tilesets[i - 1].firstGid >= info.tilesets[i].firstGid) __builtin_trap();
    }
    for (const engine::TMXTilesetInfo& tileset : info.tilesets) {
        if (tileset.tileWidth < 1 || tileset.tileHeight < 1 || tileset.columns < 0 || tileset.tileCount < 0)
            __builtin_trap();
    }
    for (const engine::TMXLayerInfo& layer : info.layers) {
        if (layer.width < 1 || layer.height < 1 ||
            layer.gids.size() != static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height))
            __builtin_trap();
        for (uint32_t raw : layer.gids) {
            const uint32_t gid = raw & engine::TMX_GID_MASK;
            if (gid != 0 && !info.tilesetForGid(gid)) __builtin_trap();  // every used tile has a tileset
        }
    }
    // Positions reach the game as floats and end in transforms and tile indices: all finite.
    auto finite = [](float value) { return std::isfinite(value); };
    for (const engine::TMXLayerInfo& layer : info.layers) {
        if (!finite(layer.offset.x) || !finite(layer.offset.y)) __builtin_trap();
    }
    for (const engine::TMXObjectGroupInfo& group : info.objectGroups) {
        if (!finite(group.offset.x) || !finite(group.offset.y)) __builtin_trap();
        for (const engine::ValueMap& object : group.objects) {
            for (const char* key : {"x", "y", "width", "height", "rotation"}) {
                const engine::Value& value = engine::valueForKey(object, key);
                if (value.getType() != engine::Value::Type::Float || !finite(value.asFloat())) __builtin_trap();
            }
            for (const char* key : {"polygonPoints", "polylinePoints"}) {
                for (const engine::Value& point : engine::valueForKey(object, key).asValueVector()) {
                    const engine::ValueMap& xy = point.asValueMap();
                    if (!finite(engine::valueForKey(xy, "x").asFloat()) ||
                        !finite(engine::valueForKey(xy, "y").asFloat()))
                        __builtin_trap();
                }
            }
        }
    }
}

void drawMap(engine::TMXTiledMap& map) {
    engine::Renderer& renderer = fuzzsupport::nullRenderer();
    renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
    map.visit(renderer, engine::AffineTransform::identity());
    // Farther out, so more chunks come into view; then scrolled to the map's far end.
    map.visit(renderer, engine::AffineTransform::scaling(0.125f, 0.125f));
    const engine::Size size = map.getContentSize();
    map.visit(renderer, engine::AffineTransform::translation(320.0f - size.width, 480.0f - size.height));
    renderer.endFrame();
    for (engine::Node* child : map.getChildren()) {
        auto* layer = dynamic_cast<engine::TMXLayer*>(child);
        if (!layer) continue;
        const engine::Size tiles = layer->getLayerSize();
        uint32_t flags = 0;
        for (const engine::Vec2& at : {engine::Vec2(0, 0), engine::Vec2(tiles.width - 1, tiles.height - 1),
                                       engine::Vec2(tiles.width, 0), engine::Vec2(-1, -1)}) {
            layer->getTileGIDAt(at, &flags);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    // The tileset files and images the seed maps name.
    fuzzsupport::copyIntoRoot("tests/fixtures/tmx/tiles.png", "tiles.png");
    fuzzsupport::copyIntoRoot("tests/fixtures/tmx/big.tsx", "big.tsx");
    fuzzsupport::copyIntoRoot("tests/fixtures/tmx/big.png", "big.png");
    fuzzsupport::copyIntoRoot("tests/fixtures/stage/run/stage_tiles.png", "stage_tiles.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string mapPath = fuzzsupport::rootPath(MAP_NAME);
    std::string error;
    std::unique_ptr<engine::TMXMapInfo> info = engine::parseTMX(data, size, mapPath, CSF, &error);
    if (!info) {
        if (error.empty()) __builtin_trap();  // a refusal says why
        return 0;
    }
    checkMapInfo(*info);
    info.reset();

    const std::string xml(reinterpret_cast<const char*>(data), size);
    if (engine::TMXTiledMap* map = engine::TMXTiledMap::createWithXML(xml, mapPath)) {
        drawMap(*map);
        for (engine::TMXObjectGroup* group : map->getObjectGroups()) {
            group->getPositionOffset();
            group->getObject("start");
        }
    }
    fuzzsupport::finishInput();
    return 0;
}
