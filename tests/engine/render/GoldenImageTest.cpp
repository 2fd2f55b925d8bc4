// Draws a known scene off-screen and compares the screenshot with a committed reference image.
// Set VORNACK_UPDATE_GOLDEN=1 to rewrite the reference after a deliberate change (then look at it).
#include "RenderTestSupport.h"
#include "TestSupport.h"

#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/Layer.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>

using engine::Color3B;
using engine::Color4B;
using engine::Sprite;
using engine::Vec2;

namespace {

// Renders one fixed scene through a render backend, saves it as a PNG, decodes that file again and
// judges the pixels in two ways. checkKnownPixels compares chosen points with colours worked out
// by hand, while compareWithReference counts the pixels that differ from a stored picture.
// buildScene and checkKnownPixels belong together: a position, scale or colour changed in one has
// to be followed in the other, and the stored picture renewed. The texture and sprite frame caches
// are shared singletons, so drawAndScreenshot ties them to its backend at the start and destroys
// them before it returns.
constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 240;
const Color4B BACKGROUND(30, 40, 60, 255);

// Positions are in points, y up, on an 80 x 120 area that the 2x view transform maps onto the 160
// x 240 frame. Children are drawn in the order they are added, so the additive light must follow
// its red patch and the translucent layer must follow its sprite.
engine::Node* buildScene() {
    engine::Node* root = engine::Node::create();
    root->addChild(engine::LayerColor::create(BACKGROUND, 80, 120));
    auto add = [root](const char* frame, Vec2 position, float scale = 1.0f) {
        Sprite* sprite = Sprite::createWithSpriteFrameName(frame);
        EXPECT_NE(sprite, nullptr) << frame;
        sprite->setPosition(position);
        sprite->setScale(scale);
        root->addChild(sprite);
        return sprite;
    };
    // Top row: plain, stored-turned, flipped X, flipped Y.
    add("square.png", Vec2(10, 110));
    add("turned.png", Vec2(30, 110));
    add("plain.png", Vec2(50, 110))->setFlippedX(true);
    add("plain.png", Vec2(70, 110))->setFlippedY(true);
    // Rotated, tinted, faded.
    add("square.png", Vec2(15, 90), 2)->setRotation(30);
    add("white.png", Vec2(40, 90), 3)->setColor(Color3B(255, 100, 50));
    add("square.png", Vec2(65, 90), 2)->setOpacity(128);
    // Additive light over a red patch; a trimmed frame.
    root->addChild(engine::LayerColor::create(Color4B(200, 0, 0, 255), 20, 20));
    // The layer just added is the last child. Its position is its lower-left corner, unlike a
    // sprite's, which is its centre: this one covers 10 to 30 across and 50 to 70 up, with the
    // light centred on it at (20, 60).
    root->getChildren().back()->setPosition(10, 50);
    Sprite* light = add("white.png", Vec2(20, 60), 4);
    light->setColor(Color3B(0, 80, 160));
    light->setOpacity(200);
    light->setBlendMode(engine::BlendMode::Additive);
    add("trimmed.png", Vec2(50, 60), 2);
    // Quarter turns: SDL may blit these, and must not transpose them.
    add("plain.png", Vec2(70, 60), 2)->setRotation(90);
    add("turned.png", Vec2(20, 15), 2)->setRotation(90);
    // A translucent white layer over part of a sprite.
    add("square.png", Vec2(55, 30), 2);
    root->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 96), 30, 20));
    // Covers x 40 to 70 and y 20 to 40, wider than the 16-point sprite, so that the layer can also
    // be checked over bare background.
    root->getChildren().back()->setPosition(40, 20);
    return root;
}

struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// Draws the scene on `backend` and returns the saved screenshot read back from its PNG.
Image drawAndScreenshot(engine::RenderBackend* backend, const std::string& pngPath) {
    // Set before the sheet is loaded and the sprites are made, since the textures they use belong
    // to this backend.
    engine::TextureCache::getInstance()->setRenderBackend(backend);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_format2.plist"));
    engine::RefPtr<engine::Node> scene(buildScene());
    engine::Renderer renderer(backend);
    renderer.setViewTransform(2.0f, FRAME_HEIGHT);
    renderer.beginFrame(Color4B::BLACK);
    scene->visit(renderer, engine::AffineTransform::identity());
    // Flushing first sends any draws still batched, so the screenshot holds the whole scene; it is
    // read before endFrame closes the frame.
    renderer.flush();
    EXPECT_TRUE(renderer.saveScreenshot(pngPath));
    renderer.endFrame();
    // The scene goes first, then whatever the autorelease pool still holds, so that no sprite
    // keeps a texture alive when the caches are destroyed.
    scene.reset();
    engine::AutoreleasePool::drain();
    // The textures belong to this backend: drop them before it goes.
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();

    Image image;
    std::vector<uint8_t> bytes;
    engine::ImageRGBA decoded;
    EXPECT_TRUE(engine::FileUtils::readFileAtPath(pngPath, bytes));
    EXPECT_TRUE(engine::decodeImage(bytes.data(), bytes.size(), decoded, nullptr));
    image.width = decoded.width;
    image.height = decoded.height;
    image.rgba = std::move(decoded.pixels);
    return image;
}

using Rgb = std::array<int, 3>;
const Rgb RED{220, 40, 40}, GREEN{40, 200, 60}, BLUE{40, 60, 220}, YELLOW{240, 220, 40};
const Rgb BACKGROUND_RGB{30, 40, 60};

// Design point (x, y up) to frame pixel (2x, 240 − 2y).
void expectPixelNear(const Image& image, float designX, float designY, Rgb expected, int tolerance, const char* what) {
    SCOPED_TRACE(what);
    // For example (8, 112), the top-left sample of the plain square, becomes pixel (16, 16). A
    // design y of 0 would give row 240, one past the last, and fail the range check below.
    const int x = static_cast<int>(designX * 2);
    const int y = static_cast<int>(FRAME_HEIGHT - designY * 2);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height);
    const uint8_t* p = image.at(x, y);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(p[c], expected[static_cast<size_t>(c)], tolerance) << "channel " << c << " at " << x << "," << y;
}

// The four quadrant colours (top-left, top-right, bottom-left, bottom-right) of a box centred on
// (x, y) with the given half sizes in points: catches turns, flips and transposes alike.
void expectQuadrants(const Image& image, float x, float y, float halfWidth, float halfHeight,
                     std::array<Rgb, 4> colours, int tolerance, const char* what) {
    // Half of each half size is the middle of a quadrant, well away from the colour borders and
    // the outer edges, where filtering could blend.
    const float dx = halfWidth / 2, dy = halfHeight / 2;
    expectPixelNear(image, x - dx, y + dy, colours[0], tolerance, what);
    expectPixelNear(image, x + dx, y + dy, colours[1], tolerance, what);
    expectPixelNear(image, x - dx, y - dy, colours[2], tolerance, what);
    expectPixelNear(image, x + dx, y - dy, colours[3], tolerance, what);
}

// Straight-alpha "over": src × a + dst × (1 − a).
Rgb over(Rgb src, Rgb dst, int alpha) {
    Rgb out;
    // alpha runs from 0 to 255 and the division truncates: red's 220 at alpha 128 over a
    // background of 30 gives (28160 + 3810) / 255 = 125.
    for (size_t c = 0; c < 3; ++c) out[c] = (src[c] * alpha + dst[c] * (255 - alpha)) / 255;
    return out;
}

// Checks worked out by hand from the scene.
void checkKnownPixels(const Image& image) {
    const std::array<Rgb, 4> upright{RED, GREEN, BLUE, YELLOW};
    // A clockwise quarter turn brings the bottom-left colour to the top left and the top-left
    // colour to the top right. A transpose would leave red at the top left, so the two can't be
    // confused.
    const std::array<Rgb, 4> quarterTurn{BLUE, RED, YELLOW, GREEN};  // 90° clockwise
    expectQuadrants(image, 10, 110, 4, 4, upright, 0, "plain square");
    expectQuadrants(image, 30, 110, 4, 2, upright, 0, "frame stored turned shows upright");
    expectQuadrants(image, 50, 110, 4, 2, {GREEN, RED, YELLOW, BLUE}, 0, "flipped X");
    expectQuadrants(image, 70, 110, 4, 2, {BLUE, YELLOW, RED, GREEN}, 0, "flipped Y");
    expectQuadrants(image, 70, 60, 4, 8, quarterTurn, 0, "plain frame on a node turned 90°");
    expectQuadrants(image, 20, 15, 4, 8, quarterTurn, 0, "stored-turned frame on a node turned 90°");
    // The sample is offset from the centre by (-1.5, 5.5); turning that back by 30° gives about
    // (-4, 4), the middle of the top-left quadrant of the 16-point square.
    expectPixelNear(image, 13.5f, 95.5f, RED, 0, "rotated 30° clockwise: top-left quadrant");
    expectPixelNear(image, 40, 90, {255, 100, 50}, 1, "white tinted");
    expectQuadrants(image, 65, 90, 8, 8,
                    {over(RED, BACKGROUND_RGB, 128), over(GREEN, BACKGROUND_RGB, 128), over(BLUE, BACKGROUND_RGB, 128),
                     over(YELLOW, BACKGROUND_RGB, 128)},
                    2, "half faded");
    // Additive light adds colour × opacity to what is below: 80 × 200 / 255 = 63 and 160 × 200 /
    // 255 = 125 go on top of (200, 0, 0), whose red stays at 200.
    expectPixelNear(image, 20, 60, {200, 63, 125}, 2, "additive light on red");
    expectPixelNear(image, 54, 64, GREEN, 0, "trimmed frame in the top-right of its box");
    expectPixelNear(image, 46, 56, BACKGROUND_RGB, 0, "trimmed frame: the rest of its box is empty");
    const Rgb white{255, 255, 255};
    expectQuadrants(image, 55, 30, 8, 8,
                    {over(white, RED, 96), over(white, GREEN, 96), over(white, BLUE, 96), over(white, YELLOW, 96)}, 2,
                    "translucent layer over a sprite");
    expectPixelNear(image, 68, 38, over(white, BACKGROUND_RGB, 96), 2, "translucent layer over the background");
    expectPixelNear(image, 1, 1, BACKGROUND_RGB, 0, "background");
}

// Counts pixels whose channels differ by more than `tolerance`.
size_t countDifferences(const Image& a, const Image& b, int tolerance) {
    size_t differing = 0;
    // The sizes must already match, as b is indexed by a's length. A pixel counts once however
    // many of its channels differ, alpha included.
    for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
        bool differs = false;
        for (int c = 0; c < 3; ++c) differs = differs || std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])) > tolerance;
        differing += differs;
    }
    return differing;
}

class GoldenImage : public rendertest::RenderFixture {
protected:
    void compareWithReference(const Image& actual, const std::string& actualPath) {
        const std::string referencePath = testsupport::fixturePath("render/golden_scene.png");
        // Whether the variable is set is what counts, not its value, so 0 also rewrites the
        // reference. The comparison below then reads the picture just copied.
        if (std::getenv("VORNACK_UPDATE_GOLDEN"))
            std::filesystem::copy_file(actualPath, referencePath, std::filesystem::copy_options::overwrite_existing);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(engine::FileUtils::readFileAtPath(referencePath, bytes)) << referencePath;
        engine::ImageRGBA reference;
        ASSERT_TRUE(engine::decodeImage(bytes.data(), bytes.size(), reference, nullptr));
        ASSERT_EQ(reference.width, actual.width);
        ASSERT_EQ(reference.height, actual.height);
        Image expected{reference.width, reference.height, std::move(reference.pixels)};
        // Edges may land a pixel apart between SDL versions; the picture may not change.
        const size_t allowed = actual.rgba.size() / 4 / 200;
        // 160 x 240 is 38400 pixels, so up to 192 of them may have a channel off by more than 4.
        EXPECT_LE(countDifferences(actual, expected, 4), allowed) << "actual frame: " << actualPath;
    }
};

TEST_F(GoldenImage, OffscreenSceneMatchesTheReference) {
    std::string error;
    std::unique_ptr<engine::RenderBackend> backend =
        engine::createOffscreenRenderBackend(FRAME_WIDTH, FRAME_HEIGHT, &error);
    ASSERT_TRUE(backend) << error;
    EXPECT_EQ(backend->getOutputSize(), engine::Size(FRAME_WIDTH, FRAME_HEIGHT));
    const testsupport::TempDir folder("golden");
    const std::string path = folder / "offscreen.png";
    Image image = drawAndScreenshot(backend.get(), path);
    ASSERT_EQ(image.width, FRAME_WIDTH);
    ASSERT_EQ(image.height, FRAME_HEIGHT);
    // The hand-worked colours don't depend on the reference, so a wrong picture stored as the new
    // reference still fails here.
    checkKnownPixels(image);
    compareWithReference(image, path);
}

// The window backend is the same code on an SDL window (the dummy video driver here).
TEST_F(GoldenImage, WindowBackendDrawsTheSameScene) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("golden", 0, 0, FRAME_WIDTH, FRAME_HEIGHT, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        // The inner block ends the backend's life before SDL_DestroyWindow takes away the window
        // it draws on.
        std::string error;
        std::unique_ptr<engine::RenderBackend> backend = engine::createWindowRenderBackend(window, &error);
        ASSERT_TRUE(backend) << error;
        const testsupport::TempDir folder("golden");
        const std::string path = folder / "window.png";
        Image image = drawAndScreenshot(backend.get(), path);
        checkKnownPixels(image);
    }
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(GoldenImage, ScreenshotFailuresAreReported) {
    std::unique_ptr<engine::RenderBackend> null = engine::createNullRenderBackend(10, 10);
    engine::Renderer renderer(null.get());
    rendertest::LogCapture log;
    EXPECT_FALSE(renderer.saveScreenshot("/tmp/never.png"));
    EXPECT_TRUE(log.hasError({"RENDER", "/tmp/never.png"}));

    std::string error;
    std::unique_ptr<engine::RenderBackend> offscreen = engine::createOffscreenRenderBackend(8, 8, &error);
    engine::Renderer drawing(offscreen.get());
    EXPECT_FALSE(drawing.saveScreenshot("/no/such/folder/shot.png"));
    EXPECT_TRUE(log.hasError({"RENDER", "/no/such/folder/shot.png"}));
    EXPECT_FALSE(engine::createOffscreenRenderBackend(0, 10, &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
