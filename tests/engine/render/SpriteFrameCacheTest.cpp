/*
 * Checks how sprite sheets become named frames over a shared texture: parsing, refusal of bad
 * input, ownership of names, and when the texture's pixels are read, dropped and read again. The
 * tests load sheets into the `SpriteFrameCache` singleton, look frames up by name and compare them
 * with fixed tables or with the decoded fixture picture. Tests that look at device textures give
 * `TextureCache` a local recording backend, which has to be detached before it goes out of scope.
 * Asking a texture for its handle stands in for drawing it, and that call is what triggers a
 * pending read.
 */
#include "RecordingBackend.h"
#include "RenderTestSupport.h"
#include "TestSupport.h"

#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

using engine::Rect;
using engine::Size;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Vec2;

namespace {

struct Rgba {
    uint8_t r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};
// Lets a failed comparison print the colour. The casts are needed because a stream writes
// `uint8_t` as a character.
std::ostream& operator<<(std::ostream& os, const Rgba& c) {
    return os << "(" << int(c.r) << "," << int(c.g) << "," << int(c.b) << "," << int(c.a) << ")";
}

// The colours make_fixtures.py paints into the quadrants of its pictures.
const Rgba RED{220, 40, 40, 255}, GREEN{40, 200, 60, 255}, BLUE{40, 60, 220, 255}, YELLOW{240, 220, 40, 255};

// What every sheet format describes for the fixture texture (pixels; points are half).
struct ExpectedFrame {
    const char* name;
    // Width and height are those of the upright picture even when `rotated` is set: "turned.png"
    // is listed as 16 x 8 but takes up 8 x 16 in the texture, from x 16 to 24, which is where
    // "trimmed.png" begins.
    Rect rectInPixels;
    bool rotated;
    Vec2 offsetInPixels;
    Size originalSizeInPixels;
};
const ExpectedFrame EXPECTED[] = {
    {"plain.png", Rect(0, 0, 16, 8), false, Vec2(0, 0), Size(16, 8)},
    {"turned.png", Rect(16, 0, 16, 8), true, Vec2(0, 0), Size(16, 8)},
    {"trimmed.png", Rect(24, 0, 8, 8), false, Vec2(4, 4), Size(16, 16)},
    {"white.png", Rect(32, 0, 8, 8), false, Vec2(0, 0), Size(8, 8)},
    {"square.png", Rect(40, 0, 16, 16), false, Vec2(0, 0), Size(16, 16)},
};

// The sheets and textures go before the backend that made them, on any way out of a test.
struct DetachTexturesOnExit {
    // Frames go first because they hold textures, then the texture cache's own references, and the
    // drain frees what was only autoreleased. The backend is detached last, so it is still in
    // place while its textures are destroyed.
    ~DetachTexturesOnExit() {
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
        engine::AutoreleasePool::drain();
        engine::TextureCache::getInstance()->setRenderBackend(nullptr);
    }
};

class SheetTest : public rendertest::RenderFixture {
protected:
    // The cache is one object for the whole process, so frames a test adds stay until something
    // removes them.
    SpriteFrameCache& cache() { return *SpriteFrameCache::getInstance(); }
    // Gives null for a name that is not loaded, which the tests use to check absence.
    SpriteFrame* frame(const char* name) { return cache().getSpriteFrameByName(name); }
    // The fixture sheet's picture, decoded as a plain load decodes it.
    static void decodeSheetPicture(engine::ImageRGBA& picture) {
        // Reads by fixture path and not through the asset roots or the texture cache, so the
        // result is independent of the code under test. The asserts only leave this function,
        // which is why callers wrap it in `ASSERT_NO_FATAL_FAILURE`.
        std::vector<uint8_t> file;
        ASSERT_TRUE(engine::FileUtils::readFileAtPath(testsupport::fixturePath("render/sheet.png"), file));
        ASSERT_TRUE(engine::decodeImage(file.data(), file.size(), picture, nullptr));
    }
};

// The texel a frame shows near one of its corners (0 bl, 1 br, 2 tl, 3 tr), sampled half a
// texel inside the corner from the decoded fixture texture.
Rgba texelNearCorner(const engine::ImageRGBA& image, const SpriteFrame& f, int corner) {
    // Example on the 64 x 32 picture: a bottom-left corner at u 0, v 0.25 is the point (0, 8).
    // With the frame's centre at (8, 4) it moves to (0.5, 7.5), so the texel read is column 0, row
    // 7, at byte (7 * 64 + 0) * 4 = 1792.
    float u[4];
    float v[4];
    f.getTexCoords(u, v);
    float centreU = (u[0] + u[1] + u[2] + u[3]) / 4;
    float centreV = (v[0] + v[1] + v[2] + v[3]) / 4;
    float x = u[corner] * image.width;
    float y = v[corner] * image.height;
    // A corner lies on the border between texels, and truncating it could pick a neighbouring
    // frame's texel: y 8 would give row 8, just past a frame covering rows 0 to 7. Stepping
    // towards the centre also works for turned frames, where the bottom-left corner is not the
    // region's lower left.
    x += (centreU * image.width > x ? 0.5f : -0.5f);
    y += (centreV * image.height > y ? 0.5f : -0.5f);
    size_t index = (static_cast<size_t>(y) * static_cast<size_t>(image.width) + static_cast<size_t>(x)) * 4;
    const uint8_t* p = &image.pixels[index];
    return {p[0], p[1], p[2], p[3]};
}

TEST_F(SheetTest, EveryFormatGivesTheSameFramesInPoints) {
    engine::ImageRGBA image;
    ASSERT_NO_FATAL_FAILURE(decodeSheetPicture(image));

    for (const char* sheet : {"sheet_format0.plist", "sheet_format1.plist", "sheet_format2.plist",
                              "sheet_format3.plist", "sheet_pvr.plist"}) {
        SCOPED_TRACE(sheet);
        rendertest::LogCapture log;
        ASSERT_TRUE(cache().addSpriteFramesWithFile(sheet));
        EXPECT_TRUE(log.errors().empty());
        // The sheets of formats 0 and 1 are expected to lack "turned.png", and to load without an
        // error about it.
        const bool canRotate =
            std::string(sheet) != "sheet_format0.plist" && std::string(sheet) != "sheet_format1.plist";
        for (const ExpectedFrame& e : EXPECTED) {
            SCOPED_TRACE(e.name);
            SpriteFrame* f = frame(e.name);
            if (e.rotated && !canRotate) {
                EXPECT_EQ(f, nullptr);
                continue;
            }
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->getRectInPixels(), e.rectInPixels);
            EXPECT_EQ(f->isRotated(), e.rotated);
            EXPECT_EQ(f->getOffsetInPixels(), e.offsetInPixels);
            EXPECT_EQ(f->getOriginalSizeInPixels(), e.originalSizeInPixels);
            // Points are pixels ÷ the content scale factor of 2.
            EXPECT_EQ(f->getRect(), Rect(e.rectInPixels.origin.x / 2, e.rectInPixels.origin.y / 2,
                                         e.rectInPixels.size.width / 2, e.rectInPixels.size.height / 2));
            EXPECT_EQ(f->getOffset(), Vec2(e.offsetInPixels.x / 2, e.offsetInPixels.y / 2));
            EXPECT_EQ(f->getOriginalSize(), Size(e.originalSizeInPixels.width / 2, e.originalSizeInPixels.height / 2));
            EXPECT_EQ(f->getTexture()->getPixelsWide(), 64);
            EXPECT_EQ(f->getTexture()->getPixelsHigh(), 32);
        }
        // The quadrant pictures must come out upright whether stored plain or turned.
        for (const char* name : {"plain.png", "turned.png", "square.png"}) {
            SpriteFrame* f = frame(name);
            // Only "turned.png" in formats 0 and 1 can be missing here without a failure: the loop
            // above has already required the other frames.
            if (!f) continue;
            SCOPED_TRACE(name);
            EXPECT_EQ(texelNearCorner(image, *f, 0), BLUE);
            EXPECT_EQ(texelNearCorner(image, *f, 1), YELLOW);
            EXPECT_EQ(texelNearCorner(image, *f, 2), RED);
            EXPECT_EQ(texelNearCorner(image, *f, 3), GREEN);
        }
        // The sheets use the same frame names, so each one is removed before the next loads.
        // Otherwise a frame left from the previous sheet could satisfy the checks.
        cache().removeSpriteFramesFromFile(sheet);
        EXPECT_EQ(frame("plain.png"), nullptr);
        EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded(sheet));
    }
}

// A bad frame costs only itself: the load still returns true and "good.png" is there. The turned
// case needs its sides swapped before the bounds check. On a texture 32 pixels high, a 16 x 8
// frame at y 20 would end at 28 if upright, but at 36 when turned.
TEST_F(SheetTest, FrameOutsideItsTextureIsRefusedAndTheRestLoads) {
    rendertest::LogCapture log;
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheet_outside.plist"));
    EXPECT_NE(frame("good.png"), nullptr);
    EXPECT_EQ(frame("outside.png"), nullptr);
    // Fits as 16 x 8 but not as the 8 x 16 region a turned frame covers.
    EXPECT_EQ(frame("turned_outside.png"), nullptr);
    EXPECT_TRUE(log.hasError({"SHEET", "sheet_outside.plist", "'outside.png'", "outside"}));
    EXPECT_TRUE(log.hasError({"SHEET", "sheet_outside.plist", "'turned_outside.png'", "outside"}));
    // One error for each refused frame and none for the sheet as a whole.
    EXPECT_EQ(log.errors().size(), 2u);
}

TEST_F(SheetTest, MissingTextureRefusesTheSheet) {
    rendertest::LogCapture log;
    EXPECT_FALSE(cache().addSpriteFramesWithFile("sheet_missing_texture.plist"));
    EXPECT_EQ(frame("lonely.png"), nullptr);
    EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded("sheet_missing_texture.plist"));
    // Counted before the next sheet is tried, since that failure may log to the same capture.
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_TRUE(log.hasError({"SHEET", "sheet_missing_texture.plist", "no_such_texture.png"}));

    EXPECT_FALSE(cache().addSpriteFramesWithFile("no_such_sheet.plist"));
}

// Preloading a sheet's texture says nothing; the load that follows gives the frames and the
// errors it gives without it, the texture decoded ahead included.
TEST_F(SheetTest, PreloadingATextureChangesNothingTheLoadShows) {
    const struct {
        const char* sheet;
        const char* frameName;
        // Zero also means that the load must succeed and the frame must exist; 1 means that it
        // must return false and leave no frame.
        size_t errors;
    } cases[] = {
        {"sheet_format2.plist", "plain.png", 0},
        {"sheet_pvr.plist", "plain.png", 0},
        {"sheet_missing_texture.plist", "lonely.png", 1},
        {"no_such_sheet.plist", "plain.png", 1},
    };
    rendertest::RecordingBackend backend;
    engine::TextureCache::getInstance()->setRenderBackend(&backend);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        rendertest::LogCapture preloadLog;
        cache().preloadTextureOfFile(c.sheet);
        // `front()` is evaluated only when the expectation fails, and then there is at least one
        // line.
        EXPECT_TRUE(preloadLog.lines().empty()) << preloadLog.lines().front();
        // A fresh capture, so that the count covers the load alone. An error met during the
        // preload has to appear here and not earlier.
        rendertest::LogCapture log;
        EXPECT_EQ(cache().addSpriteFramesWithFile(c.sheet), c.errors == 0);
        EXPECT_EQ(log.errors().size(), c.errors);
        EXPECT_EQ(frame(c.frameName) != nullptr, c.errors == 0);
        if (SpriteFrame* loaded = frame(c.frameName)) {
            const engine::Texture2D* texture = loaded->getTexture();
            // The expected pixels are decoded from the file the texture names itself, because the
            // sheets in the table need not share one picture.
            std::vector<uint8_t> file;
            engine::ImageRGBA expected;
            ASSERT_TRUE(engine::FileUtils::readFileAtPath(texture->getPath(), file));
            ASSERT_TRUE(engine::decodeImage(file.data(), file.size(), expected, nullptr));
            EXPECT_EQ(backend.pixels[texture->getHandle()], expected.pixels);
        }
        // Both caches are emptied so that the next case cannot find "plain.png" or a texture left
        // by this one.
        cache().removeSpriteFrames();
        engine::TextureCache::getInstance()->removeAllTextures();
    }
    // `backend` is local to this test, so the singleton must let go of it before the test returns.
    engine::TextureCache::getInstance()->setRenderBackend(nullptr);
    engine::AutoreleasePool::drain();
}

TEST_F(SheetTest, SheetsShareNamesAndRemovalTakesOnlyOwnFrames) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheet_first.plist"));
    EXPECT_EQ(frame("shared.png")->getRectInPixels(), Rect(0, 0, 16, 8));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheet_second.plist"));
    // The later sheet's frame replaced the earlier one of the same name.
    EXPECT_EQ(frame("shared.png")->getRectInPixels(), Rect(40, 0, 16, 16));
    EXPECT_NE(frame("first_only.png"), nullptr);
    EXPECT_NE(frame("second_only.png"), nullptr);
    // Both sheets use one texture, loaded once.
    EXPECT_EQ(frame("first_only.png")->getTexture(), frame("second_only.png")->getTexture());
    EXPECT_EQ(engine::TextureCache::getInstance()->getTextureCount(), 1u);

    // "shared.png" now belongs to the second sheet, so removing the first takes only
    // "first_only.png". Going by the names listed in the first sheet's file would wrongly take
    // both.
    cache().removeSpriteFramesFromFile("sheet_first.plist");
    EXPECT_EQ(frame("first_only.png"), nullptr);
    ASSERT_NE(frame("shared.png"), nullptr) << "owned by the second sheet now";
    EXPECT_EQ(frame("shared.png")->getRectInPixels(), Rect(40, 0, 16, 16));
    EXPECT_NE(frame("second_only.png"), nullptr);

    // A removed sheet loads again.
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheet_first.plist"));
    EXPECT_NE(frame("first_only.png"), nullptr);
    // Loading the first sheet again moved "shared.png" back to it, so this removal leaves that
    // frame alone and its rectangle is again the first sheet's 16 x 8.
    cache().removeSpriteFramesFromFile("sheet_second.plist");
    EXPECT_EQ(frame("second_only.png"), nullptr);
    EXPECT_EQ(frame("shared.png")->getRectInPixels(), Rect(0, 0, 16, 8));
    EXPECT_EQ(cache().getSpriteFrameNames(), (std::vector<std::string>{"first_only.png", "shared.png"}));
}

// A sheet nothing draws from gives up its texture's pixels and keeps its frames; the texture
// reads them back, the same, when next drawn, after a preload or without one. Whatever holds a
// frame or the texture itself keeps the pixels.
TEST_F(SheetTest, UnusedSheetsGiveUpTheirPixelsUntilDrawnAgain) {
    rendertest::RecordingBackend backend;
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    textures->setRenderBackend(&backend);
    // Declared after `backend`, so it is destroyed before it, also when a failed assert leaves the
    // test early.
    const DetachTexturesOnExit detach;
    engine::ImageRGBA picture;
    ASSERT_NO_FATAL_FAILURE(decodeSheetPicture(picture));

    struct Holding {
        const char* what;
        // When set, it is called after the sheet has loaded. A returned object is kept in `holder`
        // for the length of the check.
        std::function<engine::Ref*()> hold;  // null: nothing holds the sheet
    };
    const Holding holdings[] = {
        {"nothing", nullptr},
        {"a sprite of one of its frames", [] { return engine::Sprite::createWithSpriteFrameName("shared.png"); }},
        {"the texture itself",
         [] {
             // This sprite uses the texture without using any of the sheet's frames, so counting
             // holders of frames alone would miss it.
             return engine::Sprite::createWithTexture(
                 SpriteFrameCache::getInstance()->getSpriteFrameByName("shared.png")->getTexture());
         }},
        {"a frame added by name over its texture",
         [] {
             SpriteFrame* loose = SpriteFrame::createWithTexture(
                 SpriteFrameCache::getInstance()->getSpriteFrameByName("shared.png")->getTexture(), Rect(0, 0, 4, 4));
             SpriteFrameCache::getInstance()->addSpriteFrame(loose, "loose.png");
             // Nothing is returned because the cache itself holds the loose frame. That frame came
             // from no sheet, yet it still draws from the texture, so the pixels must stay.
             return nullptr;
         }},
    };
    for (const Holding& holding : holdings) {
        SCOPED_TRACE(holding.what);
        ASSERT_TRUE(cache().addSpriteFramesWithFile("sheet_first.plist"));
        engine::RefPtr<engine::Ref> holder(holding.hold ? holding.hold() : nullptr);
        // Ends the temporary references left by loading and by `hold`. After this only the caches
        // and `holder` keep objects alive, so "nothing" really means unused.
        engine::AutoreleasePool::drain();
        engine::Texture2D* texture = frame("shared.png")->getTexture();
        // The backend's count runs on across the cases, so only the difference is compared.
        const int destroyed = backend.destroyed;
        // Taken from `hold` and not from `holder`, which is also null in the loose-frame case
        // although the texture is in use there.
        const bool unused = !holding.hold;
        EXPECT_EQ(cache().unloadUnusedSheetPixels(), unused ? 1 : 0);
        EXPECT_EQ(texture->isUnloaded(), unused);
        EXPECT_EQ(backend.destroyed - destroyed, unused ? 1 : 0);
        // Covers both outcomes: a sheet already unloaded is not counted twice, and a held one is
        // still kept.
        EXPECT_EQ(cache().unloadUnusedSheetPixels(), 0) << "nothing left to unload";
        ASSERT_NE(frame("first_only.png"), nullptr) << "the frames stay";
        // Not a plain getter: on an unloaded texture this call reads the file and makes a new
        // device texture. `isUnloaded` therefore has to be checked both before and after it.
        ASSERT_NE(texture->getHandle(), nullptr);
        EXPECT_FALSE(texture->isUnloaded());
        EXPECT_EQ(backend.pixels[texture->getHandle()], picture.pixels);
        holder.reset();
        cache().removeSpriteFrames();
        textures->removeAllTextures();
        engine::AutoreleasePool::drain();
    }

    // Read back ahead on a worker; and a file gone since costs one line and draws nothing.
    const testsupport::TempDir temp("unloadsheet");
    for (const char* name : {"sheet_first.plist", "sheet.png"})
        std::filesystem::copy_file(testsupport::fixturePath(std::string("render/") + name), temp / name);
    // From here the sheet and its picture are found only in the temporary directory, so deleting
    // the copy really takes the file away.
    engine::FileUtils::getInstance()->setAssetRoots({temp.path()});
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheet_first.plist"));
    engine::AutoreleasePool::drain();
    engine::Texture2D* texture = frame("shared.png")->getTexture();
    ASSERT_EQ(cache().unloadUnusedSheetPixels(), 1);
    // Starts the read for unloaded textures ahead of the draw; the `getHandle` call below then has
    // to give the complete picture.
    textures->preloadUnloadedTextures();
    EXPECT_EQ(backend.pixels[texture->getHandle()], picture.pixels);
    // Unloaded once more, this time with no preload, so the next `getHandle` needs the file that
    // is about to disappear.
    ASSERT_EQ(cache().unloadUnusedSheetPixels(), 1);
    std::filesystem::remove(temp / "sheet.png");
    rendertest::LogCapture log;
    EXPECT_EQ(texture->getHandle(), nullptr);
    // The second call must neither try the file again nor log again, or a lost file would cost one
    // error for each draw.
    EXPECT_EQ(texture->getHandle(), nullptr);
    ASSERT_EQ(log.errors().size(), 1u) << "read once, not on every draw";
    EXPECT_NE(log.errors()[0].find("sheet.png"), std::string::npos) << log.errors()[0];
}

// A sheet whose pixels wait for its first draw has all its frames at once, over a texture of the
// file's size that nothing has been made for yet; the first draw reads the same pixels a plain
// load would have. A preload already begun is finished instead; the read-back of unloaded sheets
// leaves it unread; a file that cannot be read refuses the sheet at once, with one line naming it.
TEST_F(SheetTest, ASheetReadOnFirstDrawHasItsFramesNowAndItsPixelsWhenDrawn) {
    rendertest::RecordingBackend backend;
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    textures->setRenderBackend(&backend);
    const DetachTexturesOnExit detach;
    engine::ImageRGBA picture;
    ASSERT_NO_FATAL_FAILURE(decodeSheetPicture(picture));

    for (const bool preloaded : {false, true}) {
        SCOPED_TRACE(preloaded ? "a preload begun before" : "no preload");
        if (preloaded) cache().preloadTextureOfFile("sheet_first.plist");
        ASSERT_TRUE(cache().addSpriteFramesReadingPixelsOnFirstDraw("sheet_first.plist"));
        ASSERT_NE(frame("first_only.png"), nullptr);
        EXPECT_EQ(frame("first_only.png")->getRectInPixels(), Rect(32, 0, 8, 8));
        engine::Texture2D* texture = frame("shared.png")->getTexture();
        // The size is known while the pixels are still unread, which the frames need for their
        // bounds checks and texture coordinates.
        EXPECT_EQ(texture->getPixelsWide(), picture.width);
        EXPECT_EQ(texture->getPixelsHigh(), picture.height);
        // With a preload begun, loading finishes it and the texture is complete at once: one
        // device texture before any draw. Without one there are none until `getHandle` below.
        EXPECT_EQ(texture->isUnloaded(), !preloaded);
        EXPECT_EQ(backend.pixels.size(), preloaded ? 1u : 0u) << "device textures made before any draw";
        ASSERT_NE(texture->getHandle(), nullptr);
        EXPECT_FALSE(texture->isUnloaded());
        EXPECT_EQ(backend.pixels[texture->getHandle()], picture.pixels);
        cache().removeSpriteFrames();
        textures->removeAllTextures();
        engine::AutoreleasePool::drain();
        // The recorder's map is cleared by hand so that the count of device textures starts from
        // zero on the next pass.
        backend.pixels.clear();
    }

    const testsupport::TempDir temp("unreadsheet");
    std::filesystem::copy_file(testsupport::fixturePath("render/sheet_first.plist"), temp / "sheet_first.plist");
    engine::FileUtils::getInstance()->setAssetRoots({temp.path()});
    // Whether the read-back began shows once the file is gone: only a begun one still has pixels.
    for (const bool drawnBefore : {false, true}) {
        SCOPED_TRACE(drawnBefore ? "drawn, then unloaded" : "never drawn");
        std::filesystem::copy_file(testsupport::fixturePath("render/sheet.png"), temp / "sheet.png",
                                   std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(cache().addSpriteFramesReadingPixelsOnFirstDraw("sheet_first.plist"));
        engine::AutoreleasePool::drain();
        engine::Texture2D* texture = frame("shared.png")->getTexture();
        // Drawing and then unloading puts the texture in the other state: its pixels are gone, but
        // they have been read once. Only this state is picked up by `preloadUnloadedTextures`.
        if (drawnBefore) {
            ASSERT_NE(texture->getHandle(), nullptr);
            ASSERT_EQ(cache().unloadUnusedSheetPixels(), 1);
        }
        // `isUnread` means never read so far, which is narrower than `isUnloaded`: a drawn and
        // then unloaded texture is unloaded but not unread.
        EXPECT_EQ(texture->isUnread(), !drawnBefore);
        textures->preloadUnloadedTextures();
        // Removed after the preload call and before the draw. The texture drawn before has its
        // read already begun and gets a handle; the unread one looks for the file only now, gets
        // null and logs one error.
        std::filesystem::remove(temp / "sheet.png");
        rendertest::LogCapture log;
        EXPECT_EQ(texture->getHandle() != nullptr, drawnBefore);
        EXPECT_EQ(log.errors().size(), drawnBefore ? 0u : 1u);
        cache().removeSpriteFrames();
        textures->removeAllTextures();
        engine::AutoreleasePool::drain();
    }
    struct Fault {
        const char* what;
        const char* textureBytes;  // null: no texture file
    };
    for (const Fault& fault : {Fault{"no texture file", nullptr}, Fault{"not a picture", "not a picture at all"}}) {
        SCOPED_TRACE(fault.what);
        // Clears what the previous case left; removing a file that does not exist is not an error.
        std::filesystem::remove(temp / "sheet.png");
        // The stream is a temporary, so it is closed and its bytes are written by the end of this
        // statement, before the load reads the file.
        if (fault.textureBytes) std::ofstream(temp / "sheet.png", std::ios::binary) << fault.textureBytes;
        rendertest::LogCapture log;
        // Putting off the pixels must not put off the failure: the picture's size is needed now,
        // so a missing or unreadable file refuses the sheet here and not at the first draw.
        EXPECT_FALSE(cache().addSpriteFramesReadingPixelsOnFirstDraw("sheet_first.plist"));
        EXPECT_EQ(frame("shared.png"), nullptr);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find("sheet"), std::string::npos) << log.errors()[0];
    }
}

TEST_F(SheetTest, BadFrameEntriesAreSkippedOneByOne) {
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    // Builds one frame entry from key and text pairs. The values stay strings, as the cache parses
    // the brace notation itself.
    auto entry = [](std::initializer_list<std::pair<const char*, const char*>> pairs) {
        engine::ValueMap map;
        for (const auto& p : pairs) map[p.first] = engine::Value(p.second);
        return engine::Value(map);
    };
    engine::ValueMap frames;
    // The one valid entry. The seven after it fail for different reasons: a word for a number, a
    // missing height, a negative width, a start left of the texture, a width far beyond it, an
    // offset that is no pair, and a value that is no dictionary.
    frames["ok.png"] = entry({{"frame", "{{0,0},{8,8}}"}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}});
    frames["words.png"] = entry({{"frame", "{{0,0},{eight,8}}"}});
    frames["three.png"] = entry({{"frame", "{{0,0},{8}}"}});
    frames["negative.png"] = entry({{"frame", "{{0,0},{-8,8}}"}});
    frames["left_of_texture.png"] = entry({{"frame", "{{-1,0},{8,8}}"}});
    frames["huge.png"] = entry({{"frame", "{{0,0},{1e30,8}}"}});
    frames["bad_offset.png"] = entry({{"frame", "{{0,0},{8,8}}"}, {"offset", "{nan}"}});
    frames["not_a_dict.png"] = engine::Value("text");
    engine::ValueMap metadata;
    metadata["format"] = engine::Value(2);
    engine::ValueMap sheet;
    sheet["frames"] = engine::Value(frames);
    sheet["metadata"] = engine::Value(metadata);

    rendertest::LogCapture log;
    // Returns true although seven of the eight entries are refused; the errors are counted one per
    // entry.
    EXPECT_TRUE(cache().addSpriteFramesWithDictionary(sheet, texture, "made_up.plist"));
    EXPECT_EQ(cache().getSpriteFrameNames(), (std::vector<std::string>{"ok.png"}));
    EXPECT_EQ(log.errors().size(), 7u);
    EXPECT_TRUE(log.hasError({"made_up.plist", "'negative.png'", "negative"}));

    // An unknown format, unlike a bad entry, refuses the whole sheet, since it decides how the
    // entries are read.
    metadata["format"] = engine::Value(7);
    sheet["metadata"] = engine::Value(metadata);
    EXPECT_FALSE(cache().addSpriteFramesWithDictionary(sheet, texture, "made_up.plist"));
    EXPECT_TRUE(log.hasError({"made_up.plist", "format 7"}));
}

}  // namespace

namespace {

// Makes a sheet with the single valid frame "ok.png", so that only the format or the offset under
// test can cause a refusal. A null `format` leaves the key out altogether, which is different from
// an empty value.
engine::ValueMap sheetWithFormat(const engine::Value* format, const char* offset = "{0,0}") {
    engine::ValueMap entry;
    entry["frame"] = engine::Value("{{0,0},{8,8}}");
    entry["offset"] = engine::Value(offset);
    entry["sourceSize"] = engine::Value("{8,8}");
    engine::ValueMap frames;
    frames["ok.png"] = engine::Value(entry);
    engine::ValueMap metadata;
    if (format) metadata["format"] = *format;
    engine::ValueMap sheet;
    sheet["frames"] = engine::Value(frames);
    sheet["metadata"] = engine::Value(metadata);
    return sheet;
}

}  // namespace

TEST_F(SheetTest, TheFormatMustBeAWholeNumberFromZeroToThree) {
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    // -1 and 4 sit just outside the accepted range. A fraction must be refused and not cut down,
    // as 1.5 would otherwise pass for format 1. NaN has to be caught before any conversion to an
    // integer, which C++ leaves undefined for it.
    const struct {
        const char* what;
        bool present;
        engine::Value format;
        bool accepted;
    } cases[] = {
        {"absent", false, engine::Value(), false},
        {"NaN", true, engine::Value(std::nan("")), false},
        {"a fraction", true, engine::Value(1.5), false},
        {"a word", true, engine::Value("two"), false},
        {"negative", true, engine::Value(-1), false},
        {"four", true, engine::Value(4), false},
        {"an integer", true, engine::Value(2), true},
        {"a whole real", true, engine::Value(3.0), true},
        {"a number as text", true, engine::Value("1"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rendertest::LogCapture log;
        EXPECT_EQ(cache().addSpriteFramesWithDictionary(sheetWithFormat(c.present ? &c.format : nullptr), texture,
                                                        "made_up.plist"),
                  c.accepted);
        if (!c.accepted) {
            EXPECT_TRUE(log.hasError({"made_up.plist", "format"}));
        }
        // Each case uses the same sheet name and frame name, so the accepted ones are cleared away
        // before the next.
        cache().removeSpriteFrames();
    }
}

// C functions such as `strtof` follow the locale: where the decimal sign is a comma, they read
// "1.5" as 1 and stop at the point. Sheet files use the point everywhere, so parsing must not
// depend on the locale.
TEST_F(SheetTest, NumbersReadTheSameInACommaDecimalLocale) {
    engine::Texture2D* texture = engine::TextureCache::getInstance()->addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    testsupport::CommaDecimalLocale locale;
    // If the locale could not be set, the test would pass without showing anything, so it fails
    // here instead.
    ASSERT_TRUE(locale.active());
    const engine::Value format(1);
    ASSERT_TRUE(
        cache().addSpriteFramesWithDictionary(sheetWithFormat(&format, "{1.5,-0.5}"), texture, "made_up.plist"));
    ASSERT_NE(frame("ok.png"), nullptr);
    // Both numbers are exact in binary, so plain equality is enough.
    EXPECT_EQ(frame("ok.png")->getOffsetInPixels(), Vec2(1.5f, -0.5f));
}
