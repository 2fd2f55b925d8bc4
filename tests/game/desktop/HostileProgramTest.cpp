// The real program on hostile input. Each case puts files into an extra asset root (searched
// before the built-in assets) or the data folder, plays stage 1 headless for a few seconds of
// frames, and expects one line naming the file and the reason on standard error, an exit with a
// status (never a signal, never a hang), a peak memory under 512 MiB and the input left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <engine/ImageDecoder.h>
#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include "Base64Text.h"
#include "BoundedRun.h"
#include "TestSupport.h"

namespace fs = std::filesystem;

namespace {

constexpr long MEMORY_LIMIT_KIB = 512 * 1024;
// Generous for a Debug build on a busy machine; a FIFO that blocks would wait for ever.
constexpr double RUN_SECONDS = 60.0;

std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeText(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// The built-in stage-1 map with `extra` more objects in its enemy group (enemies are the
// objects that cost the game most: a sprite and actions each).
std::string mapWithEnemies(const std::string& section, int extra) {
    std::string map = readText(testsupport::assetPath("data/" + section));
    const std::string group = "name=\"enemy\">\n";
    const size_t at = map.find(group);
    if (at == std::string::npos) return "";
    std::string objects;
    for (int i = 0; i < extra; ++i) {
        objects += "  <object id=\"" + std::to_string(100000 + i) + "\" name=\"main_enemy_1.png\" type=\"0\" x=\"" +
                   std::to_string(200 + (i % 64) * 20) + "\" y=\"" + std::to_string(100 + (i / 64) * 4) +
                   "\" width=\"32\" height=\"32\"/>\n";
    }
    map.insert(at + group.size(), objects);
    return map;
}

// A tile layer of `side` x `side` tiles of the first tile, zlib-compressed as the map editor
// writes it, put in after the map's tileset.
std::string withTileLayer(std::string map, int side) {
    std::vector<uint8_t> gids(size_t(side) * size_t(side) * 4, 0);
    for (size_t i = 0; i < gids.size(); i += 4) gids[i] = 1;
    uLongf packedSize = compressBound(static_cast<uLong>(gids.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, gids.data(), static_cast<uLong>(gids.size()), 9) != Z_OK) return "";
    packed.resize(packedSize);
    const std::string tileset = "<tileset firstgid=\"1\" source=\"stage_tiles.tsx\"/>\n";
    const size_t at = map.find(tileset);
    if (at == std::string::npos) return "";
    map.insert(at + tileset.size(), " <layer id=\"99\" name=\"filler\" width=\"" + std::to_string(side) +
                                        "\" height=\"" + std::to_string(side) +
                                        "\"><data encoding=\"base64\" compression=\"zlib\">" +
                                        testsupport::base64Text(packed) + "</data></layer>\n");
    return map;
}

// A picture of the largest size a texture may have (64 MiB of pixels), as PNG or ".pvr.ccz".
bool writeLargestPicture(const std::string& path) {
    fs::create_directories(fs::path(path).parent_path());
    if (path.size() > 8 && path.compare(path.size() - 8, 8, ".pvr.ccz") == 0) {
        engine::ImageRGBA image;
        image.width = image.height = 4096;
        image.pixels.assign(size_t(4096) * 4096 * 4, 0xff);
        const std::vector<uint8_t> bytes = engine::encodePvrCcz(image);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return !bytes.empty();
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4096, 4096, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) return false;
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 100, 50, 255));
    const bool saved = IMG_SavePNG(surface, path.c_str()) == 0;
    SDL_FreeSurface(surface);
    return saved;
}

class HostileProgramTest : public ::testing::Test {
protected:
    struct Run {
        testsupport::BoundedResult result;
        std::vector<std::string> errors;  // the lines of standard error
    };

    Run play(const std::vector<std::string>& extraArguments = {}) {
        std::vector<std::string> argv = {VORNACK_PROGRAM, "--headless", "--stage", "1",      "--frames",
                                         "180",           "--assets",   assets_,   "--data", data_};
        argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
        Run run;
        run.result = testsupport::runProgramBounded(argv, RUN_SECONDS, temp_ / "out.txt", temp_ / "err.txt");
        run.errors = lines(readText(temp_ / "err.txt"));
        return run;
    }

    // Exactly one error line names the file and says why, and the run ended within its memory.
    static void expectRefused(const Run& run, const std::string& file, const std::string& reason) {
        EXPECT_TRUE(run.result.exited) << run.result.describe();
        EXPECT_LT(run.result.peakRssKiB, MEMORY_LIMIT_KIB) << run.result.describe();
        size_t naming = 0;
        for (const std::string& line : run.errors)
            if (line.find(file) != std::string::npos && line.find(reason) != std::string::npos) ++naming;
        std::string all;
        for (const std::string& line : run.errors) all += line + "\n";
        EXPECT_EQ(naming, 1u) << "expected one line with \"" << file << "\" and \"" << reason << "\":\n" << all;
    }

    // A map in the extra root names its tileset beside it, and the tileset its picture.
    void copyStageTiles() {
        writeText(assets_ + "/data/stage_tiles.tsx", readText(testsupport::assetPath("data/stage_tiles.tsx")));
        writeText(assets_ + "/images/stage/stage_tiles.png",
                  readText(testsupport::assetPath("images/stage/stage_tiles.png")));
    }

    testsupport::TempDir temp_{"hostile"};
    std::string assets_ = temp_ / "assets";
    std::string data_ = temp_ / "data";

    void SetUp() override {
        fs::create_directories(assets_);
        fs::create_directories(data_);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

// Other formats named as a sheet's texture never reach a decoder; the sheet is left out and the
// game plays on without its frames.
TEST_F(HostileProgramTest, APictureInAnotherFormatIsLeftOut) {
    for (const char* fixture : {"svg.png", "gif.png", "bmp.png", "pnm.png", "xcf.png", "png_too_many_pixels.png"}) {
        SCOPED_TRACE(fixture);
        // The sheet comes along: a texture is looked for beside its sheet first.
        writeText(assets_ + "/images/main_gameimage_2.plist",
                  readText(testsupport::assetPath("images/main_gameimage_2.plist")));
        fs::copy_file(testsupport::fixturePath(std::string("render/hostile/") + fixture),
                      assets_ + "/images/main_gameimage_2.png", fs::copy_options::overwrite_existing);
        const Run run = play();
        expectRefused(run, "main_gameimage_2.png",
                      std::string(fixture) == "png_too_many_pixels.png" ? "decodes to more than 64 MiB" : "not a PNG");
        EXPECT_EQ(run.result.status, 0) << run.result.describe();
    }
}

// FIFOs where a tileset, a map or the store should be: refused at once, without waiting for a
// writer; the store's FIFO stays, and the game keeps its values in memory.
TEST_F(HostileProgramTest, FifosAreRefusedWithoutBlocking) {
    writeText(assets_ + "/data/map1_1.tmx", readText(testsupport::assetPath("data/map1_1.tmx")));
    ASSERT_EQ(mkfifo((assets_ + "/data/stage_tiles.tsx").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((data_ + "/UserDefault.sqlite").c_str(), 0600), 0);
    const Run run = play();
    expectRefused(run, "stage_tiles.tsx", "not a regular file");
    expectRefused(run, "UserDefault.sqlite", "not a regular file");
    EXPECT_EQ(run.result.status, 0) << run.result.describe();
    EXPECT_TRUE(fs::is_fifo(data_ + "/UserDefault.sqlite"));
    EXPECT_EQ(std::distance(fs::directory_iterator(data_), fs::directory_iterator()), 1) << "nothing made beside it";

    fs::remove(assets_ + "/data/stage_tiles.tsx");
    fs::remove(assets_ + "/data/map1_1.tmx");
    ASSERT_EQ(mkfifo((assets_ + "/data/map1_1.tmx").c_str(), 0600), 0);
    const Run map = play();
    expectRefused(map, "map1_1.tmx", "not a regular file");
    EXPECT_EQ(map.result.status, 0) << map.result.describe();
}

// A map in the extra root that is a link to a file outside every root is not read.
TEST_F(HostileProgramTest, AMapLinkedOutOfTheRootsIsNotRead) {
    const std::string outside = temp_ / "outside/map1_1.tmx";
    writeText(outside, readText(testsupport::assetPath("data/map1_1.tmx")));
    fs::create_directories(assets_ + "/data");
    fs::create_symlink(outside, assets_ + "/data/map1_1.tmx");
    const Run run = play();
    expectRefused(run, "map1_1.tmx", "outside the asset roots");
}

// One object over the limit refuses the map; every section at the limit (4,096 objects each,
// all enemies) plays within the memory limit.
TEST_F(HostileProgramTest, ObjectsPerMapAreLimitedAndTheLimitFitsInMemory) {
    copyStageTiles();
    // The built-in map has a few dozen objects of its own; 4,096 extra are over the limit.
    writeText(assets_ + "/data/map1_1.tmx", mapWithEnemies("map1_1.tmx", 4096));
    const Run over = play();
    expectRefused(over, "map1_1.tmx", "more than 4096 objects");

    for (int section = 1; section <= 10; ++section) {
        const std::string name = "map1_" + std::to_string(section) + ".tmx";
        const std::string base = readText(testsupport::assetPath("data/" + name));
        size_t own = 0;
        for (size_t at = base.find("<object "); at != std::string::npos; at = base.find("<object ", at + 1)) ++own;
        writeText(assets_ + "/data/" + name, mapWithEnemies(name, 4096 - static_cast<int>(own)));
    }
    const Run full = play();
    std::printf("ten sections of 4096 objects: %s\n", full.result.describe().c_str());
    EXPECT_TRUE(full.result.exited) << full.result.describe();
    EXPECT_EQ(full.result.status, 0) << full.result.describe();
    EXPECT_LT(full.result.peakRssKiB, MEMORY_LIMIT_KIB) << full.result.describe();
    for (const std::string& line : full.errors) EXPECT_EQ(line.find("objects"), std::string::npos) << line;
}

// A script at the size limit takes far less memory than the limit; one byte more is refused
// with one line and status 2 before anything runs.
TEST_F(HostileProgramTest, ScriptsAreLimitedAndTheLimitFitsInMemory) {
    const std::string line = "99999 back\n";  // after the last frame played: parsed, never run
    const size_t limit = 8u * 1024 * 1024;
    std::string script;
    script.reserve(limit);
    while (script.size() + line.size() <= limit) script += line;
    script.append(limit - script.size(), '\n');
    writeText(temp_ / "full.script", script);
    const Run full = play({"--script", temp_ / "full.script"});
    std::printf("a script of 8 MiB: %s\n", full.result.describe().c_str());
    EXPECT_TRUE(full.result.exited && full.result.status == 0) << full.result.describe();
    EXPECT_LT(full.result.peakRssKiB, MEMORY_LIMIT_KIB) << full.result.describe();

    writeText(temp_ / "over.script", script + "\n");
    const Run over = play({"--script", temp_ / "over.script"});
    expectRefused(over, "over.script", "exceeds the limit");
    EXPECT_EQ(over.result.status, 2) << over.result.describe();
}

// Every limit reached at once: each section of the stage with the most objects and tile data a
// map may have, the sheets' textures at the largest size (the cache keeps what fits its budget
// and leaves the rest out) and the largest script. The program still stays under 512 MiB.
TEST_F(HostileProgramTest, EveryLimitAtOnceStaysUnder512MiB) {
    copyStageTiles();
    for (int section = 1; section <= 10; ++section) {
        const std::string name = "map1_" + std::to_string(section) + ".tmx";
        const std::string base = readText(testsupport::assetPath("data/" + name));
        size_t own = 0;
        for (size_t at = base.find("<object "); at != std::string::npos; at = base.find("<object ", at + 1)) ++own;
        // 2,000 x 2,000 tiles take 15.3 MiB, within the 16 MiB of tile data a map may have with
        // its own layers.
        writeText(assets_ + "/data/" + name, withTileLayer(mapWithEnemies(name, 4096 - static_cast<int>(own)), 2000));
    }
    for (const char* sheet : {"main_gameimage_1", "main_gameimage_2", "help_gameimage", "title_gameimage"}) {
        const std::string plist = std::string("images/") + sheet + ".plist";
        writeText(assets_ + "/" + plist, readText(testsupport::assetPath(plist)));
        const std::string texture = std::string(sheet) == "main_gameimage_1" ? ".pvr.ccz" : ".png";
        ASSERT_TRUE(writeLargestPicture(assets_ + "/images/" + sheet + texture)) << sheet;
    }
    std::string script;
    while (script.size() + 11 <= 8u * 1024 * 1024) script += "99999 back\n";
    writeText(temp_ / "full.script", script);

    const Run run = play({"--script", temp_ / "full.script"});
    std::printf("every limit at once: %s\n", run.result.describe().c_str());
    EXPECT_TRUE(run.result.exited) << run.result.describe();
    EXPECT_EQ(run.result.status, 0) << run.result.describe();
    EXPECT_LT(run.result.peakRssKiB, MEMORY_LIMIT_KIB) << run.result.describe();
    size_t leftOut = 0;
    for (const std::string& line : run.errors) leftOut += line.find("past 128 MiB; left out") != std::string::npos;
    EXPECT_GE(leftOut, 1u) << "two of the four largest textures fit the cache's budget";
}

}  // namespace
