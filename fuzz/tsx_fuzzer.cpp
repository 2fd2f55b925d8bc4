// External ".tsx" tilesets: the input is the tileset file, read through a fixed map that names
// it (relative to the map, confined to the asset root) and draws two of its tiles.
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/TMXTiledMap.h>

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const TILESET_NAME = "data/fuzz.tsx";
const char* const MAP_NAME = "map.tmx";
constexpr float CSF = 2.0f;

const char* const MAP_XML = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.8" orientation="orthogonal" renderorder="right-down" width="4" height="2" tilewidth="16" tileheight="16" infinite="0">
 <tileset firstgid="1" source="data/fuzz.tsx"/>
 <layer id="1" name="ground" width="4" height="2">
  <data encoding="csv">
1,2,0,0,
2147483649,1073741826,536870913,1
</data>
 </layer>
</map>
)";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    // The images the seed tilesets name, where they name them from data/.
    fuzzsupport::copyIntoRoot("tests/fixtures/tmx/big.png", "data/big.png");
    fuzzsupport::copyIntoRoot("tests/fixtures/tmx/tiles.png", "data/tiles.png");
    fuzzsupport::copyIntoRoot("tests/fixtures/stage/run/stage_tiles.png", "images/stage/stage_tiles.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::writeIntoRoot(TILESET_NAME, data, size);
    const std::string mapPath = fuzzsupport::rootPath(MAP_NAME);
    const std::string xml(MAP_XML);
    std::string error;
    std::unique_ptr<engine::TMXMapInfo> info =
        engine::parseTMX(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(), mapPath, CSF, &error);
    if (!info) {
        if (error.empty()) __builtin_trap();  // a refusal says why
        return 0;
    }
    if (info->tilesets.size() != 1 || info->tilesets[0].sourcePath.empty() || !info->tilesetForGid(1) ||
        !info->tilesetForGid(2))
        __builtin_trap();
    info.reset();
    if (engine::TMXTiledMap* map = engine::TMXTiledMap::createWithXML(xml, mapPath)) {
        engine::Renderer& renderer = fuzzsupport::nullRenderer();
        renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
        map->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
    }
    fuzzsupport::finishInput();
    return 0;
}
