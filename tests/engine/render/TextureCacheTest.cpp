#include "RecordingBackend.h"
#include "RenderTestSupport.h"
#include "TestSupport.h"

#include <engine/FileUtils.h>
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
    EXPECT_EQ(ccz->getPixelsWide(), 64);
    EXPECT_EQ(ccz->getContentSize(), engine::Size(32, 16));
    EXPECT_EQ(cache().getTextureCount(), 2u);

    cache().removeTextureForKey("sheet.png");
    EXPECT_EQ(cache().getTextureForKey("sheet.png"), nullptr);
    EXPECT_EQ(cache().getTextureCount(), 1u);
    engine::AutoreleasePool::drain();
    EXPECT_EQ(backend.destroyed, 1) << "the removed texture freed its device texture";
    cache().removeAllTextures();
}

TEST_F(TextureCacheTest, RemovingUnusedKeepsTexturesInUse) {
    engine::RefPtr<engine::Sprite> holder(engine::Sprite::create("sheet.png"));
    ASSERT_TRUE(holder);
    ASSERT_NE(cache().addImage("sheet.pvr.ccz"), nullptr);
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
        rendertest::LogCapture log;
        EXPECT_EQ(cache().addImage(name), nullptr);
        ASSERT_EQ(log.errors().size(), 1u);
        EXPECT_NE(log.errors()[0].find(name[0] == '.' ? "escape.png" : name), std::string::npos) << log.errors()[0];
    }
    EXPECT_EQ(cache().getTextureCount(), 0u);
}

}  // namespace
