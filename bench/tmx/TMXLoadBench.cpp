// Loading a 200 × 30-tile map with three object groups of 100 objects each (the size of a stage
// section), from the file through the parser to the map node, in each layer encoding; and one
// frame of its tile layers on a null backend once every chunk is built.
#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/TMXTiledMap.h>
#include <engine/TextureCache.h>

#include "Base64Text.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

using namespace engine;

namespace {

// Builds one synthetic tile map, writes it to a temporary folder once per layer encoding, and
// times how long each variant takes to load and how long one frame of it takes to draw. Every
// benchmark first calls prepare(), whose use of assetRoot() generates the files on the first call
// and reuses them afterwards. The load benchmarks share loadMap() and differ only in the encoding
// name, which also picks the file. The draw benchmark loads its map once, outside the timed loop.
constexpr int WIDTH = 200;
constexpr int HEIGHT = 30;

std::string base64(const std::vector<uint8_t>& bytes) { return testsupport::base64Text(bytes); }

// Ground in the lower rows, scattered blocks above; objects with a few properties each.
std::string makeMap(const std::string& encoding) {
    // The fixed seed yields the same tiles on every call, so the three files differ only in
    // encoding and their load times can be compared.
    std::mt19937 random(7);
    std::vector<uint32_t> gids(WIDTH * HEIGHT, 0);
    // Rows 25 to 29 are solid; above them about one cell in nine is filled. Ids run from 1 to 8,
    // matching firstgid 1 and tilecount 8 below, and 0 leaves a cell empty.
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (y >= HEIGHT - 5 || random() % 9 == 0) gids[static_cast<size_t>(y * WIDTH + x)] = 1 + random() % 8;
    std::string data;
    if (encoding == "csv") {
        data = "<data encoding=\"csv\">\n";
        for (size_t i = 0; i < gids.size(); ++i) data += std::to_string(gids[i]) + (i + 1 < gids.size() ? "," : "\n");
        data += "</data>";
    } else {
        std::vector<uint8_t> raw;
        // TMX binary layers hold each id as four little-endian bytes, whatever the host order: id
        // 5 becomes 5, 0, 0, 0, and 6000 cells make 24000 bytes.
        for (uint32_t g : gids)
            raw.insert(raw.end(), {uint8_t(g), uint8_t(g >> 8), uint8_t(g >> 16), uint8_t(g >> 24)});
        if (encoding == "zlib") {
            // compressBound gives the worst-case size; compress2 then overwrites size with the
            // real length, so the buffer must be cut to it before encoding.
            uLongf size = compressBound(static_cast<uLong>(raw.size()));
            std::vector<uint8_t> packed(size);
            compress2(packed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6);
            packed.resize(size);
            raw.swap(packed);
            data = "<data encoding=\"base64\" compression=\"zlib\">" + base64(raw) + "</data>";
        } else {
            data = "<data encoding=\"base64\">" + base64(raw) + "</data>";
        }
    }
    // The sizes here are literals and must be changed together with WIDTH and HEIGHT. The picture
    // size follows from the tileset: 1 + 4 × 16 + 3 × 2 + 1 = 72 wide, 1 + 2 × 16 + 2 + 1 = 36
    // high.
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" orientation=\"orthogonal\" "
        "renderorder=\"right-down\" width=\"200\" height=\"30\" tilewidth=\"16\" tileheight=\"16\" "
        "infinite=\"0\">\n <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" "
        "spacing=\"2\" margin=\"1\" tilecount=\"8\" columns=\"4\">\n  <image source=\"tiles.png\" "
        "width=\"72\" height=\"36\"/>\n </tileset>\n <layer id=\"1\" name=\"ground\" width=\"200\" "
        "height=\"30\">\n  " +
        data + "\n </layer>\n";
    // Runs on across the groups, so object ids are unique from 1 to 300.
    int id = 1;
    for (const char* group : {"enemy", "trigger", "collision"}) {
        xml += std::string(" <objectgroup name=\"") + group + "\">\n";
        for (int i = 0; i < 100; ++i, ++id) {
            xml += "  <object id=\"" + std::to_string(id) + "\" name=\"object" + std::to_string(i) + "\" type=\"Kind" +
                   std::to_string(i % 5) + "\" x=\"" + std::to_string(32 * i) + "\" y=\"" +
                   std::to_string(8 * (i % 40)) +
                   "\" width=\"32\" height=\"16\">\n   <properties>\n"
                   "    <property name=\"ActionType\" value=\"" +
                   std::to_string(i % 3) +
                   "\"/>\n"
                   "    <property name=\"ActionFirstDelayTime\" type=\"float\" value=\"0.5\"/>\n"
                   "    <property name=\"stringActionInfo\" value=\"move,10,0;wait,1\"/>\n"
                   "   </properties>\n  </object>\n";
        }
        xml += " </objectgroup>\n";
    }
    return xml + "</map>\n";
}

// A scratch asset root holding the maps and the tileset picture, removed when the program ends.
struct ScratchRoot {
    std::string path;
    ~ScratchRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& assetRoot() {
    // Built in place on the first call and destroyed at exit; a temporary copy would delete the
    // folder in its destructor. The process id keeps simultaneous runs apart.
    static const ScratchRoot root = [] {
        namespace fs = std::filesystem;
        const fs::path dir = fs::temp_directory_path() / ("vornack-tmx-bench-" + std::to_string(getpid()));
        fs::create_directories(dir);
        fs::copy_file(std::string(VORNACK_FIXTURE_DIR) + "/tmx/tiles.png", dir / "tiles.png",
                      fs::copy_options::overwrite_existing);
        for (const char* encoding : {"csv", "base64", "zlib"}) {
            // The temporary stream closes at the end of the statement, so each file is complete
            // before anything loads it.
            std::ofstream(dir / (std::string("bench_") + encoding + ".tmx")) << makeMap(encoding);
        }
        return ScratchRoot{dir.string()};
    }();
    return root.path;
}

void prepare() {
    FileUtils::getInstance()->setAssetRoots({assetRoot()});
    Director::getInstance()->setContentScaleFactor(2.0f);
}

void loadMap(benchmark::State& state, const char* encoding) {
    prepare();
    const std::string name = std::string("bench_") + encoding + ".tmx";
    for (auto _ : state) {
        TMXTiledMap* map = TMXTiledMap::create(name);
        // The collision group is written last, so its count shows that parsing reached the end of
        // the file.
        if (!map || map->getObjectGroup("collision")->getObjects().size() != 100) {
            state.SkipWithError("the map did not load");
            break;
        }
        benchmark::DoNotOptimize(map);
        // Draining inside the loop keeps maps from piling up between iterations, and makes their
        // release part of the measured time.
        AutoreleasePool::drain();
    }
    state.SetLabel(name);
}

void BM_LoadMapCsv(benchmark::State& state) { loadMap(state, "csv"); }
void BM_LoadMapBase64(benchmark::State& state) { loadMap(state, "base64"); }
void BM_LoadMapZlib(benchmark::State& state) { loadMap(state, "zlib"); }

// Our own cost of one frame of the map scrolled over a 640 × 1136 frame, on a null backend.
void BM_DrawMapTileLayer(benchmark::State& state) {
    prepare();
    std::unique_ptr<RenderBackend> backend = createNullRenderBackend(640, 1136);
    // Set before the map is created, so that its textures are made on this backend.
    TextureCache::getInstance()->setRenderBackend(backend.get());
    Renderer renderer(backend.get());
    renderer.setViewTransform(2.0f, 1136.0f);
    TMXTiledMap* map = TMXTiledMap::create("bench_zlib.tmx");
    if (!map) {
        state.SkipWithError("the map did not load");
        return;
    }
    // Keeps the map alive independently of the autorelease pool; paired with the release after the
    // loop.
    map->retain();
    float scroll = 0;
    for (auto _ : state) {
        map->setPositionX(-scroll);
        // Scroll climbs from 0 to about 1201 in steps of 3.3, then restarts, so a cycle takes 365
        // frames.
        scroll = scroll >= 1200 ? 0 : scroll + 3.3f;
        renderer.beginFrame(Color4B(0, 0, 0, 255));
        map->visit(renderer, AffineTransform::identity());
        renderer.endFrame();
    }
    state.counters["quads"] = renderer.getQuadCount();
    map->release();
    AutoreleasePool::drain();
    // Comes after the map is gone and while the local backend still exists, since the cache holds
    // a plain pointer to it.
    TextureCache::destroyInstance();
}

BENCHMARK(BM_LoadMapCsv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMapBase64)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMapZlib)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawMapTileLayer)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
