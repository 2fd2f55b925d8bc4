// Files the fuzz harnesses once crashed or misled the engine with. Each is refused (or its bad
// part dropped) with one error line, and nothing of it is kept.
#include <engine/BMFont.h>
#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/Log.h>
#include <engine/Ref.h>
#include <engine/TMXTiledMap.h>
#include <engine/UserDefault.h>

#include "BoundedRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace engine;

namespace {

class FuzzRegressionTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("fuzz")});
        Director::getInstance()->setContentScaleFactor(2.0f);
        previousSink_ = setLogSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors_.push_back(line);
        });
    }
    void TearDown() override {
        engine::shutdown();
        FileUtils::destroyInstance();
        setLogSink(previousSink_);
    }

    static std::string readFixture(const std::string& name) {
        std::string text;
        EXPECT_TRUE(FileUtils::getInstance()->readString(name, text)) << name;
        return text;
    }

    std::vector<std::string> errors_;
    LogSink previousSink_;
};

// Sizes pinned at the limit of long long overflowed the "inside its page" sum, so the glyphs
// were accepted with absurd sizes. They are dropped now; the sound glyph stays.
TEST_F(FuzzRegressionTest, BMFontGlyphWithHugeSizeIsDropped) {
    BMFont font;
    std::string error, warnings;
    ASSERT_TRUE(BMFont::parse(readFixture("bmfont_glyph_size_overflow.fnt"), font, &error, &warnings)) << error;
    EXPECT_EQ(font.findGlyph('0'), nullptr);  // width beyond long long
    EXPECT_EQ(font.findGlyph('1'), nullptr);  // height beyond long long
    ASSERT_NE(font.findGlyph('2'), nullptr);
    EXPECT_EQ(font.findGlyph('2')->width, 6);
    EXPECT_EQ(font.getGlyphCount(), 1u);
    EXPECT_EQ(warnings.rfind("2 glyph(s) dropped", 0), 0u) << warnings;
}

// Offsets and object sizes beyond float range turned into infinite positions for the game.
TEST_F(FuzzRegressionTest, TMXWithCoordinatesBeyondRangeIsRefused) {
    struct Case {
        const char* file;
        const char* reason;  // part of the one error line
    };
    const Case cases[] = {
        {"tmx_huge_group_offset.tmx", "object group 'trigger' offset or opacity is not a number in range"},
        {"tmx_huge_layer_offset.tmx", "layer 'ground' offset or opacity is not a number in range"},
        {"tmx_huge_object_height.tmx", "has a position, size or rotation that is not a number in range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        errors_.clear();
        EXPECT_EQ(TMXTiledMap::create(c.file), nullptr);
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_EQ(errors_[0].rfind(std::string("TMX: ") + c.file + ": ", 0), 0u) << errors_[0];
        EXPECT_NE(errors_[0].find(c.reason), std::string::npos) << errors_[0];
    }
}

// SDL_image's PNG reader ignores short reads, so libpng re-read the last chunk of this file
// (cut short after a tRNS chunk) for ever. Chunks that do not reach IEND are refused first.
TEST_F(FuzzRegressionTest, PNGEndingInsideItsChunksIsRefusedWithoutLooping) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(FileUtils::getInstance()->readData("png_truncated_after_trns.png", bytes));
    const testsupport::BoundedResult run = testsupport::runBounded(
        [&] {
            ImageRGBA image;
            std::string error;
            const bool refused = !decodeImage(bytes.data(), bytes.size(), image, &error) &&
                                 error.find("PNG is truncated") != std::string::npos;
            return refused ? 0 : 1;
        },
        5.0);
    EXPECT_TRUE(run.exited && run.status == 0) << run.describe();
}

// A store whose header names a newer write format (byte 18) opens read-only in SQLite whatever
// its permissions: it passed every check and then failed each save. It is now left alone as an
// unwritable store, with one line, and the values of the session live in memory.
TEST_F(FuzzRegressionTest, StoreWithANewerWriteFormatIsLeftAloneAndValuesLiveInMemory) {
    const testsupport::TempDir folder("fuzz-store");
    const std::string path = folder / "UserDefault.sqlite";
    std::vector<uint8_t> original;
    ASSERT_TRUE(FileUtils::getInstance()->readData("store_write_version_113.sqlite", original));
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(original.data()), static_cast<std::streamsize>(original.size()));
    FileUtils::getInstance()->setWritablePath(folder.path());
    UserDefault* store = UserDefault::getInstance();
    EXPECT_FALSE(store->isPersistent());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("readonly"), std::string::npos) << errors_[0];
    store->setIntegerForKey("bestScore1", 4321);
    EXPECT_TRUE(store->flush());
    EXPECT_EQ(store->getIntegerForKey("bestScore1", 0), 4321);
    UserDefault::destroyInstance();
    std::vector<uint8_t> after;
    ASSERT_TRUE(FileUtils::readFileAtPath(path, after));
    EXPECT_EQ(after, original) << "the file is untouched";
    EXPECT_EQ(errors_.size(), 1u);
}

}  // namespace
