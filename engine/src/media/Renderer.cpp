#include <engine/Renderer.h>

#include <engine/Log.h>
#include <engine/Texture2D.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cassert>
#include <cmath>

namespace engine {

namespace {

// SDL turns an axis-aligned pair of triangles into one copy from the source rectangle spanned by
// two opposite corners' UVs, which can express scaling and flips but not a quarter turn between
// screen and texture. A quad whose texture runs across its screen axes (a frame stored turned in
// its sheet, or a plain frame on a node turned by 90°) must not be recognised, or it comes out
// transposed.
bool blitSafe(const Quad& q) {
    const float e1x = q.br.position.x - q.bl.position.x, e1y = q.br.position.y - q.bl.position.y;
    const float f1u = q.br.u - q.bl.u, f1v = q.br.v - q.bl.v;
    const float f2u = q.tl.u - q.bl.u, f2v = q.tl.v - q.bl.v;
    // SDL decides "axis-aligned" after its own rounding, so judge by the dominant direction of
    // the bottom edge: a quad turned by 89.99° counts as turned. Quads SDL does not see as
    // rectangles are rasterised whatever the split, so misjudging those costs nothing.
    const bool bottomEdgeAlongX = std::fabs(e1x) >= std::fabs(e1y);
    if (bottomEdgeAlongX) return f1v == 0.0f && f2u == 0.0f;
    return f1u == 0.0f && f2v == 0.0f;
}

}  // namespace

Renderer::Renderer(RenderBackend* backend) : backend_(backend) {
    assert(backend_ && "a renderer needs a backend");
    vertices_.reserve(4 * 1024);
    indices_.reserve(6 * 1024);
}

void Renderer::setViewTransform(float designToFrameScale, float frameHeight) {
    scale_ = designToFrameScale;
    frameHeight_ = frameHeight;
}

void Renderer::beginFrame(const Color4B& clearColor) {
    drawCalls_ = 0;
    quads_ = 0;
    vertices_.clear();
    indices_.clear();
    runTexture_ = nullptr;
    backend_->clear(clearColor);
}

void Renderer::drawQuad(const Texture2D* texture, const Quad& quad, BlendMode mode) {
    drawQuads(texture, &quad, 1, mode);
}

void Renderer::drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendMode mode) {
    if (count == 0) return;
    // A texture made without a backend has nothing to draw with.
    if (texture && !texture->getHandle()) return;
    if (!vertices_.empty() && (texture != runTexture_ || mode != runMode_)) flush();
    runTexture_ = texture;
    runMode_ = mode;

    const float scale = scale_;
    const float height = frameHeight_;
    size_t first = vertices_.size();
    vertices_.resize(first + 4 * count);
    indices_.reserve(indices_.size() + 6 * count);
    RenderVertex* out = vertices_.data() + first;
    for (size_t i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        const QuadVertex* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
        for (int k = 0; k < 4; ++k) {
            const QuadVertex& c = *corners[k];
            RenderVertex& v = out[4 * i + static_cast<size_t>(k)];
            v.x = c.position.x * scale;
            v.y = height - c.position.y * scale;
            v.r = c.color.r;
            v.g = c.color.g;
            v.b = c.color.b;
            v.a = c.color.a;
            v.u = c.u;
            v.v = c.v;
        }
        const int base = static_cast<int>(first + 4 * i);
        if (blitSafe(q)) {
            // (bl, br, tl) and (tl, br, tr) share the tl-br diagonal: SDL's software renderer
            // recognises exactly this pairing as a rectangle and blits it (fast when also white
            // and opaque).
            indices_.insert(indices_.end(), {base + 0, base + 1, base + 2, base + 2, base + 1, base + 3});
        } else {
            // Split along the other diagonal, so SDL rasterises the triangles with their true UVs.
            indices_.insert(indices_.end(), {base + 0, base + 1, base + 3, base + 0, base + 3, base + 2});
        }
    }
    quads_ += static_cast<unsigned>(count);
}

void Renderer::flush() {
    if (vertices_.empty()) return;
    backend_->drawGeometry(runTexture_ ? runTexture_->getHandle() : nullptr, vertices_.data(),
                           static_cast<int>(vertices_.size()), indices_.data(), static_cast<int>(indices_.size()),
                           runMode_);
    ++drawCalls_;
    vertices_.clear();
    indices_.clear();
    runTexture_ = nullptr;
}

void Renderer::endFrame() {
    flush();
    backend_->present();
}

bool Renderer::saveScreenshot(const std::string& pngPath) {
    flush();
    std::vector<uint8_t> rgba;
    int width = 0;
    int height = 0;
    if (!backend_->readPixels(rgba, width, height) || width <= 0 || height <= 0 ||
        rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
        ENGINE_LOG_ERROR("RENDER", "%s: the backend cannot read back the frame", pngPath.c_str());
        return false;
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32, width * 4,
                                                              SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        ENGINE_LOG_ERROR("RENDER", "%s: %s", pngPath.c_str(), SDL_GetError());
        return false;
    }
    bool saved = IMG_SavePNG(surface, pngPath.c_str()) == 0;
    if (!saved) ENGINE_LOG_ERROR("RENDER", "%s: %s", pngPath.c_str(), IMG_GetError());
    SDL_FreeSurface(surface);
    return saved;
}

}  // namespace engine
