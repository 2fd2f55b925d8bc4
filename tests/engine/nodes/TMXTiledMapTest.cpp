// The map node: its tree and accessors, its tile drawing against what Tiled's own rasterizer
// draws, and the culling of tiles outside the render target.
#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/Log.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/TMXTiledMap.h>
#include <engine/TextureCache.h>

#include "ImageCompare.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace engine;

namespace {

// Fixture for the map node tests. Each test starts with the fixture folder as the only asset root,
// a content scale factor of 2 (so a 16-pixel tile is 8 points wide) and a log sink that collects
// error lines. Pixel tests call offscreen() and then drawFrame(); the culling count test brings
// its own backend and renderer.
class TMXTiledMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("tmx")});
        Director::getInstance()->setContentScaleFactor(2.0f);
        // The lambda captures this, so the sink must not outlive the fixture. The sink it replaces
        // is kept for TearDown to put back.
        previousSink_ = setLogSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors_.push_back(line);
        });
    }
    // Nodes go first, then the texture cache, then the backend those textures came from. The log
    // sink is put back last, so errors logged during the shutdown steps still land in errors_.
    void TearDown() override {
        AutoreleasePool::drain();
        TextureCache::destroyInstance();
        backend_.reset();
        engine::shutdown();
        FileUtils::destroyInstance();
        setLogSink(previousSink_);
    }

    // An off-screen target where one map pixel is one frame pixel (two per point). Maps and
    // textures of an earlier target go first: textures die through the backend that made them.
    Renderer& offscreen(int width, int height) {
        AutoreleasePool::drain();
        TextureCache::destroyInstance();
        std::string error;
        backend_ = createOffscreenRenderBackend(width, height, &error);
        // EXPECT rather than ASSERT: a fatal assertion returns from its function without a value,
        // which does not compile in one that returns a reference.
        EXPECT_TRUE(backend_) << error;
        TextureCache::getInstance()->setRenderBackend(backend_.get());
        renderer_ = std::make_unique<Renderer>(backend_.get());
        renderer_->setViewTransform(2.0f, static_cast<float>(height));
        return *renderer_;
    }

    // Needs offscreen() to have been called first. The frame is cleared to opaque black, so
    // uncovered areas read as black, and the identity parent transform leaves the node's own
    // position and scale as the only placement. The result holds four bytes per pixel.
    std::vector<uint8_t> drawFrame(Node* node) {
        renderer_->beginFrame(Color4B(0, 0, 0, 255));
        node->visit(*renderer_, AffineTransform::identity());
        renderer_->endFrame();
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(backend_->readPixels(rgba, width, height));
        return rgba;
    }

    std::unique_ptr<RenderBackend> backend_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<std::string> errors_;
    LogSink previousSink_;
};

// A map of `width` × `height` tiles of 16 pixels, every cell holding tile 1.
std::string filledMap(int width, int height) {
    std::string csv;
    // The comma goes before every entry but the first, so a 3 × 1 map gives "1,1,1" with no
    // trailing comma.
    for (int i = 0; i < width * height; ++i) csv += i ? ",1" : "1";
    return "<map orientation=\"orthogonal\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) +
           "\" tilewidth=\"16\" tileheight=\"16\"><tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" "
           "tileheight=\"16\" spacing=\"2\" margin=\"1\" tilecount=\"8\" columns=\"4\"><image source=\"tiles.png\"/>"
           "</tileset><layer name=\"all\"><data encoding=\"csv\">" +
           csv + "</data></layer></map>";
}

TEST_F(TMXTiledMapTest, MapNodeTreeAndAccessors) {
    TMXTiledMap* map = TMXTiledMap::create("map_zlib.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(map->getContentSize(), Size(48, 32));  // 6 × 4 tiles of 16 pixels at CSF 2
    EXPECT_EQ(map->getMapSize(), Size(6, 4));
    // Unlike the content size, the tile size stays in pixels and is not divided by the scale
    // factor.
    EXPECT_EQ(map->getTileSize(), Size(16, 16));
    EXPECT_EQ(map->getProperty("stageName"), Value("test"));

    // Two children leave no room for the three object groups counted at the end of this test;
    // those are reached through getObjectGroup().
    ASSERT_EQ(map->getChildrenCount(), 2u);
    TMXLayer* ground = map->getLayer("ground");
    ASSERT_TRUE(ground);
    EXPECT_EQ(map->getChildren()[0], ground);
    EXPECT_EQ(map->getLayer("deco")->getLocalZOrder(), 1);
    EXPECT_EQ(map->getLayer("missing"), nullptr);
    EXPECT_EQ(ground->getLayerSize(), Size(6, 4));
    EXPECT_EQ(ground->getProperty("solid"), Value(true));

    // The gid is expected with its flip bits stripped, as those come back through the second
    // argument. Cell (2, 0) lies inside the map but is empty, while (6, 0) is one past the last
    // column, 5, and (-1, 2) is before the first; all three must read as 0.
    const struct {
        Vec2 cell;
        uint32_t gid, flags;
    } cells[] = {{{0, 0}, 1, 0},
                 {{1, 1}, 6, TMX_FLIPPED_HORIZONTALLY},
                 {{4, 1}, 1, TMX_FLIPPED_HORIZONTALLY | TMX_FLIPPED_DIAGONALLY},
                 {{2, 0}, 0, 0},
                 {{6, 0}, 0, 0},
                 {{-1, 2}, 0, 0}};
    for (const auto& c : cells) {
        // Starts at a junk value, so the check also proves that the call writes 0 for empty and
        // outside cells instead of leaving the variable alone.
        uint32_t flags = 123;
        EXPECT_EQ(ground->getTileGIDAt(c.cell, &flags), c.gid) << c.cell.x << "," << c.cell.y;
        EXPECT_EQ(flags, c.flags) << c.cell.x << "," << c.cell.y;
    }

    TMXObjectGroup* trigger = map->getObjectGroup("trigger");
    ASSERT_TRUE(trigger);
    ASSERT_EQ(trigger->getObjects().size(), 2u);
    EXPECT_EQ(trigger->getPositionOffset(), Vec2(4, -2));
    EXPECT_EQ(valueForKey(trigger->getObject("goal"), "type").asString(), "Goal");
    // An unknown object name gives an empty result, whereas an unknown group name gives null.
    EXPECT_TRUE(trigger->getObject("nobody").empty());
    EXPECT_EQ(map->getObjectGroup("enemy"), nullptr);
    EXPECT_EQ(map->getObjectGroups().size(), 3u);
}

TEST_F(TMXTiledMapTest, FailuresGiveNullAndOneLineNamingTheFile) {
    const struct {
        const char* label;
        std::string xml;  // empty: load the file named below
        const char* file;
        const char* reason;
    } cases[] = {
        {"missing file", "", "no_such_map.tmx", "file not found"},
        {"a layer short of tiles",
         "<map orientation=\"orthogonal\" width=\"2\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
         "<layer name=\"l\"><data encoding=\"csv\">0</data></layer></map>",
         "inline.tmx", "layer 'l' has 1 tiles, expected 2"},
        {"image that is not a picture",
         "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
         "<tileset firstgid=\"1\" name=\"broken\" tilewidth=\"16\" tileheight=\"16\" columns=\"1\" tilecount=\"1\">"
         "<image source=\"not_a_picture.png\"/></tileset><layer name=\"l\"><data "
         "encoding=\"csv\">1</data></layer></map>",
         "inline.tmx", "tileset 'broken' image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Lines from the previous case would otherwise add to this case's count.
        errors_.clear();
        TMXTiledMap* map = c.xml.empty()
                               ? TMXTiledMap::create(c.file)
                               : TMXTiledMap::createWithXML(c.xml, testsupport::fixturePath("tmx/inline.tmx"));
        EXPECT_EQ(map, nullptr);
        // Only lines that start with "TMX: " count, so an error logged by another part of the
        // engine does not break the rule of one line per failed map.
        std::vector<std::string> mapLines;
        for (const std::string& line : errors_)
            if (line.rfind("TMX: ", 0) == 0) mapLines.push_back(line);
        // Fatal, because the checks below index mapLines[0].
        ASSERT_EQ(mapLines.size(), 1u);
        EXPECT_NE(mapLines[0].find(c.file), std::string::npos) << mapLines[0];
        EXPECT_NE(mapLines[0].find(c.reason), std::string::npos) << mapLines[0];
    }
}

// Tiled's rasterizer drew the tile layers of the same map (flips, margin and spacing, a larger
// external tileset); the map's picture sits in the top-left of its output, over transparency.
TEST_F(TMXTiledMapTest, TileLayersDrawAsTiledDrawsThem) {
    std::vector<uint8_t> file;
    ASSERT_TRUE(FileUtils::readFileAtPath(testsupport::fixturePath("tmx/map_tmxrasterizer.png"), file));
    ImageRGBA reference;
    std::string error;
    ASSERT_TRUE(decodeImage(file.data(), file.size(), reference, &error)) << error;
    // At least, not exactly: the reference may be larger than the 6 × 4 tiles of 16 pixels that
    // are compared.
    ASSERT_GE(reference.width, 96);
    ASSERT_GE(reference.height, 64);

    offscreen(96, 64);
    TMXTiledMap* map = TMXTiledMap::create("map_csv.tmx");
    ASSERT_TRUE(map);
    const std::vector<uint8_t> ours = drawFrame(map);
    ASSERT_EQ(ours.size(), 96u * 64u * 4u);

    // The reference's own width is passed because its rows may be longer than the 96 pixels
    // compared. The check that follows is not fatal, so the picture can still be dumped after a
    // mismatch.
    const int differing = tmxtest::countUnmatchedPixels(ours.data(), reference.pixels.data(), reference.width, 96, 64);
    EXPECT_EQ(differing, 0) << differing << " of " << 96 * 64 << " pixels differ";
    // VORNACK_DUMP_TMX=out.png keeps our picture for a look when this fails.
    if (const char* dump = std::getenv("VORNACK_DUMP_TMX")) renderer_->saveScreenshot(dump);
}

// Culling must never drop a tile that shows: a window scrolled over the map must show exactly
// what a frame holding the whole map shows at that place, big overhanging tiles included.
TEST_F(TMXTiledMapTest, CulledDrawMatchesTheWholeMapAtEveryScroll) {
    offscreen(96, 64);
    TMXTiledMap* whole = TMXTiledMap::create("map_csv.tmx");
    ASSERT_TRUE(whole);
    const std::vector<uint8_t> full = drawFrame(whole);

    const int window = 24;  // pixels; smaller than one big tile
    // This releases the first map along with its target, so `whole` must not be used from here on.
    // The pixels in `full` are a copy and stay valid.
    offscreen(window, window);
    TMXTiledMap* map = TMXTiledMap::create("map_csv.tmx");
    ASSERT_TRUE(map);
    // The largest offsets are 72 and 40, since 72 + 24 = 96 and 40 + 24 = 64; anything larger
    // would read outside `full`. Offsets such as (10, 6) are not multiples of 16, so the window
    // edges cut through cells.
    const struct {
        int x, y;  // top-left of the window in frame pixels of the whole map
    } scrolls[] = {{0, 0}, {10, 6}, {36, 20}, {40, 40}, {72, 40}, {2, 38}, {70, 0}};
    // For scroll (10, 6) the map moves to (-5, -(64 - 24 - 6) / 2) = (-5, -17) points. Window
    // pixel (0, 0) is then compared with byte (6 × 96 + 10) × 4 = 2344 of the full frame.
    for (const auto& s : scrolls) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        // Frame pixel (x, y) from the top is design point (x / 2, (height − y) / 2).
        map->setPosition(Vec2(-s.x / 2.0f, -(64 - window - s.y) / 2.0f));
        const std::vector<uint8_t> part = drawFrame(map);
        // Counts differing channel bytes, so one wrong pixel can add up to four.
        int differing = 0;
        for (int y = 0; y < window; ++y)
            for (int x = 0; x < window; ++x)
                for (int k = 0; k < 4; ++k)
                    if (part[(static_cast<size_t>(y) * window + x) * 4 + k] !=
                        full[(static_cast<size_t>(y + s.y) * 96 + x + s.x) * 4 + k])
                        ++differing;
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(TMXTiledMapTest, OnlyTilesNearTheTargetAreEmitted) {
    std::unique_ptr<RenderBackend> null = createNullRenderBackend(640, 1136);
    TextureCache::getInstance()->setRenderBackend(null.get());
    Renderer renderer(null.get());
    renderer.setViewTransform(2.0f, 1136.0f);  // 320 × 568 points
    // 200 × 30 tiles of 8 points make 1600 × 240 points: far wider than the target but less than
    // its height, so at full size and the origin only columns can be culled.
    TMXTiledMap* map = TMXTiledMap::createWithXML(filledMap(200, 30), testsupport::fixturePath("tmx/wide.tmx"));
    ASSERT_TRUE(map);
    TMXLayer* layer = map->getLayer("all");
    ASSERT_TRUE(layer);

    // The maximum allows two columns beyond an exact fit. At x = -803 the view spans 803 to 1123
    // points, touching columns 100 to 140: 41 × 30 = 1230 quads. At half size a tile is 4 points,
    // so 80 columns fit. At -1610 the map's right edge is 10 points left of the target, and at y =
    // -241 its top is one point below it, so nothing may be emitted.
    const struct {
        const char* label;
        Vec2 position;
        float scale;
        size_t minimum, maximum;  // 8-point cells: 40 columns of 30 rows fill the width
    } cases[] = {
        {"at the origin", {0, 0}, 1.0f, 40 * 30, 42 * 30}, {"scrolled", {-803, 0}, 1.0f, 40 * 30, 42 * 30},
        {"half size", {0, 0}, 0.5f, 80 * 30, 82 * 30},     {"scrolled past the end", {-1610, 0}, 1.0f, 0, 0},
        {"below the target", {0, -241}, 1.0f, 0, 0},       {"shrunk to nothing", {0, 0}, 0.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        map->setPosition(c.position);
        map->setScale(c.scale);
        renderer.beginFrame(Color4B(0, 0, 0, 255));
        map->visit(renderer, AffineTransform::identity());
        renderer.endFrame();
        // The count must belong to this visit: the cases expecting 0 follow one that drew
        // thousands of quads, so a stale value would fail.
        EXPECT_GE(layer->getLastDrawnQuadCount(), c.minimum);
        EXPECT_LE(layer->getLastDrawnQuadCount(), c.maximum);
        // The totals can be equal because the map has a single layer and nothing else is drawn in
        // the frame.
        EXPECT_EQ(renderer.getQuadCount(), layer->getLastDrawnQuadCount());
    }
    // The backend here is a local that dies when the test returns, before TearDown runs, so the
    // map and its textures have to be released while it still exists.
    AutoreleasePool::drain();
    TextureCache::destroyInstance();
}

}  // namespace
