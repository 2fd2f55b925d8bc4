// vornack-assetcheck run as a program: summaries on standard output, one line per bad file on
// standard error, the exit status, and --render against Tiled's own rasteriser.
#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>

#include "BoundedRun.h"
#include "ImageCompare.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sys/wait.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// What one run of the tool left behind. The status stays -1 unless the program ended by exiting,
// so a run killed by a signal cannot pass for any of the exit codes 0, 1 and 2 that the tests
// expect.
struct ToolRun {
    int status = -1;
    std::vector<std::string> out;
    std::vector<std::string> err;
};

// Gives one element per line without its newline, and a newline at the very end adds no empty
// element, so the tests can take the element count as the number of reports. A file that cannot be
// opened gives an empty vector, just as an empty file does.
std::vector<std::string> readLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class AssetCheckTest : public ::testing::Test {
protected:
    void SetUp() override { dir_ = temp_.path(); }

    // Runs the tool from the tmx fixture folder with the given arguments.
    ToolRun run(const std::string& arguments) {
        // The paths are quoted for the shell, but the arguments go in as they are so that the
        // shell splits them; a caller whose path may hold spaces quotes it itself. The
        // redirections truncate, so a second run in one test replaces the output of the first.
        const std::string command = "cd '" + testsupport::fixturePath("tmx") + "' && '" ASSETCHECK_PATH "' " +
                                    arguments + " > '" + dir_ + "/out' 2> '" + dir_ + "/err'";
        ToolRun result;
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, not the exit code: on Linux an exit code of 1 arrives
        // as 256, and WEXITSTATUS turns it back into 1.
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = readLines(dir_ + "/out");
        result.err = readLines(dir_ + "/err");
        return result;
    }

    // GoogleTest makes a new fixture object for each test, so each test gets its own folder and
    // sees no output of another.
    testsupport::TempDir temp_{"assetcheck"};
    std::string dir_;
};

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST_F(AssetCheckTest, GoodFilesGiveOneSummaryEachAndStatusZero) {
    const ToolRun r = run("map_zstd.tmx tiles.png ../render/sheet_format3.plist audio/beep.ogg");
    EXPECT_EQ(r.status, 0);
    // The streamed message is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(r.err.empty()) << r.err.front();
    // Stops the test here on a wrong count, because the lines below index r.out up to 3.
    ASSERT_EQ(r.out.size(), 4u);
    const std::string& map = r.out[0];
    // The parts are matched as plain substrings: the order of keys inside a part matters, while
    // whatever stands between two parts is free. The notes part also shows that a newline in a
    // property is written as an escape, which keeps a summary on one line.
    for (const char* part :
         {"\"file\":\"map_zstd.tmx\"", "\"kind\":\"map\"", "\"size\":[6,4]", "\"tileSize\":[16,16]",
          "{\"name\":\"ground\",\"size\":[6,4]", "\"name\":\"deco\"", "\"source\":\"big.tsx\"",
          // object rectangles converted to points with the group offset
          "\"id\":1,\"name\":\"start\",\"type\":\"Player\",\"rect\":[12,6,8,8]",
          "\"name\":\"tilted\",\"type\":\"\",\"rect\":[5.25,25,10,4],\"rotation\":30,\"visible\":false",
          "\"notes\":\"first line\\nsecond line\"", "\"speed\":2.5", "\"flipX\":1"})
        EXPECT_TRUE(contains(map, part)) << part << "\n" << map;
    EXPECT_TRUE(contains(r.out[1], "\"kind\":\"texture\",\"size\":[72,36]")) << r.out[1];
    EXPECT_TRUE(contains(r.out[2], "\"kind\":\"sheet\"")) << r.out[2];
    EXPECT_TRUE(contains(r.out[2], "\"rotated\":true")) << r.out[2];
    EXPECT_TRUE(contains(r.out[3], "\"kind\":\"sound\"")) << r.out[3];
}

TEST_F(AssetCheckTest, EachBadFileGetsOneLineAndStatusOne) {
    // The good texture stands second among the bad files, so its summary shows that a refused file
    // does not stop the ones after it.
    const ToolRun r =
        run("../render/sheet_nan_format.plist tiles.png not_a_picture.png audio/not_a_sound.mp3 missing.tmx notes.txt");
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.out.size(), 1u);  // the good texture
    EXPECT_TRUE(contains(r.out[0], "tiles.png"));
    const struct {
        const char* file;
        const char* reason;
    } expected[] = {{"../render/sheet_nan_format.plist", "format nan is not one of 0 to 3"},
                    {"not_a_picture.png", "not a PNG"},
                    {"audio/not_a_sound.mp3", "not a sound"},
                    {"missing.tmx", "not found"},
                    {"notes.txt", "unknown file type"}};
    ASSERT_EQ(r.err.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        // rfind with position 0 can match only at the start, so this is a prefix test: the line
        // must begin with the file name as it was given, and the lines must come in the order of
        // the arguments.
        EXPECT_EQ(r.err[i].rfind(std::string(expected[i].file) + ": ", 0), 0u) << r.err[i];
        EXPECT_TRUE(contains(r.err[i], expected[i].reason)) << r.err[i];
    }
}

// Music longer than the effects' cap passes as the game plays it (streamed); an effect is
// checked as an effect too.
TEST_F(AssetCheckTest, TheGamesSoundsPassAsTheGamePlaysThem) {
    const ToolRun r = run("'" + testsupport::assetPath("sounds/BGM_Title.mp3") + "' '" +
                          testsupport::assetPath("sounds/SE_Jump.mp3") + "'");
    // The status can be wrong while standard error is empty, so the message checks for that before
    // it calls front().
    EXPECT_EQ(r.status, 0) << (r.err.empty() ? "" : r.err.front());
    EXPECT_EQ(r.out.size(), 2u);
}

// FIFOs given as each kind of file are refused at once (opening one for reading would wait for
// a writer for ever): one line each, status 1, well within the time limit.
TEST_F(AssetCheckTest, FifosOfEveryKindAreRefusedWithoutBlocking) {
    // One name for each kind that kindForFile knows, with ".pvr.ccz" as a second texture, so each
    // loader's way of opening a file is tried.
    const std::vector<std::string> names = {"pipe.plist", "pipe.png", "pipe.pvr.ccz", "pipe.ttf",
                                            "pipe.mp3",   "pipe.tmx", "pipe.fnt"};
    std::vector<std::string> argv = {ASSETCHECK_PATH};
    for (const std::string& name : names) {
        ASSERT_EQ(mkfifo((dir_ + "/" + name).c_str(), 0600), 0) << name;
        argv.push_back(dir_ + "/" + name);
    }
    // Started with a time limit instead of through run(), whose std::system call would wait for as
    // long as the tool blocks.
    const testsupport::BoundedResult run = testsupport::runProgramBounded(argv, 30.0, dir_ + "/out", dir_ + "/err");
    ASSERT_TRUE(run.exited) << run.describe();
    EXPECT_EQ(run.status, 1);
    const std::vector<std::string> errors = readLines(dir_ + "/err");
    ASSERT_EQ(errors.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        // argv[0] is the program itself, so the file of error line i is argv[i + 1].
        EXPECT_EQ(errors[i].rfind(argv[i + 1] + ": ", 0), 0u) << errors[i];
        EXPECT_TRUE(contains(errors[i], "not a regular file")) << errors[i];
    }
}

TEST_F(AssetCheckTest, RenderedMapMatchesTiledsRasterizer) {
    const std::string png = dir_ + "/map.png";
    const ToolRun r = run("--render '" + png + "' map_base64.tmx");
    ASSERT_EQ(r.status, 0) << (r.err.empty() ? "" : r.err.front());
    // False when either the reading or the decoding fails; the error text is dropped, so a failure
    // shows only which of the two pictures it was.
    const auto decode = [](const std::string& path, engine::ImageRGBA& image) {
        std::vector<uint8_t> bytes;
        std::string error;
        return engine::FileUtils::readFileAtPath(path, bytes) &&
               engine::decodeImage(bytes.data(), bytes.size(), image, &error);
    };
    engine::ImageRGBA ours, reference;
    ASSERT_TRUE(decode(png, ours));
    ASSERT_TRUE(decode(testsupport::fixturePath("tmx/map_tmxrasterizer.png"), reference));
    ASSERT_EQ(ours.width, 96);  // one texture pixel per map pixel
    ASSERT_EQ(ours.height, 64);
    EXPECT_EQ(tmxtest::countUnmatchedPixels(ours.pixels.data(), reference.pixels.data(), reference.width, 96, 64), 0);
}

// A wrong command line gives status 2 and no summary, apart from the status 1 of a file that was
// refused. The cases are no file at all, an unknown option, --render with two files, and a zero
// for --csf.
TEST_F(AssetCheckTest, UsageErrors) {
    for (const char* arguments :
         {"", "--bogus map_csv.tmx", "--render a.png map_csv.tmx tiles.png", "--csf 0 map_csv.tmx"}) {
        SCOPED_TRACE(arguments);
        const ToolRun r = run(arguments);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.out.empty());
        EXPECT_FALSE(r.err.empty());
    }
    // This command line is well formed, so the failure comes from renderAsset, which refuses the
    // kind of file, and counts as a bad file with status 1.
    const ToolRun r = run("--render '" + dir_ + "/x.png' tiles.png");  // not a map or sheet
    EXPECT_EQ(r.status, 1);
    ASSERT_EQ(r.err.size(), 1u);
    EXPECT_TRUE(contains(r.err[0], "--render draws maps"));
}

}  // namespace
