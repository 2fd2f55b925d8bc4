// Sprite-sheet descriptions: the property list, its frames in formats 0 to 3 (rectangles,
// rotation, trim offsets, source sizes, aliases), the texture named in its metadata, and a
// sprite drawn from every frame that was accepted.
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/Sprite.h>
#include <engine/SpriteFrameCache.h>
#include <engine/Texture2D.h>
#include <engine/TextureCache.h>

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

const char* const SHEET_NAME = "sheet.plist";
engine::Texture2D* bigTexture = nullptr;  // size only, large enough for every real sheet

void drawEveryFrame(engine::SpriteFrameCache& cache) {
    engine::Renderer& renderer = fuzzsupport::nullRenderer();
    renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
    int index = 0;
    for (const std::string& name : cache.getSpriteFrameNames()) {
        engine::SpriteFrame* frame = cache.getSpriteFrameByName(name);
        if (!frame || frame->getTexture() == nullptr) __builtin_trap();  // the cache holds live frames only
        float u[4], v[4];
        frame->getTexCoords(u, v);
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame);
        if (!sprite) continue;
        sprite->setFlippedX(index & 1);
        sprite->setFlippedY(index & 2);
        sprite->setPosition(engine::Vec2(160, 240));
        sprite->visit(renderer, engine::AffineTransform::identity());
        ++index;
    }
    renderer.endFrame();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    // The texture a sheet falls back to when its metadata names none that exists.
    fuzzsupport::copyIntoRoot("tests/fixtures/render/sheet.png", "sheet.png");
    bigTexture = engine::Texture2D::createWithPixels(2048, 2048, nullptr, nullptr);
    bigTexture->retain();
    fuzzsupport::finishInput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::writeIntoRoot(SHEET_NAME, data, size);
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();

    // With a texture given, every frame that fits a 2048 x 2048 texture is accepted.
    if (cache->addSpriteFramesWithFile(SHEET_NAME, bigTexture)) drawEveryFrame(*cache);
    cache->removeSpriteFramesFromFile(SHEET_NAME);
    if (!cache->getSpriteFrameNames().empty()) __builtin_trap();  // removal leaves nothing behind

    // With the texture the metadata names, resolved beside the sheet and confined to the root.
    if (cache->addSpriteFramesWithFile(SHEET_NAME)) drawEveryFrame(*cache);
    cache->removeSpriteFrames();
    engine::TextureCache::getInstance()->removeUnusedTextures();
    fuzzsupport::finishInput();
    return 0;
}
