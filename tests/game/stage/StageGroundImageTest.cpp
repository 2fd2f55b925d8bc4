// The stage's ground as the player sees it: a strip of the real tileset drawn off-screen at the
// stage scale of the default 640 × 1136 frame, scrolled to a fraction of a pixel, against a
// committed reference picture. Tiles there are 47⅓ frame pixels wide, so their edges fall between
// pixels; a gap or a texel taken from a neighbouring tile shows as a line across the ground.
// Set VORNACK_UPDATE_GOLDEN=1 to rewrite the reference after a deliberate change (then look at it).
#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/Ref.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/TMXTiledMap.h>
#include <engine/TextureCache.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

using namespace engine;

constexpr int FRAME_WIDTH = 640, FRAME_HEIGHT = 160;  // frame pixels, two to a point
constexpr float STAGE_SCALE = 568.0f / 384.0f;        // 24 rows of 16 points over 568 points
constexpr int COLUMNS = 24, ROWS = 4;                 // the strip, in tiles
const Color4B CLEAR(255, 0, 255, 255);                // a colour no tile has

// Tile ids of the ground (gid = id + 1): the top row, then fill with a pebbled tile here and there.
std::string groundStrip() {
    std::string csv;
    for (int row = 0; row < ROWS; ++row)
        for (int column = 0; column < COLUMNS; ++column) {
            const int id = row == 0 ? 1 : (column * 7 + row * 3) % 11 == 0 ? 4 : 3;
            csv += (csv.empty() ? "" : ",") + std::to_string(id + 1);
        }
    return "<map orientation=\"orthogonal\" width=\"" + std::to_string(COLUMNS) + "\" height=\"" +
           std::to_string(ROWS) +
           "\" tilewidth=\"32\" tileheight=\"32\"><tileset firstgid=\"1\" source=\"stage_tiles.tsx\"/>"
           "<layer name=\"ground\" width=\"" +
           std::to_string(COLUMNS) + "\" height=\"" + std::to_string(ROWS) + "\"><data encoding=\"csv\">" + csv +
           "</data></layer></map>";
}

class StageGroundImage : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setAssetRoots({testsupport::assetPath("")});
        Director::getInstance()->setContentScaleFactor(2.0f);
        std::string error;
        backend_ = createOffscreenRenderBackend(FRAME_WIDTH, FRAME_HEIGHT, &error);
        ASSERT_TRUE(backend_) << error;
        TextureCache::getInstance()->setRenderBackend(backend_.get());
    }
    void TearDown() override {
        AutoreleasePool::drain();
        TextureCache::destroyInstance();
        backend_.reset();
        engine::shutdown();
        FileUtils::destroyInstance();
    }

    // The strip scrolled left by `scroll` points, its top edge 20 points below the frame's top.
    std::vector<uint8_t> draw(float scroll, const std::string& pngPath) {
        TMXTiledMap* map = TMXTiledMap::createWithXML(groundStrip(), testsupport::assetPath("data/ground_strip.tmx"));
        EXPECT_NE(map, nullptr);
        if (!map) return {};
        map->setScale(STAGE_SCALE);
        map->setPosition(Vec2(-scroll, FRAME_HEIGHT / 2.0f - 20.0f - ROWS * 16 * STAGE_SCALE));
        Renderer renderer(backend_.get());
        renderer.setViewTransform(2.0f, FRAME_HEIGHT);
        renderer.beginFrame(CLEAR);
        map->visit(renderer, AffineTransform::identity());
        renderer.flush();
        EXPECT_TRUE(renderer.saveScreenshot(pngPath));
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        EXPECT_TRUE(backend_->readPixels(rgba, width, height));
        return rgba;
    }

    std::unique_ptr<RenderBackend> backend_;
};

TEST_F(StageGroundImage, GroundStripHasNoSeamsAndMatchesTheReference) {
    const testsupport::TempDir folder("ground");
    const std::string actualPath = folder / "ground_strip.png";
    const float scrolls[] = {0.0f, 37.3f, 100.45f};  // points; 100.45 is the committed picture
    std::vector<uint8_t> last;
    for (float scroll : scrolls) {
        SCOPED_TRACE(scroll);
        last = draw(scroll, actualPath);
        ASSERT_EQ(last.size(), size_t(FRAME_WIDTH) * FRAME_HEIGHT * 4);
        // Below the strip's top edge, every pixel is a tile's: the clear colour is a gap.
        int gaps = 0;
        for (int y = 40; y < FRAME_HEIGHT; ++y)
            for (int x = 0; x < FRAME_WIDTH; ++x) {
                const uint8_t* p = &last[(size_t(y) * FRAME_WIDTH + x) * 4];
                gaps += p[0] == CLEAR.r && p[1] == CLEAR.g && p[2] == CLEAR.b;
            }
        EXPECT_EQ(gaps, 0) << "pixels of the ground left undrawn; frame: " << actualPath;
    }

    const std::string referencePath = testsupport::fixturePath("stage/ground_strip.png");
    if (std::getenv("VORNACK_UPDATE_GOLDEN"))
        std::filesystem::copy_file(actualPath, referencePath, std::filesystem::copy_options::overwrite_existing);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(FileUtils::readFileAtPath(referencePath, bytes)) << referencePath;
    ImageRGBA reference;
    ASSERT_TRUE(decodeImage(bytes.data(), bytes.size(), reference, nullptr));
    ASSERT_EQ(reference.width, FRAME_WIDTH);
    ASSERT_EQ(reference.height, FRAME_HEIGHT);
    // Pixel art on whole pixels: the picture is exact, and a seam is a whole line of differing
    // pixels (120 below the top edge); allow a few for another SDL's rounding.
    int differing = 0;
    for (size_t i = 0; i < last.size(); i += 4)
        for (size_t c = 0; c < 3; ++c)
            if (last[i + c] != reference.pixels[i + c]) {
                ++differing;
                break;
            }
    EXPECT_LE(differing, 40) << "actual frame: " << actualPath;
}

}  // namespace
