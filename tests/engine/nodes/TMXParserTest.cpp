// The TMX parser on maps written by Tiled in every encoding, on hand-made corner cases and on
// broken or hostile input.
#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/TMXTiledMap.h>

#include "Base64Text.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <zstd.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

using namespace engine;

namespace {

// The ground and deco layers of the fixture maps, as source.tmx states them.
const std::vector<uint32_t> GROUND = {
    1, 2,           0,           0,           3,           4,            //
    5, 0x80000006u, 0x40000007u, 0x20000008u, 0xA0000001u, 0xC0000002u,  //
    8, 7,           6,           5,           4,           3,            //
    1, 1,           2,           2,           3,           3,
};
// Row by row, six cells to a row and four rows. The bottom row holds GID 9 in column 0 and
// 0x4000000A in column 4, which is GID 10 with the vertical flip bit set. Both lie in the external
// tileset that starts at 9, so this layer also proves that GIDs of a second tileset come through.
const std::vector<uint32_t> DECO = {
    0, 0, 0, 0, 0,           0,  //
    0, 0, 0, 0, 0,           0,  //
    0, 0, 0, 0, 0,           0,  //
    9, 0, 0, 0, 0x4000000Au, 0,
};

// Each test starts with the asset roots narrowed to the tmx fixture folder and with log output
// collected in memory. Both are process-wide settings, so they are set in SetUp and undone in
// TearDown rather than left to the next test.
class TMXParserTest : public ::testing::Test {
protected:
    // The roots matter to the results: a tileset or image that resolves outside them is refused,
    // which several cases of the bad input test rely on. The sink lambda captures this, so it must
    // not stay installed after the fixture object is gone.
    void SetUp() override {
        FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("tmx")});
        previousSink_ = setLogSink([this](LogLevel, const std::string& line) { logLines_.push_back(line); });
    }
    // The previous sink goes back in place because the one installed by SetUp writes into
    // logLines_, which dies with the fixture. Dropping the FileUtils instance also drops roots
    // that a test set for itself, as the perspective walls test does.
    void TearDown() override {
        setLogSink(previousSink_);
        FileUtils::destroyInstance();
    }

    // The full path goes to the parser along with the bytes, because names inside the map, such as
    // tiles.png or big.tsx, are resolved from the map's folder. The scale csf is the number of
    // pixels per point; at the default of 2 an object at 16 pixels ends up at 8 points before any
    // offset.
    std::unique_ptr<TMXMapInfo> parseFile(const std::string& name, float csf = 2.0f) {
        const std::string path = testsupport::fixturePath("tmx/" + name);
        std::vector<uint8_t> bytes;
        // This check does not stop the helper: after a failed read the parser still runs, and the
        // caller's own ASSERT on the returned map ends the test.
        EXPECT_TRUE(FileUtils::readFileAtPath(path, bytes)) << path;
        return parseTMX(bytes.data(), bytes.size(), path, csf, &error_);
    }

    // Parses XML held in a string as if it were a file in the fixture folder, so that relative
    // names like tiles.png find the real fixtures. The path serves that lookup; the content comes
    // from the string alone.
    std::unique_ptr<TMXMapInfo> parseText(const std::string& xml, float csf = 2.0f) {
        // Tests call this several times on one fixture object. Clearing first makes sure that a
        // reason found in error_ afterwards belongs to this parse and not to an earlier one.
        error_.clear();
        return parseTMX(reinterpret_cast<const uint8_t*>(xml.data()), xml.size(),
                        testsupport::fixturePath("tmx/inline.tmx"), csf, &error_);
    }

    // Holds the parser's reason after a refused map. The tests search it for a fragment of the
    // message and print it when a map that should load does not.
    std::string error_;
    std::vector<std::string> logLines_;
    // Must hold what setLogSink returned in SetUp until TearDown hands it back.
    LogSink previousSink_;
};

// Looks an object up by group name and id. The result points into the map passed in, so the caller
// has to keep that map alive while using it. A group of the right name without the id does not end
// the search, so several groups of one name are all looked through.
const ValueMap* findObject(const TMXMapInfo& map, const std::string& group, int id) {
    for (const TMXObjectGroupInfo& g : map.objectGroups) {
        if (g.name != group) continue;
        for (const ValueMap& object : g.objects) {
            // A missing id gives a null value, which reads as 0. The tests therefore look for ids
            // from 1 up, which an object without an id cannot match by accident.
            if (valueForKey(object, "id").asInt() == id) return &object;
        }
    }
    // Null means that the group or the id is absent; callers assert on it before they read the
    // object.
    return nullptr;
}

// A one-layer map around a <data> element and optional extra tileset / object text.
std::string mapWithData(const std::string& data, int width = 2, int height = 2, const std::string& extra = "") {
    // The layer takes its size from the map, so the data must hold width × height tiles for a
    // valid map. The built-in tileset covers GIDs 1 to 8: a 72 × 36 picture is a margin of 1, four
    // tiles of 16 with three gaps of 2, and a margin of 1 across, and two such tiles down. Extra
    // tilesets need another first GID, and they are placed ahead of the layer that uses them.
    return "<?xml version=\"1.0\"?>\n<map orientation=\"orthogonal\" width=\"" + std::to_string(width) +
           "\" height=\"" + std::to_string(height) +
           "\" tilewidth=\"16\" tileheight=\"16\" infinite=\"0\">\n"
           " <tileset firstgid=\"1\" name=\"tiles\" tilewidth=\"16\" tileheight=\"16\" spacing=\"2\" margin=\"1\" "
           "tilecount=\"8\" columns=\"4\"><image source=\"tiles.png\" width=\"72\" height=\"36\"/></tileset>\n" +
           extra + " <layer id=\"1\" name=\"ground\" width=\"" + std::to_string(width) + "\" height=\"" +
           std::to_string(height) + "\">" + data + "</layer>\n</map>\n";
}

std::string base64(const std::vector<uint8_t>& bytes) { return testsupport::base64Text(bytes); }

// Makes the payload for layers marked with zlib compression. Long runs of equal bytes shrink to
// almost nothing, which the test with 16 MiB of zeros depends on.
std::vector<uint8_t> zlibCompress(const std::vector<uint8_t>& raw) {
    // The variable has two roles: it goes into compress2 as the room available in the buffer and
    // comes back as the number of bytes written. compressBound gives the worst case, so the buffer
    // suffices even for data that does not shrink.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> out(size);
    EXPECT_EQ(compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9), Z_OK);
    // Without this cut the unused tail of the buffer would be encoded as part of the stream.
    out.resize(size);
    return out;
}

// The zstd counterpart of zlibCompress. Here the compressed size is the return value instead of an
// in-out argument.
std::vector<uint8_t> zstdCompress(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> out(ZSTD_compressBound(raw.size()));
    const size_t size = ZSTD_compress(out.data(), out.size(), raw.data(), raw.size(), 3);
    // ZSTD_compress reports errors through the same number as the size, so the result has to be
    // tested before it is taken as a length.
    EXPECT_FALSE(ZSTD_isError(size));
    out.resize(size);
    return out;
}

// Tiled stores binary layer data as 32-bit little-endian numbers. The shifts give that order on
// any host: 0x80000006 becomes the bytes 06 00 00 80. Each GID takes four bytes, so the three GIDs
// of the "raw too short" case give 12 bytes where a 2 × 2 layer needs 16.
std::vector<uint8_t> littleEndian(const std::vector<uint32_t>& gids) {
    std::vector<uint8_t> out;
    for (uint32_t g : gids) out.insert(out.end(), {uint8_t(g), uint8_t(g >> 8), uint8_t(g >> 16), uint8_t(g >> 24)});
    return out;
}

// The files differ in how the layer data is written, so one set of expected values serves for all
// of them. A difference in a single GID points at the decoder of the file named in the trace.
TEST_F(TMXParserTest, EveryTiledEncodingDecodesToTheSameLayers) {
    for (const char* name :
         {"map_csv.tmx", "map_base64.tmx", "map_zlib.tmx", "map_gzip.tmx", "map_zstd.tmx", "map_xml.tmx"}) {
        SCOPED_TRACE(name);
        std::unique_ptr<TMXMapInfo> map = parseFile(name);
        ASSERT_TRUE(map) << error_;
        EXPECT_EQ(map->mapSize, Size(6, 4));
        EXPECT_EQ(map->tileSize, Size(16, 16));
        // The count is asserted rather than expected because the lines below index the layers.
        ASSERT_EQ(map->layers.size(), 2u);
        EXPECT_EQ(map->layers[0].name, "ground");
        // Layer GIDs keep their flip bits: a cell written as 0x80000006 must come out as that
        // number, not as 6. Objects are treated differently, with the bits masked off and reported
        // under keys of their own.
        EXPECT_EQ(map->layers[0].gids, GROUND);
        EXPECT_EQ(map->layers[1].name, "deco");
        EXPECT_EQ(map->layers[1].gids, DECO);
        ASSERT_EQ(map->objectGroups.size(), 3u);
    }
}

// Older files state neither columns nor a tile count, nor at times the image size: the grid
// comes from the picture's size with the margin counted once, as the map editor counts it (its
// own export gives 4 columns and 8 tiles for both tilesets here; a margin on both sides would
// leave one row of 16 for the first).
TEST_F(TMXParserTest, TilesetsWithoutColumnsOrTileCountGetThemFromTheImage) {
    // The first extra tileset states no image size, so 72 × 36 has to be read from the picture:
    // (72 - 4) / 16 gives 4 columns and (36 - 4) / 16 gives 2 rows. The second has gaps, and the
    // last tile needs none after it: (72 - 3 + 5) / 15 gives 4 columns and (36 - 3 + 5) / 15 gives
    // 2 rows. Both divisions round down. Their GIDs, 20 to 27 and 40 to 47, stay clear of the
    // built-in tileset.
    const std::string xml = mapWithData(
        "<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
        " <tileset firstgid=\"20\" name=\"old\" tilewidth=\"16\" tileheight=\"16\" margin=\"4\">"
        "<image source=\"tiles.png\"/></tileset>\n"
        " <tileset firstgid=\"40\" name=\"sized\" tilewidth=\"10\" tileheight=\"10\" margin=\"3\" spacing=\"5\">"
        "<image source=\"tiles.png\" width=\"72\" height=\"36\"/></tileset>\n");
    std::unique_ptr<TMXMapInfo> map = parseText(xml);
    ASSERT_TRUE(map) << error_;
    ASSERT_EQ(map->tilesets.size(), 3u);
    // Index 0 is the tileset built into mapWithData, which states its own columns and tile count,
    // so the expectations start at 1.
    const struct {
        size_t index;
        int columns, tileCount, imageWidth, imageHeight;
    } expected[] = {{1, 4, 8, 72, 36}, {2, 4, 8, 72, 36}};
    for (const auto& e : expected) {
        const TMXTilesetInfo& tileset = map->tilesets[e.index];
        SCOPED_TRACE(tileset.name);
        EXPECT_EQ(tileset.columns, e.columns);
        EXPECT_EQ(tileset.tileCount, e.tileCount);
        EXPECT_EQ(tileset.imageWidth, e.imageWidth);
        EXPECT_EQ(tileset.imageHeight, e.imageHeight);
    }
    // The argument is the tile's number within its tileset, from 0, not a GID; in the map this
    // tile is GID 27. With margin 4 and no spacing, x is 4 + 3 × 16 = 52 and y is 4 + 1 × 16 = 20.
    EXPECT_EQ(map->tilesets[1].getTileRectInImage(7), Rect(52, 20, 16, 16));  // the last tile: column 3, row 1

    // With no stated size and none to be had from the file, no grid can be worked out. The whole
    // map is refused for it, although its layer is empty and uses no tile of that tileset.
    const std::string notPng =
        mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                    " <tileset firstgid=\"20\" name=\"blind\" tilewidth=\"16\" tileheight=\"16\">"
                    "<image source=\"not_a_picture.png\"/></tileset>\n");
    EXPECT_FALSE(parseText(notPng));
    EXPECT_NE(error_.find("tileset 'blind' states no image size"), std::string::npos) << error_;
}

// Each tile a layer uses must lie in a tileset with an image, whichever tileset its first tile
// lies in and whatever flip bits the tiles carry.
TEST_F(TMXParserTest, EveryTileInUseMustLieInATilesetWithAnImage) {
    // Together with the built-in tileset these cover GIDs 1 to 8, 20 to 27 and 40 to 41, with gaps
    // from 9 to 19 and from 28 to 39. The last one has no image, which is allowed as long as no
    // layer uses its tiles.
    const std::string tilesets =
        " <tileset firstgid=\"20\" name=\"second\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"8\" "
        "columns=\"4\"><image source=\"tiles.png\" width=\"72\" height=\"36\"/></tileset>\n"
        " <tileset firstgid=\"40\" name=\"pictures\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"2\"/>\n";
    // The large numbers are ordinary GIDs with flip bits on top: 2147483668 is 0x80000014, tile
    // 20; 1073741825 is 0x40000001, tile 1; 3221225479 is 0xC0000007, tile 7. In the refused rows
    // the offending tile comes at different places among good ones, so a check of just the first
    // used tile would not catch them all.
    const struct {
        const char* what;
        const char* tiles;
        const char* error;  // null: the map loads
    } cases[] = {
        {"two tilesets, the first one first", "0,1,27,8", nullptr},
        {"two tilesets, the second one first", "20,0,1,8", nullptr},
        {"flipped tiles of both", "2147483668,0,1073741825,3221225479", nullptr},
        {"between the tilesets", "1,20,10,0", "uses tile 10, which no tileset holds"},
        {"past the last tile of the first", "9,1,0,0", "uses tile 9, which no tileset holds"},
        {"a tileset without an image", "1,20,0,40", "uses tile 40 of tileset 'pictures', which has no single image"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::unique_ptr<TMXMapInfo> map =
            parseText(mapWithData(std::string("<data encoding=\"csv\">") + c.tiles + "</data>", 2, 2, tilesets));
        // A null error marks a map that must load; otherwise the message must name the tile, so
        // that it can be found in the map.
        if (!c.error) {
            EXPECT_TRUE(map) << error_;
        } else {
            EXPECT_FALSE(map);
            EXPECT_NE(error_.find(c.error), std::string::npos) << error_;
        }
    }
    // A tileset whose first GID lies inside another's range takes the GIDs from there on, and
    // holds only its own tiles.
    const std::string inside =
        " <tileset firstgid=\"4\" name=\"inside\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"1\" "
        "columns=\"1\"><image source=\"tiles.png\" width=\"72\" height=\"36\"/></tileset>\n";
    // GID 3 still belongs to the built-in tileset, while GID 4 belongs to the new one, since the
    // tileset with the highest first GID not above the tile decides.
    EXPECT_TRUE(parseText(mapWithData("<data encoding=\"csv\">1,3,4,0</data>", 2, 2, inside))) << error_;
    // GID 5 would be the second tile of a tileset that has one. It does not fall back to the
    // built-in tileset, even though that one's range of 1 to 8 would include it.
    EXPECT_FALSE(parseText(mapWithData("<data encoding=\"csv\">1,5,0,0</data>", 2, 2, inside)));
    EXPECT_NE(error_.find("uses tile 5, which no tileset holds"), std::string::npos) << error_;
}

// The map editor's own example of such a tileset, where it is installed with the editor.
TEST_F(TMXParserTest, TheEditorsPerspectiveWallsExampleLoads) {
    // The example lives outside the fixture folder, so the roots from SetUp have to be replaced or
    // its image would count as lying outside them. For the same reason the test reads and parses
    // the file itself instead of calling parseFile.
    const std::string folder = "/usr/share/doc/tiled/examples";
    FileUtils::getInstance()->setAssetRoots({folder});
    std::vector<uint8_t> bytes;
    // The test fails, and is not skipped, on a machine without the editor's example files; the
    // message says what to install.
    ASSERT_TRUE(FileUtils::readFileAtPath(folder + "/perspective_walls.tmx", bytes)) << "the tiled package is missing";
    std::unique_ptr<TMXMapInfo> map =
        parseTMX(bytes.data(), bytes.size(), folder + "/perspective_walls.tmx", 2.0f, &error_);
    ASSERT_TRUE(map) << error_;
    ASSERT_EQ(map->tilesets.size(), 1u);
    EXPECT_EQ(map->tilesets[0].columns, 4);  // a 256 × 256 picture of 64 × 64 tiles
    // 256 / 64 gives 4 rows as well as 4 columns, hence 16 tiles.
    EXPECT_EQ(map->tilesets[0].tileCount, 16);
}

// Covers one tileset written inside the map and one kept in a file of its own. The two have to end
// up in the same form, with first GIDs from the map and full image paths.
TEST_F(TMXParserTest, TilesetsEmbeddedAndExternal) {
    std::unique_ptr<TMXMapInfo> map = parseFile("map_zlib.tmx");
    ASSERT_TRUE(map) << error_;
    ASSERT_EQ(map->tilesets.size(), 2u);
    const TMXTilesetInfo& tiles = map->tilesets[0];
    EXPECT_EQ(tiles.name, "tiles");
    EXPECT_EQ(tiles.firstGid, 1u);
    EXPECT_EQ(tiles.columns, 4);
    EXPECT_EQ(tiles.tileCount, 8);
    // An empty source path is how a tileset written inside the map is told from one read from a
    // .tsx file.
    EXPECT_TRUE(tiles.sourcePath.empty());
    EXPECT_EQ(tiles.imagePath, testsupport::fixturePath("tmx/tiles.png"));
    // Margin 1 and spacing 2 around 16-pixel tiles.
    EXPECT_EQ(tiles.getTileRectInImage(0), Rect(1, 1, 16, 16));
    // Each step across is tile plus spacing: 1 + 3 × (16 + 2) = 55.
    EXPECT_EQ(tiles.getTileRectInImage(3), Rect(55, 1, 16, 16));
    // With 4 columns tile 5 lies in column 1 of row 1, so both coordinates are 1 + 18 = 19.
    EXPECT_EQ(tiles.getTileRectInImage(5), Rect(19, 19, 16, 16));

    const TMXTilesetInfo& big = map->tilesets[1];
    EXPECT_EQ(big.name, "big");
    EXPECT_EQ(big.firstGid, 9u);
    EXPECT_EQ(big.tileWidth, 32);
    // The first GID comes from the map, while name, tile size and image come with the external
    // file.
    EXPECT_EQ(big.sourcePath, testsupport::fixturePath("tmx/big.tsx"));
    EXPECT_EQ(big.imagePath, testsupport::fixturePath("tmx/big.png"));

    // The pairs 8 and 9, and 10 and 11, sit on the borders: the last tile of the first tileset,
    // the first and last of the second, and the first GID past both. GID 0 is an empty cell and
    // has no tileset. The flagged numbers must lose their top three bits before the lookup:
    // 0x80000009 is tile 9, and 0xE0000001 is tile 1.
    const struct {
        uint32_t gid;
        const TMXTilesetInfo* expected;
    } lookups[] = {{0, nullptr}, {1, &tiles},   {8, &tiles},         {9, &big},
                   {10, &big},   {11, nullptr}, {0x80000009u, &big}, {0xE0000001u, &tiles}};
    // Addresses are compared, so the lookup has to return the element held in the map and not an
    // equal copy.
    for (const auto& lookup : lookups) EXPECT_EQ(map->tilesetForGid(lookup.gid), lookup.expected) << lookup.gid;
}

// Tiled measures y downwards from the top to an object's upper edge, while the result is measured
// upwards from the bottom to its lower edge. For object 1 of "trigger" at scale 2, x is (16 + 8) /
// 2 = 12 and y is (64 - 32 - 4 - 16) / 2 = 6. The object's height has to be subtracted too, which
// is why the point, with height 0, gives (64 - 40 - 4) / 2 = 10.
TEST_F(TMXParserTest, ObjectRectanglesAreConvertedToPointsWithTheGroupOffset) {
    // Map height 4 × 16 = 64 pixels; "trigger" has offset (8, 4); "collision" none.
    const struct {
        float csf;
        const char* group;
        int id;
        // Expected values are in points, after the group's offset, the turn of the y axis and the
        // division by csf.
        double x, y, width, height;
    } cases[] = {
        {2.0f, "trigger", 1, 12, 6, 8, 8},    // x 16, y 32, 16 × 16
        {2.0f, "trigger", 2, 44, 10, 0, 0},   // a point at x 80, y 40
        {2.0f, "collision", 3, 0, 0, 48, 8},  // the bottom row
        {2.0f, "collision", 4, 5.25, 25, 10, 4}, {1.0f, "trigger", 1, 24, 12, 16, 16},
        {1.0f, "collision", 4, 10.5, 50, 20, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " #" + std::to_string(c.id) + " csf " + std::to_string(c.csf));
        // The scale is applied while parsing, so each row parses the file anew. Rows that repeat
        // an object at scale 1 must give twice the numbers of scale 2.
        std::unique_ptr<TMXMapInfo> map = parseFile("map_csv.tmx", c.csf);
        ASSERT_TRUE(map) << error_;
        const ValueMap* object = findObject(*map, c.group, c.id);
        ASSERT_TRUE(object);
        EXPECT_DOUBLE_EQ(valueForKey(*object, "x").asDouble(), c.x);
        EXPECT_DOUBLE_EQ(valueForKey(*object, "y").asDouble(), c.y);
        EXPECT_DOUBLE_EQ(valueForKey(*object, "width").asDouble(), c.width);
        EXPECT_DOUBLE_EQ(valueForKey(*object, "height").asDouble(), c.height);
    }
}

// Every way of writing a coordinate reads as the number it states, whole or not; anything that
// is not wholly a number is refused.
TEST_F(TMXParserTest, CoordinatesReadAsTheNumberTheyState) {
    // The rows mix plain whole numbers, also with leading zeros or a minus sign, with forms that
    // need a general number reader. Both kinds must agree on the limit: a number that reads
    // perfectly well is still refused when it is too large for a coordinate.
    const struct {
        const char* text;
        double x;  // pixels
        bool refused;
    } cases[] = {
        {"12", 12, false},
        {"007", 7, false},
        {"-40", -40, false},
        {"123456789", 123456789, false},
        {"999999999999999", 0, true},  // 15 digits, read whole, but past the coordinate limit
        {"0.5", 0.5, false},
        {"-2.25", -2.25, false},
        {"1e3", 1000, false},
        {" 5", 5, false},
        {"+5", 5, false},
        {"12px", 0, true},
        {"-", 0, true},
        {"", 0, true},
        {"1234567890123456", 0, true},  // 16 digits: past the limit too, by the general reader
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("x=\"") + c.text + "\"");
        const std::string xml = mapWithData(
            "<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
            std::string(" <objectgroup name=\"g\"><object id=\"1\" x=\"") + c.text + "\" y=\"0\"/></objectgroup>\n");
        // At a scale of 1, and with no offset on the group, the stored x equals the number in the
        // text, so the table needs no conversion.
        std::unique_ptr<TMXMapInfo> map = parseText(xml, 1.0f);
        // One bad coordinate refuses the whole map instead of reading as 0. An empty text counts
        // as bad, while an attribute that is left out is accepted, as the object in the last part
        // of this test shows.
        if (c.refused) {
            EXPECT_FALSE(map);
            EXPECT_NE(error_.find("not a number in range"), std::string::npos) << error_;
            continue;
        }
        ASSERT_TRUE(map) << error_;
        const ValueMap* object = findObject(*map, "g", 1);
        ASSERT_TRUE(object);
        // Exact comparison is right here: the whole numbers, 0.5 and -2.25 all have exact binary
        // forms.
        EXPECT_EQ(valueForKey(*object, "x").asDouble(), c.x);
    }
    // A negative zero stays one, as the general reader gives it (a float property keeps the sign).
    std::unique_ptr<TMXMapInfo> map =
        parseText(mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                              " <objectgroup name=\"g\"><object id=\"1\"><properties><property name=\"z\" "
                              "type=\"float\" value=\"-0\"/></properties></object></objectgroup>\n"));
    ASSERT_TRUE(map) << error_;
    // The sign has to be looked at directly, because -0.0 and 0.0 compare equal.
    EXPECT_TRUE(std::signbit(valueForKey(*findObject(*map, "g", 1), "z").asDouble()));
}

TEST_F(TMXParserTest, ObjectAttributesAndTypedProperties) {
    std::unique_ptr<TMXMapInfo> map = parseFile("map_gzip.tmx");
    ASSERT_TRUE(map) << error_;
    const ValueMap* start = findObject(*map, "trigger", 1);
    ASSERT_TRUE(start);
    EXPECT_EQ(valueForKey(*start, "name").asString(), "start");
    EXPECT_EQ(valueForKey(*start, "type").asString(), "Player");
    EXPECT_TRUE(valueForKey(*start, "visible").asBool());

    // Each row fixes the type as well as the content. Value(2) and Value(2.0) are not equal, so an
    // integer property that came back as a float would fail here.
    const struct {
        const char* key;
        Value expected;
    } properties[] = {
        {"count", Value(-7)}, {"label", Value("hello")},          {"notes", Value("first line\nsecond line")},
        {"on", Value(true)},  {"script", Value("scripts/a.txt")}, {"speed", Value(2.5)},
        {"target", Value(2)}, {"tint", Value("#ff112233")},
    };
    for (const auto& p : properties) {
        const Value& actual = valueForKey(*start, p.key);
        // The equality below already covers the type; this line makes a failure show that the
        // types differ where the printed contents would look alike.
        EXPECT_EQ(actual.getType(), p.expected.getType()) << p.key;
        EXPECT_EQ(actual, p.expected) << p.key;
    }

    const ValueMap* tilted = findObject(*map, "collision", 4);
    ASSERT_TRUE(tilted);
    EXPECT_EQ(valueForKey(*tilted, "name").asString(), "tilted");
    // The key reads as an empty string whether it is absent or holds one, so callers can use it
    // without a check.
    EXPECT_EQ(valueForKey(*tilted, "type").asString(), "");  // absent reads as empty
    EXPECT_DOUBLE_EQ(valueForKey(*tilted, "rotation").asDouble(), 30.0);
    EXPECT_FALSE(valueForKey(*tilted, "visible").asBool());

    const ValueMap* picture = findObject(*map, "background", 5);
    ASSERT_TRUE(picture);
    // An object's GID is stored clean so that it can be read as an ordinary integer. The flip that
    // the bits stood for is kept under flipX, checked below.
    EXPECT_EQ(valueForKey(*picture, "gid").asInt(), 3);  // flip bits masked off
    // The type stays text even when it looks like a number.
    EXPECT_EQ(valueForKey(*picture, "type").asString(), "2");
    EXPECT_EQ(valueForKey(*picture, "flipX").asInt(), 1);

    const ValueMap* hill = findObject(*map, "background", 6);
    ASSERT_TRUE(hill);
    // The points are a list of maps, each with its own x and y. If the key were missing or held
    // another type, this would be an empty list, and the size check below would stop the test
    // before points[1] is read.
    const ValueVector& points = valueForKey(*hill, "polygonPoints").asValueVector();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_DOUBLE_EQ(valueForKey(points[1].asValueMap(), "x").asDouble(), 4.0);
    EXPECT_DOUBLE_EQ(valueForKey(points[1].asValueMap(), "y").asDouble(), 2.0);  // y up

    // Properties of the map and of a layer go into maps of their own, while those of an object are
    // merged with its attributes into one.
    EXPECT_EQ(valueForKey(map->properties, "stageName"), Value("test"));
    EXPECT_EQ(valueForKey(map->properties, "gravity"), Value(9.5));
    EXPECT_EQ(valueForKey(map->layers[0].properties, "solid"), Value(true));
}

// Object 1 states its class under "class" and object 2 under "type"; both have to be found under
// the key "type". A property of type class holds further properties, which become a map inside the
// object's map.
TEST_F(TMXParserTest, ClassReadsAsTypeAndClassPropertiesNest) {
    const std::string xml = mapWithData(
        "<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
        " <objectgroup name=\"enemy\">\n"
        "  <object id=\"1\" name=\"bat\" class=\"Flyer\" x=\"0\" y=\"0\" width=\"4\" height=\"4\">\n"
        "   <properties><property name=\"motion\" type=\"class\" propertytype=\"Motion\"><properties>"
        "<property name=\"speed\" type=\"float\" value=\"1.5\"/><property name=\"loops\" type=\"int\" value=\"3\"/>"
        "</properties></property></properties>\n"
        "  </object>\n"
        "  <object id=\"2\" type=\"Walker\" x=\"0\" y=\"0\"><properties>"
        "<property name=\"x\" type=\"int\" value=\"999\"/></properties></object>\n"
        " </objectgroup>\n");
    std::unique_ptr<TMXMapInfo> map = parseText(xml);
    ASSERT_TRUE(map) << error_;
    const ValueMap* bat = findObject(*map, "enemy", 1);
    ASSERT_TRUE(bat);
    EXPECT_EQ(valueForKey(*bat, "type").asString(), "Flyer");
    // The nested properties keep their types: speed stays a float and loops an integer. Reading a
    // missing property this way would give an empty map, and the two checks below would then fail.
    const ValueMap& motion = valueForKey(*bat, "motion").asValueMap();
    EXPECT_EQ(valueForKey(motion, "speed"), Value(1.5));
    EXPECT_EQ(valueForKey(motion, "loops"), Value(3));
    const ValueMap* walker = findObject(*map, "enemy", 2);
    ASSERT_TRUE(walker);
    EXPECT_EQ(valueForKey(*walker, "type").asString(), "Walker");
    // A custom property cannot replace the converted rectangle.
    EXPECT_DOUBLE_EQ(valueForKey(*walker, "x").asDouble(), 0.0);
}

// An attribute the file leaves out leaves a custom property of its name standing; a stated one
// replaces it. The converted rectangle is always the object's own.
TEST_F(TMXParserTest, AnAbsentAttributeKeepsThePropertyOfItsName) {
    // Both objects carry the same three custom properties. Object 1 states none of the attributes,
    // so the properties stand; object 2 states all three, so its attributes win. The order of
    // reading must not matter: in the file the properties come after the attributes they lose to.
    const std::string xml =
        mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                    " <objectgroup name=\"trigger\">\n"
                    "  <object id=\"1\" x=\"0\" y=\"0\"><properties><property name=\"type\" value=\"Player\"/>"
                    "<property name=\"name\" value=\"start\"/><property name=\"rotation\" type=\"float\" value=\"45\"/>"
                    "</properties></object>\n"
                    "  <object id=\"2\" name=\"goal\" type=\"Goal\" rotation=\"10\" x=\"0\" y=\"0\"><properties>"
                    "<property name=\"type\" value=\"Player\"/><property name=\"name\" value=\"start\"/>"
                    "<property name=\"rotation\" type=\"float\" value=\"45\"/></properties></object>\n"
                    " </objectgroup>\n");
    std::unique_ptr<TMXMapInfo> map = parseText(xml);
    ASSERT_TRUE(map) << error_;
    const struct {
        int id;
        const char* type;
        const char* name;
        double rotation;
    } cases[] = {{1, "Player", "start", 45.0}, {2, "Goal", "goal", 10.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const ValueMap* object = findObject(*map, "trigger", c.id);
        ASSERT_TRUE(object);
        EXPECT_EQ(valueForKey(*object, "type").asString(), c.type);
        EXPECT_EQ(valueForKey(*object, "name").asString(), c.name);
        EXPECT_DOUBLE_EQ(valueForKey(*object, "rotation").asDouble(), c.rotation);
    }
}

// Properties whose names sort before, among and after the attributes' keys all land in the
// object once, in order; the converted geometry replaces a property of its name.
TEST_F(TMXParserTest, PropertiesAndAttributesMergeIntoOneSortedObject) {
    // The object states no gid, visible, name, type or rotation attribute, but has properties
    // called gid and visible. Its x exists both ways, and zz is given twice, so one object covers
    // keeping, replacing and repeating.
    const std::string xml = mapWithData(
        "<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
        " <objectgroup name=\"things\">\n"
        "  <object id=\"3\" x=\"4\" y=\"0\" width=\"2\" height=\"2\"><properties>"
        "<property name=\"zz\" value=\"last\"/><property name=\"x\" value=\"99\"/>"
        "<property name=\"visible\" type=\"bool\" value=\"false\"/><property name=\"a\" type=\"int\" value=\"1\"/>"
        "<property name=\"gid\" value=\"kept\"/><property name=\"zz\" value=\"later\"/>"
        "</properties></object>\n"
        " </objectgroup>\n");
    std::unique_ptr<TMXMapInfo> map = parseText(xml);
    ASSERT_TRUE(map) << error_;
    const ValueMap* object = findObject(*map, "things", 3);
    ASSERT_TRUE(object);
    std::vector<std::string> keys;
    for (const auto& entry : *object) keys.push_back(entry.first);
    // The names rotation, type and name appear although neither an attribute nor a property states
    // them, so the parser fills them in. Comparing the whole list also catches a key that is
    // stored twice or out of order, which would break lookups in a sorted map.
    EXPECT_EQ(keys, (std::vector<std::string>{"a", "gid", "height", "id", "name", "rotation", "type", "visible",
                                              "width", "x", "y", "zz"}));
    EXPECT_EQ(valueForKey(*object, "a"), Value(1));
    EXPECT_EQ(valueForKey(*object, "gid"), Value("kept"));  // the object has no gid attribute
    // The visible attribute is left out, so the property stands in place of the default.
    EXPECT_EQ(valueForKey(*object, "visible"), Value(false));
    // Of two properties with one name the later wins, the same rule that ValueMap::fromEntries
    // follows.
    EXPECT_EQ(valueForKey(*object, "zz"), Value("later"));
    EXPECT_DOUBLE_EQ(valueForKey(*object, "x").asDouble(), 2.0);  // 4 pixels at a scale of 2
}

// Offsets of a group add to those of what lies inside it, and opacities multiply: x is 10 + 1 =
// 11, and 0.5 × 0.5 gives 0.25. The map has no tileset at all, which is fine because its cells are
// all 0.
TEST_F(TMXParserTest, GroupLayersAddTheirOffsets) {
    const std::string xml =
        "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\">"
        "<group name=\"g\" offsetx=\"10\" offsety=\"6\" opacity=\"0.5\">"
        " <layer name=\"inner\" width=\"2\" height=\"2\" offsetx=\"1\" opacity=\"0.5\"><data "
        "encoding=\"csv\">0,0,0,0</data></layer>"
        " <objectgroup name=\"things\" offsety=\"2\"><object id=\"1\" x=\"0\" y=\"0\" width=\"2\" "
        "height=\"2\"/></objectgroup>"
        "</group></map>";
    std::unique_ptr<TMXMapInfo> map = parseText(xml);
    ASSERT_TRUE(map) << error_;
    ASSERT_EQ(map->layers.size(), 1u);
    // A layer's offset stays in pixels with y pointing down as in the file, unlike object
    // positions, which are already in points.
    EXPECT_EQ(map->layers[0].offset, Vec2(11, 6));
    EXPECT_FLOAT_EQ(map->layers[0].opacity, 0.25f);
    const ValueMap* thing = findObject(*map, "things", 1);
    ASSERT_TRUE(thing);
    EXPECT_DOUBLE_EQ(valueForKey(*thing, "x").asDouble(), 5.0);                 // (0 + 10) / 2
    // The map is 2 × 16 = 32 pixels high, the offsets sum to 8 and the object is 2 high, so y is
    // 22 / 2 = 11.
    EXPECT_DOUBLE_EQ(valueForKey(*thing, "y").asDouble(), (32.0 - 8 - 2) / 2);  // y + 6 + 2
}

// Each row must fail with its own reason, which proves that it was stopped by the check it was
// written for and not by some other one before it.
TEST_F(TMXParserTest, BadInputIsRefusedWithItsReason) {
    std::vector<uint8_t> bomb(16u << 20, 0);  // 16 MiB of zeros for a 2 × 2 layer
    // Compressed, the zeros make a short text, so nothing in the file's size gives away what it
    // inflates to. The decoder has to stop once it passes the 16 bytes that four tiles need.
    const std::string bombText = base64(zlibCompress(bomb));
    std::vector<uint8_t> good = zlibCompress(littleEndian({1, 2, 3, 4}));
    // The first half of a valid stream: what is there is sound, but the end never comes. That must
    // be told apart from bytes that were never such a stream, which are reported as corrupt.
    std::vector<uint8_t> truncated(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    const std::vector<uint8_t> goodZstd = zstdCompress(littleEndian({1, 2, 3, 4}));
    const std::vector<uint8_t> truncatedZstd(goodZstd.begin(), goodZstd.end() - 3);
    // Takes the first GID of the tileset built into mapWithData, so the two collide in the last
    // row.
    const std::string tileset =
        "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\" columns=\"1\" tilecount=\"1\">"
        "<image source=\"tiles.png\"/></tileset>";

    // In the "too much tile data" row each layer needs 2048 × 2048 × 4 bytes, which is exactly 16
    // MiB. Layer 'a' alone is within the limit and layer 'b' goes over it, although it sits in a
    // group, so the sum runs over the whole map. Their data is empty, yet the limit is what gets
    // reported, so it is checked before the tiles are counted. In "csv over 32 bits" the number is
    // 2^32, one more than fits.
    const struct {
        const char* label;
        std::string xml;
        // A fragment of the message, not the whole, so its other wording may change. Fragments
        // that name a layer, tileset or file also make sure that the message says where the
        // trouble is.
        const char* reason;
    } cases[] = {
        {"empty", "", "empty"},
        {"broken XML", "<map width=\"2\" height=\"2\"", "broken XML"},
        {"no map", "<tileset/>", "no <map>"},
        {"not base64", mapWithData("<data encoding=\"base64\">AAAA@@@@</data>"), "not valid base64"},
        {"bad padding", mapWithData("<data encoding=\"base64\">A===</data>"), "not valid base64"},
        {"zlib bomb", mapWithData("<data encoding=\"base64\" compression=\"zlib\">" + bombText + "</data>"),
         "inflates to more than 4 tiles"},
        {"zstd bomb",
         mapWithData("<data encoding=\"base64\" compression=\"zstd\">" + base64(zstdCompress(bomb)) + "</data>"),
         "inflates to more than 4 tiles"},
        {"truncated zstd",
         mapWithData("<data encoding=\"base64\" compression=\"zstd\">" + base64(truncatedZstd) + "</data>"),
         "truncated"},
        {"garbage zstd", mapWithData("<data encoding=\"base64\" compression=\"zstd\">AAECAwQFBgcICQ==</data>"),
         "corrupt"},
        {"truncated zlib",
         mapWithData("<data encoding=\"base64\" compression=\"zlib\">" + base64(truncated) + "</data>"), "truncated"},
        {"garbage zlib", mapWithData("<data encoding=\"base64\" compression=\"gzip\">AAECAwQFBgcICQ==</data>"),
         "corrupt"},
        {"raw too short", mapWithData("<data encoding=\"base64\">" + base64(littleEndian({1, 2, 3})) + "</data>"),
         "holds 12 bytes, expected 16"},
        {"csv too few", mapWithData("<data encoding=\"csv\">1,2,3</data>"), "has 3 tiles, expected 4"},
        {"csv too many", mapWithData("<data encoding=\"csv\">1,2,3,4,5</data>"), "more than 4 tiles"},
        {"csv too many empty cells", mapWithData("<data encoding=\"csv\">0,0,0,0,0</data>"), "more than 4 tiles"},
        {"csv empty value after an empty cell", mapWithData("<data encoding=\"csv\">0,,0,0</data>"), "empty value"},
        {"csv ends with a comma after an empty cell", mapWithData("<data encoding=\"csv\">1,2,3,0,</data>"),
         "ends with a comma"},
        {"csv junk", mapWithData("<data encoding=\"csv\">1,2,x,4</data>"), "not a tile number"},
        {"csv over 32 bits", mapWithData("<data encoding=\"csv\">1,2,3,4294967296</data>"), "over 32 bits"},
        {"xml too many", mapWithData("<data><tile/><tile/><tile/><tile/><tile/></data>"), "more than 4 tiles"},
        {"unknown compression", mapWithData("<data encoding=\"base64\" compression=\"lzma\">AAAA</data>"),
         "unknown compression 'lzma'"},
        {"unknown encoding", mapWithData("<data encoding=\"hex\">00</data>"), "unknown encoding 'hex'"},
        {"no tileset for gid", mapWithData("<data encoding=\"csv\">1,2,3,99</data>"),
         "tile 99, which no tileset holds"},
        {"huge map", mapWithData("<data encoding=\"csv\">0</data>", 5000, 2), "over the limit of 4096 x 4096"},
        {"negative map", mapWithData("<data encoding=\"csv\">0</data>", -3, 2), "not positive"},
        {"size not a number",
         "<map orientation=\"orthogonal\" width=\"2x\" height=\"2\" tilewidth=\"16\" tileheight=\"16\"/>",
         "not a number"},
        {"zero map tile",
         "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"0\" tileheight=\"16\"/>",
         "tile size 0 x 16 is not positive"},
        {"too much tile data",
         "<map orientation=\"orthogonal\" width=\"2048\" height=\"2048\" tilewidth=\"16\" tileheight=\"16\">"
         "<layer name=\"a\"><data encoding=\"csv\"/></layer><group><layer name=\"b\"><data encoding=\"csv\"/></layer>"
         "</group></map>",
         "more than 16 MiB of tile data (layer 'b')"},
        {"infinite",
         "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\" "
         "infinite=\"1\"/>",
         "infinite maps are not supported"},
        {"chunks",
         mapWithData("<data encoding=\"csv\"><chunk x=\"0\" y=\"0\" width=\"2\" height=\"2\">1,1,1,1</chunk></data>"),
         "chunks"},
        {"isometric", "<map orientation=\"isometric\" width=\"2\" height=\"2\" tilewidth=\"16\" tileheight=\"16\"/>",
         "orientation 'isometric' is not supported"},
        {"zero tileset tile",
         mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                     "<tileset firstgid=\"20\" name=\"flat\" tilewidth=\"16\" tileheight=\"0\" columns=\"1\" "
                     "tilecount=\"1\"><image source=\"tiles.png\"/></tileset>"),
         "tileset 'flat' has tile size 16 x 0"},
        {"zero columns",
         mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                     "<tileset firstgid=\"20\" name=\"thin\" tilewidth=\"16\" tileheight=\"16\" columns=\"0\" "
                     "tilecount=\"4\"><image source=\"tiles.png\"/></tileset>"),
         "tileset 'thin' has 0 columns"},
        {"tileset escapes the roots",
         mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                     "<tileset firstgid=\"20\" source=\"../../../CMakeLists.tsx\"/>"),
         "outside the asset roots"},
        {"image escapes the roots",
         mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                     "<tileset firstgid=\"20\" name=\"far\" tilewidth=\"16\" tileheight=\"16\" columns=\"1\" "
                     "tilecount=\"1\"><image source=\"../render/../../x.png\"/></tileset>"),
         "image '../render/../../x.png' lies outside the asset roots"},
        {"absolute image",
         mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                     "<tileset firstgid=\"20\" name=\"abs\" tilewidth=\"16\" tileheight=\"16\" columns=\"1\" "
                     "tilecount=\"1\"><image source=\"/etc/passwd\"/></tileset>"),
         "outside the asset roots"},
        {"missing image",
         mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                     "<tileset firstgid=\"20\" name=\"gone\" tilewidth=\"16\" tileheight=\"16\" columns=\"1\" "
                     "tilecount=\"1\"><image source=\"nothere.png\"/></tileset>"),
         "image 'nothere.png' is missing"},
        {"missing tsx",
         mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                     "<tileset firstgid=\"20\" source=\"nothere.tsx\"/>"),
         "tileset 'nothere.tsx' cannot be read"},
        {"tileset without an image in use",
         "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
         "<tileset firstgid=\"1\" name=\"pictures\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"1\" columns=\"0\">"
         "<tile id=\"0\"><image source=\"tiles.png\"/></tile></tileset>"
         "<layer name=\"l\"><data encoding=\"csv\">1</data></layer></map>",
         "image collections are not supported"},
        {"bad int property",
         mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                     "<objectgroup name=\"o\"><object id=\"1\"><properties><property name=\"n\" type=\"int\" "
                     "value=\"abc\"/></properties></object></objectgroup>"),
         "property 'n' is not an integer"},
        {"object nan",
         mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2,
                     "<objectgroup name=\"o\"><object id=\"1\" x=\"nan\"/></objectgroup>"),
         "not a number"},
        {"duplicate first gid", mapWithData("<data encoding=\"csv\">0,0,0,0</data>", 2, 2, tileset),
         "share the first GID 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(parseText(c.xml));
        // On a mismatch the actual message is printed, which shows which other check stopped the
        // map first.
        EXPECT_NE(error_.find(c.reason), std::string::npos) << "error was: " << error_;
    }
}

// Damaged input may parse or be refused. What must hold is that a refusal gives a reason and that
// an accepted map is consistent.
TEST_F(TMXParserTest, TruncatedAndMutatedFilesNeverCrash) {
    // One file sends the damage through the base64 and zlib decoders, the other through the text
    // reader for tile numbers.
    for (const char* name : {"map_zlib.tmx", "map_csv.tmx"}) {
        // The real path is passed on with the damaged bytes, so tilesets and images still resolve
        // and the damage can reach the later stages of parsing.
        const std::string path = testsupport::fixturePath(std::string("tmx/") + name);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(FileUtils::readFileAtPath(path, bytes));
        size_t parsed = 0;
        // Starts at length 0, the empty file, and cuts at every seventh byte, so the end falls
        // inside tags, attributes and tile data alike. The buffer itself stays whole; the parser
        // has to go by the length it is given.
        for (size_t length = 0; length < bytes.size(); length += 7) {
            std::string error;
            std::unique_ptr<TMXMapInfo> map = parseTMX(bytes.data(), length, path, 2.0f, &error);
            if (map) {
                ++parsed;
            } else {
                EXPECT_FALSE(error.empty()) << "length " << length;
            }
        }
        EXPECT_LT(parsed, bytes.size() / 7);  // most truncations cannot be a complete map
        // The seed is fixed and the standard defines the numbers mt19937 produces, so each run
        // damages the same bytes and a failure can be repeated. Changing the number of draws per
        // round changes every round after it.
        std::mt19937 random(1234);
        for (int round = 0; round < 1500; ++round) {
            // Each round starts from the intact file. Were the damage to pile up, later rounds
            // would soon all fail at the first XML check.
            std::vector<uint8_t> mutated = bytes;
            // At most four bytes change, as a position can be drawn twice or get the value it
            // already had. So little damage often leaves the XML readable and tests what comes
            // after it.
            for (int flips = 0; flips < 4; ++flips) {
                const size_t at = random() % mutated.size();
                mutated[at] = static_cast<uint8_t>(random());
            }
            std::string error;
            std::unique_ptr<TMXMapInfo> map = parseTMX(mutated.data(), mutated.size(), path, 2.0f, &error);
            // Either result is accepted; without a map there are no layers to look at, so the
            // round ends here.
            if (!map) {
                EXPECT_FALSE(error.empty());
                continue;
            }
            // Whatever parses holds exactly one GID per cell of each layer.
            for (const TMXLayerInfo& layer : map->layers)
                EXPECT_EQ(layer.gids.size(), static_cast<size_t>(layer.width) * static_cast<size_t>(layer.height));
        }
    }
}

}  // namespace
