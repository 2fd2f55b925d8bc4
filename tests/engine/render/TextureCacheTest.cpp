/*
 * Exercises the texture cache from a first load to eviction, with textures made on a recording
 * backend, on an offscreen one and with no backend at all. Every test works on the instance from
 * getInstance(), so cached textures, pending preloads and the backend are state shared by all
 * calls. Pixels reach a backend through addImage, either from a fresh load or from an earlier
 * preloadImage. Tests that end by unsetting a backend first empty the cache, and drain the
 * autorelease pool while the backend object still exists.
 */
#include "RecordingBackend.h"
#include "RenderTestSupport.h"
#include "TestSupport.h"

#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/RenderBackends.h>
#include <engine/Sprite.h>
#include <engine/TextureCache.h>

#include <gtest/gtest.h>

#include <fstream>

using engine::TextureCache;

namespace {

class TextureCacheTest : public rendertest::RenderFixture {
protected:
    TextureCache& cache() { return *TextureCache::getInstance(); }
};

TEST_F(TextureCacheTest, LoadsOncePerFileInBothFormats) {
    rendertest::RecordingBackend backend;
    cache().setRenderBackend(&backend);
    engine::Texture2D* png = cache().addImage("sheet.png");
    ASSERT_NE(png, nullptr);
    EXPECT_NE(png->getHandle(), nullptr);
    EXPECT_EQ(cache().addImage("sheet.png"), png);
    EXPECT_EQ(cache().getTextureForKey("sheet.png"), png);
    EXPECT_EQ(cache().getTextureForKey(png->getPath()), png) << "the full path is the key";
    engine::Texture2D* ccz = cache().addImage("sheet.pvr.ccz");
    ASSERT_NE(ccz, nullptr);
    EXPECT_NE(ccz, png);
    // Pixel width and content size are in different units here: 64 pixels across give a content
    // width of 32.
    EXPECT_EQ(ccz->getPixelsWide(), 64);
    EXPECT_EQ(ccz->getContentSize(), engine::Size(32, 16));
    EXPECT_EQ(cache().getTextureCount(), 2u);

    cache().removeTextureForKey("sheet.png");
    EXPECT_EQ(cache().getTextureForKey("sheet.png"), nullptr);
    EXPECT_EQ(cache().getTextureCount(), 1u);
    // Leaving the cache drops only the cache's own reference. The pool is drained before counting
    // so that a pending autorelease cannot keep the texture alive; the .pvr.ccz one is still
    // cached, hence 1 and not 2.
    engine::AutoreleasePool::drain();
    EXPECT_EQ(backend.destroyed, 1) << "the removed texture freed its device texture";
    cache().removeAllTextures();
}

TEST_F(TextureCacheTest, RemovingUnusedKeepsTexturesInUse) {
    engine::RefPtr<engine::Sprite> holder(engine::Sprite::create("sheet.png"));
    ASSERT_TRUE(holder);
    ASSERT_NE(cache().addImage("sheet.pvr.ccz"), nullptr);
    // References waiting in the pool would count as use. Draining also leaves holder as the
    // sprite's owner, so the reset below frees the sprite, and with it the hold on its texture,
    // without another drain.
    engine::AutoreleasePool::drain();
    cache().removeUnusedTextures();
    EXPECT_NE(cache().getTextureForKey("sheet.png"), nullptr);
    EXPECT_EQ(cache().getTextureForKey("sheet.pvr.ccz"), nullptr);
    holder.reset();
    cache().removeUnusedTextures();
    EXPECT_EQ(cache().getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, BadFilesYieldNullWithOneLineNamingThem) {
    const testsupport::TempDir temp("texcache");
    const std::string& folder = temp.path();
    std::ofstream(folder + "/garbage.png") << "not a picture at all";
    std::ofstream(folder + "/cut.pvr.ccz") << "CCZ!\0\0";
    engine::FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("render"), folder});

    for (const char* name : {"garbage.png", "cut.pvr.ccz", "missing.png", "../escape.png"}) {
        SCOPED_TRACE(name);
        // Made anew for each name, so the count of one error applies to that file alone.
        rendertest::LogCapture log;
        EXPECT_EQ(cache().addImage(name), nullptr);
        ASSERT_EQ(log.errors().size(), 1u);
        // For "../escape.png" only "escape.png" is looked for, so the message may spell the
        // leading "../" differently.
        EXPECT_NE(log.errors()[0].find(name[0] == '.' ? "escape.png" : name), std::string::npos) << log.errors()[0];
    }
    EXPECT_EQ(cache().getTextureCount(), 0u);
}

// A picture decoded ahead on a worker thread comes out as a plain load of it does, on the
// scratch-row route and on the software renderer's own texture memory; one never asked for is
// dropped with the cache; a file that fails while decoding fails the later load with one line.
TEST_F(TextureCacheTest, PreloadedPicturesComeOutAsLoadedOnes) {
    // The reference pixels come from decoding the file directly, without the cache or its worker.
    engine::ImageRGBA expected;
    std::vector<uint8_t> file;
    ASSERT_TRUE(engine::FileUtils::readFileAtPath(testsupport::fixturePath("render/sheet_palette.png"), file));
    ASSERT_TRUE(engine::decodeImage(file.data(), file.size(), expected, nullptr));
    {
        rendertest::RecordingBackend backend;
        cache().setRenderBackend(&backend);
        cache().preloadImage("sheet_palette.png");
        cache().preloadImage("sheet.png");
        EXPECT_EQ(cache().getTextureCount(), 0u) << "a preload is not a cached texture yet";
        engine::Texture2D* texture = cache().addImage("sheet_palette.png");
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(backend.pixels[texture->getHandle()], expected.pixels);
        // Order matters: textures leave the cache, the backend is unset, and the pool is drained,
        // all before the block ends and destroys the backend that their handles belong to.
        cache().removeAllTextures();
        cache().setRenderBackend(nullptr);  // the unused preload of sheet.png goes here
        engine::AutoreleasePool::drain();
    }
    std::string error;
    std::unique_ptr<engine::RenderBackend> offscreen = engine::createOffscreenRenderBackend(64, 32, &error);
    ASSERT_TRUE(offscreen) << error;
    cache().setRenderBackend(offscreen.get());
    cache().preloadImage("sheet.png");
    engine::Texture2D* texture = cache().addImage("sheet.png");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), 64);
    // The preload feeds one texture; asking again finds that one in the cache.
    EXPECT_EQ(cache().addImage("sheet.png"), texture);

    // Chunks whole, pixel data spoilt: the header passes and the decoding on the worker fails.
    const testsupport::TempDir temp("texpreload");
    std::vector<uint8_t> spoilt;
    ASSERT_TRUE(engine::FileUtils::readFileAtPath(testsupport::fixturePath("render/sheet.png"), spoilt));
    // Walks the PNG chunks after the 8-byte signature. Each has 4 bytes of length, 4 of type, the
    // data and a 4-byte CRC, so a 13-byte IHDR at 8 puts the next chunk at 8 + 12 + 13 = 33. The
    // bound keeps the length and type readable.
    for (size_t at = 8; at + 8 < spoilt.size();) {
        // Lengths are big-endian: 00 00 00 0D gives 13.
        const uint32_t length = uint32_t(spoilt[at]) << 24 | uint32_t(spoilt[at + 1]) << 16 |
                                uint32_t(spoilt[at + 2]) << 8 | spoilt[at + 3];
        // Only IDAT data is altered, so the IHDR with the picture's size stays readable; a byte
        // 0x78 becomes 0x22.
        if (std::string(spoilt.begin() + static_cast<long>(at) + 4, spoilt.begin() + static_cast<long>(at) + 8) ==
            "IDAT")
            for (uint32_t i = 0; i < length; ++i) spoilt[at + 8 + i] ^= 0x5A;
        at += 12 + length;
    }
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // preload opens it.
    std::ofstream(temp.path() + "/spoilt.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(spoilt.data()), static_cast<std::streamsize>(spoilt.size()));
    engine::FileUtils::getInstance()->setAssetRoots({temp.path()});
    engine::FileUtils::getInstance()->setSearchPaths({});
    cache().preloadImage("spoilt.png");
    // Capture starts after preloadImage has returned, so a line logged inside that call would not
    // be counted.
    rendertest::LogCapture log;
    EXPECT_EQ(cache().addImage("spoilt.png"), nullptr);
    ASSERT_EQ(log.errors().size(), 1u);
    EXPECT_NE(log.errors()[0].find("spoilt.png"), std::string::npos) << log.errors()[0];
    cache().removeAllTextures();
    cache().setRenderBackend(nullptr);
    engine::AutoreleasePool::drain();
}

// A window decodes its first pictures before it has a renderer: the pixels wait for the backend
// set later, or make a size-only texture when none comes. A later backend change keeps them.
TEST_F(TextureCacheTest, PicturesPreloadedBeforeAnyBackendWaitForTheOneSetLater) {
    engine::ImageRGBA expected;
    std::vector<uint8_t> file;
    ASSERT_TRUE(engine::FileUtils::readFileAtPath(testsupport::fixturePath("render/sheet.pvr.ccz"), file));
    ASSERT_TRUE(engine::decodeImage(file.data(), file.size(), expected, nullptr));

    cache().setRenderBackend(nullptr);
    cache().preloadImage("sheet.pvr.ccz");
    cache().preloadImage("sheet.png");
    rendertest::RecordingBackend first;
    cache().setRenderBackend(&first);
    rendertest::RecordingBackend backend;
    // Swapped while both preloads are still pending. As first must end up with no pixels, a
    // preload may not be uploaded when a backend is set, only when addImage asks for it.
    cache().setRenderBackend(&backend);
    engine::Texture2D* texture = cache().addImage("sheet.pvr.ccz");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getPixelsWide(), expected.width);
    EXPECT_EQ(backend.pixels[texture->getHandle()], expected.pixels) << "made on the backend in use";
    EXPECT_TRUE(first.pixels.empty());

    cache().setRenderBackend(nullptr);
    engine::Texture2D* sizeOnly = cache().addImage("sheet.png");
    ASSERT_NE(sizeOnly, nullptr);
    // A null handle marks a texture without device memory; its size can still be used for layout.
    EXPECT_EQ(sizeOnly->getHandle(), nullptr);
    EXPECT_EQ(sizeOnly->getPixelsWide(), 64);
    cache().removeAllTextures();
    engine::AutoreleasePool::drain();
}

}  // namespace
