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

constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 240;
const Color4B BACKGROUND(30, 40, 60, 255);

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
    root->getChildren().back()->setPosition(10, 50);
    Sprite* light = add("white.png", Vec2(20, 60), 4);
    light->setColor(Color3B(0, 80, 160));
    light->setOpacity(200);
    light->setBlendMode(engine::BlendMode::Additive);
    add("trimmed.png", Vec2(50, 60), 2);
    // A translucent white layer over part of a sprite.
    add("square.png", Vec2(55, 30), 2);
    root->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 96), 30, 20));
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
    engine::TextureCache::getInstance()->setRenderBackend(backend);
    EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet_format2.plist"));
    engine::RefPtr<engine::Node> scene(buildScene());
    engine::Renderer renderer(backend);
    renderer.setViewTransform(2.0f, FRAME_HEIGHT);
    renderer.beginFrame(Color4B::BLACK);
    scene->visit(renderer, engine::AffineTransform::identity());
    renderer.flush();
    EXPECT_TRUE(renderer.saveScreenshot(pngPath));
    renderer.endFrame();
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

void expectPixelNear(const Image& image, int x, int y, std::array<int, 3> expected, int tolerance,
                     const char* what) {
    SCOPED_TRACE(what);
    ASSERT_TRUE(x >= 0 && y >= 0 && x < image.width && y < image.height);
    const uint8_t* p = image.at(x, y);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(p[c], expected[c], tolerance) << "channel " << c << " at " << x << "," << y;
}

// Checks worked out by hand from the scene: design (x, y) is pixel (2x, 240 − 2y).
void checkKnownPixels(const Image& image) {
    const std::array<int, 3> red{220, 40, 40}, green{40, 200, 60}, blue{40, 60, 220}, yellow{240, 220, 40};
    expectPixelNear(image, 16, 16, red, 0, "plain square, top-left quadrant");
    expectPixelNear(image, 24, 24, yellow, 0, "plain square, bottom-right quadrant");
    expectPixelNear(image, 56, 18, red, 0, "stored-turned frame shows upright: top-left");
    expectPixelNear(image, 64, 22, yellow, 0, "stored-turned frame: bottom-right");
    expectPixelNear(image, 96, 18, green, 0, "flipped X: top-right colour on the left");
    expectPixelNear(image, 136, 18, blue, 0, "flipped Y: bottom-left colour on top");
    expectPixelNear(image, 27, 49, red, 0, "rotated 30° clockwise: top-left quadrant");
    expectPixelNear(image, 80, 60, {255, 100, 50}, 1, "white tinted");
    expectPixelNear(image, 122, 52, {125, 40, 50}, 2, "half-faded red over the background");
    expectPixelNear(image, 40, 120, {200, 63, 125}, 2, "additive light on red");
    expectPixelNear(image, 102, 172, {233, 121, 121}, 2, "translucent layer over red");
    expectPixelNear(image, 136, 164, {115, 121, 133}, 2, "translucent layer over the background");
    expectPixelNear(image, 2, 2, {30, 40, 60}, 0, "background");
}

// Counts pixels whose channels differ by more than `tolerance`.
size_t countDifferences(const Image& a, const Image& b, int tolerance) {
    size_t differing = 0;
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
        if (std::getenv("VORNACK_UPDATE_GOLDEN")) std::filesystem::copy_file(actualPath, referencePath,
                                                                             std::filesystem::copy_options::overwrite_existing);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(engine::FileUtils::readFileAtPath(referencePath, bytes)) << referencePath;
        engine::ImageRGBA reference;
        ASSERT_TRUE(engine::decodeImage(bytes.data(), bytes.size(), reference, nullptr));
        ASSERT_EQ(reference.width, actual.width);
        ASSERT_EQ(reference.height, actual.height);
        Image expected{reference.width, reference.height, std::move(reference.pixels)};
        // Edges may land a pixel apart between SDL versions; the picture may not change.
        const size_t allowed = actual.rgba.size() / 4 / 200;
        EXPECT_LE(countDifferences(actual, expected, 4), allowed) << "actual frame: " << actualPath;
    }
};

TEST_F(GoldenImage, OffscreenSceneMatchesTheReference) {
    std::string error;
    std::unique_ptr<engine::RenderBackend> backend =
        engine::createOffscreenRenderBackend(FRAME_WIDTH, FRAME_HEIGHT, &error);
    ASSERT_TRUE(backend) << error;
    EXPECT_EQ(backend->getOutputSize(), engine::Size(FRAME_WIDTH, FRAME_HEIGHT));
    const std::string path = testsupport::makeTempDir("golden") + "/offscreen.png";
    Image image = drawAndScreenshot(backend.get(), path);
    ASSERT_EQ(image.width, FRAME_WIDTH);
    ASSERT_EQ(image.height, FRAME_HEIGHT);
    checkKnownPixels(image);
    compareWithReference(image, path);
}

// The window backend is the same code on an SDL window (the dummy video driver here).
TEST_F(GoldenImage, WindowBackendDrawsTheSameScene) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("golden", 0, 0, FRAME_WIDTH, FRAME_HEIGHT, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    {
        std::string error;
        std::unique_ptr<engine::RenderBackend> backend = engine::createWindowRenderBackend(window, &error);
        ASSERT_TRUE(backend) << error;
        const std::string path = testsupport::makeTempDir("golden") + "/window.png";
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
