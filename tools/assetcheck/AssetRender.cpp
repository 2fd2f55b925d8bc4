/*
 * Draws one map or one sprite sheet off-screen and saves the picture as a PNG. The entry point
 * chooses the drawing by the asset's kind and, for a property list, by whether it has frames. Both
 * drawings first find out the picture's size, then open a canvas of that size, and only then load
 * what they draw, so that its textures are made on the canvas's backend. The engine's texture and
 * frame caches are shared by the whole process; the canvas points the texture cache at its backend
 * and destroys both caches when it goes.
 */
#include "AssetRender.h"

#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/PlistReader.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TMXTiledMap.h>
#include <engine/Texture2D.h>
#include <engine/TextureCache.h>

#include <algorithm>
#include <memory>

using namespace engine;

namespace assetcheck {

namespace {

// The limit for each side, itself allowed: 8192 passes and 8193 is refused before a backend is
// made.
constexpr int MAX_PICTURE_SIDE = 8192;
const Color4B FRAME_OUTLINE(255, 0, 255, 255);

// (x0, y0) is the lower-left corner and (x1, y1) the upper-right one, with y up. The texture
// coordinates are all zero, so a caller that draws a texture with the quad must set them
// afterwards.
Quad solidQuad(float x0, float y0, float x1, float y1, const Color4B& color) {
    Quad q;
    q.bl = {Vec2(x0, y0), color, 0, 0};
    q.br = {Vec2(x1, y0), color, 0, 0};
    q.tl = {Vec2(x0, y1), color, 0, 0};
    q.tr = {Vec2(x1, y1), color, 0, 0};
    return q;
}

// A backend and renderer of the given frame size, with the texture cache drawing on it.
struct Canvas {
    // Members are destroyed in reverse order, so the renderer goes before the backend whose raw
    // pointer it was given. Keep the backend declared first.
    std::unique_ptr<RenderBackend> backend;
    std::unique_ptr<Renderer> renderer;

    // On success the frame has already begun, and the caller must end it before saving. On false,
    // *reason is set and there is no renderer to draw with.
    bool open(int width, int height, float designToFrameScale, std::string* reason) {
        if (width < 1 || height < 1 || width > MAX_PICTURE_SIDE || height > MAX_PICTURE_SIDE) {
            *reason = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                      " pixels is empty or larger than " + std::to_string(MAX_PICTURE_SIDE);
            return false;
        }
        std::string error;
        backend = createOffscreenRenderBackend(width, height, &error);
        if (!backend) {
            *reason = "no off-screen renderer: " + error;
            return false;
        }
        TextureCache::getInstance()->setRenderBackend(backend.get());
        renderer = std::make_unique<Renderer>(backend.get());
        // Design lengths are multiplied by the scale to get frame pixels: at a scale of 2, 48
        // points cover 96 pixels.
        renderer->setViewTransform(designToFrameScale, static_cast<float>(height));
        renderer->beginFrame(Color4B(0, 0, 0, 0));
        return true;
    }

    // Textures made on this backend must go before it does.
    ~Canvas() {
        // Runs before the members are destroyed, so the backend still exists here. The pool is
        // drained first to release autoreleased objects such as the map, then the frames go, and
        // the textures they refer to last.
        AutoreleasePool::drain();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
    }
};

bool renderMap(const Asset& asset, const std::string& pngPath, std::string* reason) {
    // The map's figures first (no textures), to size the picture.
    const float csf = Director::getInstance()->getContentScaleFactor();
    std::vector<uint8_t> bytes;
    std::string error;
    if (!FileUtils::readFileAtPath(asset.fullPath, bytes, &error)) {
        *reason = error;
        return false;
    }
    std::unique_ptr<TMXMapInfo> info = parseTMX(bytes.data(), bytes.size(), asset.fullPath, csf, &error);
    if (!info) {
        *reason = error;
        return false;
    }
    // Tiles times pixels per tile: 6 by 4 tiles of 16 by 16 give a picture of 96 by 64. An empty
    // or oversized result is refused when the canvas opens.
    const int width = static_cast<int>(info->mapSize.width * info->tileSize.width);
    const int height = static_cast<int>(info->mapSize.height * info->tileSize.height);
    Canvas canvas;
    // A point is `csf` map pixels, so design points scale to frame pixels by the same factor.
    if (!canvas.open(width, height, csf, reason)) return false;
    // Has to come after the canvas is open, since creating the map loads its textures. On null no
    // reason is set, as the engine's own error line is expected to give it.
    TMXTiledMap* map = TMXTiledMap::create(asset.name);
    if (!map) return false;
    map->visit(*canvas.renderer, AffineTransform::identity());
    canvas.renderer->endFrame();
    return canvas.renderer->saveScreenshot(pngPath);
}

bool renderSheet(const Asset& asset, const std::string& pngPath, std::string* reason) {
    // Load once without a backend to learn the texture size, then draw on a canvas of it.
    int width = 0, height = 0;
    {
        // The size is copied out before both caches are destroyed, as the frame and its texture do
        // not outlast them. Emptying the caches makes the second load below create the texture
        // anew on the canvas's backend.
        SpriteFrameCache* cache = SpriteFrameCache::getInstance();
        if (!cache->addSpriteFramesWithFile(asset.name)) return false;
        const std::vector<std::string> names = cache->getSpriteFrameNamesOfFile(asset.name);
        const SpriteFrame* frame = names.empty() ? nullptr : cache->getSpriteFrameByName(names.front());
        if (!frame || !frame->getTexture()) {
            *reason = "the sheet has no frames to draw";
            return false;
        }
        width = frame->getTexture()->getPixelsWide();
        height = frame->getTexture()->getPixelsHigh();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
    }
    Canvas canvas;
    if (!canvas.open(width, height, 1.0f, reason)) return false;
    SpriteFrameCache* cache = SpriteFrameCache::getInstance();
    if (!cache->addSpriteFramesWithFile(asset.name)) return false;
    const std::vector<std::string> names = cache->getSpriteFrameNamesOfFile(asset.name);
    const Texture2D* texture = cache->getSpriteFrameByName(names.front())->getTexture();
    // The whole texture at one frame pixel per texture pixel (design points are pixels here).
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    Quad page = solidQuad(0, 0, w, h, Color4B(255, 255, 255, 255));
    // v is 0 at the top of the texture and 1 at the bottom, so the lower corners get 1 and the
    // page stands upright. It is drawn before the outlines, which would otherwise be hidden.
    page.bl.u = 0, page.bl.v = 1, page.br.u = 1, page.br.v = 1, page.tl.u = 0, page.tl.v = 0, page.tr.u = 1,
    page.tr.v = 0;
    canvas.renderer->drawQuad(texture, page, BlendMode::Normal);
    // Each frame's rectangle outlined one pixel wide; texture y runs down, design y up.
    for (const std::string& name : names) {
        const SpriteFrame* frame = cache->getSpriteFrameByName(name);
        if (!frame) continue;
        const Rect& r = frame->getRectInPixels();
        // A rotated frame keeps its unrotated size in the rectangle, so the sides are swapped to
        // get the area it covers: a rotated frame of 10 by 20 covers 20 across and 10 down.
        const float covered = frame->isRotated() ? r.size.height : r.size.width;
        const float tall = frame->isRotated() ? r.size.width : r.size.height;
        const float x0 = r.origin.x, x1 = r.origin.x + covered;
        // Turns the distance from the top into a height from the bottom: in a texture 36 high, a
        // frame at y 4 and 10 tall spans 22 to 32.
        const float y1 = h - r.origin.y, y0 = h - r.origin.y - tall;
        // Bottom, top, left and right strips, all lying inside the rectangle so that they do not
        // spill onto a neighbouring frame. They overlap at the corners, which does not show
        // because the colour is opaque.
        const Quad edges[4] = {
            solidQuad(x0, y0, x1, y0 + 1, FRAME_OUTLINE), solidQuad(x0, y1 - 1, x1, y1, FRAME_OUTLINE),
            solidQuad(x0, y0, x0 + 1, y1, FRAME_OUTLINE), solidQuad(x1 - 1, y0, x1, y1, FRAME_OUTLINE)};
        canvas.renderer->drawQuads(nullptr, edges, 4, BlendMode::Normal);
    }
    canvas.renderer->endFrame();
    return canvas.renderer->saveScreenshot(pngPath);
}

}  // namespace

// The property list is read here only to see whether it has frames; renderSheet loads it again
// through the cache. One without frames falls through to the same reason as any other kind, while
// one that cannot be read returns false with no reason set.
bool renderAsset(const Asset& asset, const std::string& pngPath, std::string* reason) {
    if (asset.kind == AssetKind::Map) return renderMap(asset, pngPath, reason);
    if (asset.kind == AssetKind::PropertyList) {
        Value root;
        if (!PlistReader::readFileAtPath(asset.fullPath, root)) return false;
        if (root.asValueMap().count("frames")) return renderSheet(asset, pngPath, reason);
    }
    *reason = "--render draws maps (.tmx) and sprite sheets (.plist with frames) only";
    return false;
}

}  // namespace assetcheck
