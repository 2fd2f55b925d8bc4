#include <engine/Renderer.h>

#include <engine/Log.h>
#include <engine/Texture2D.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cassert>
#include <cmath>

namespace engine {

bool RenderBackend::beginTexture(int width, int height, TextureRows& out, std::string*) {
    out = TextureRows();
    out.width = width;
    out.height = height;
    out.pitch = static_cast<size_t>(width) * 4;
    // Not zeroed: every row is written before the texture is made.
    out.scratch.reset(new uint8_t[out.pitch * static_cast<size_t>(height)]);
    out.rows = out.scratch.get();
    return true;
}

TextureHandle RenderBackend::finishTexture(TextureRows& rows, std::string* error) {
    TextureHandle handle = createTexture(rows.width, rows.height, rows.rows, error);
    rows = TextureRows();
    return handle;
}

void RenderBackend::abandonTexture(TextureRows& rows) {
    if (rows.handle) destroyTexture(rows.handle);
    rows = TextureRows();
}

TextureHandle RenderBackend::createTextureWithRows(int width, int height, const RowWriter& write, std::string* error) {
    TextureRows rows;
    if (!beginTexture(width, height, rows, error)) return nullptr;
    if (!write(rows.rows, rows.pitch, error)) {
        abandonTexture(rows);
        return nullptr;
    }
    return finishTexture(rows, error);
}

namespace {

// SDL's software renderer turns a pair of triangles that shares the screen's top-left to
// bottom-right diagonal of an axis-aligned rectangle into one copy, with the source rectangle
// spanned by two opposite corners' UVs. A copy can scale and flip but not turn: a quad whose
// texture runs across its screen axes (a frame stored turned in its sheet, or a plain frame on a
// node turned by 90°) would come out transposed, so it must share the other diagonal and be
// rasterised. Everything else shares that diagonal, so white opaque sprites get the fast blit.
//
// Returns true when the pair should share the bl-tr diagonal, false for the br-tl one.
bool shareBottomLeftTopRight(const Quad& q) {
    // In y-up design points the screen's top-left to bottom-right runs +x and -y.
    const float dx = q.br.position.x - q.tl.position.x, dy = q.br.position.y - q.tl.position.y;
    const bool brTlIsScreenDiagonal = (dx > 0.0f) != (dy > 0.0f);

    const float e1x = q.br.position.x - q.bl.position.x, e1y = q.br.position.y - q.bl.position.y;
    const float f1u = q.br.u - q.bl.u, f1v = q.br.v - q.bl.v;
    const float f2u = q.tl.u - q.bl.u, f2v = q.tl.v - q.bl.v;
    // SDL decides "axis-aligned" after its own rounding, so judge by the dominant direction of
    // the bottom edge: a quad turned by 89.99° counts as turned. Quads SDL does not see as
    // rectangles are rasterised whatever the split, so misjudging those costs nothing.
    const bool bottomEdgeAlongX = std::fabs(e1x) >= std::fabs(e1y);
    const bool textureFollowsScreenAxes =
        bottomEdgeAlongX ? (f1v == 0.0f && f2u == 0.0f) : (f1u == 0.0f && f2v == 0.0f);
    return textureFollowsScreenAxes != brTlIsScreenDiagonal;
}

}  // namespace

Renderer::Renderer(RenderBackend* backend) : backend_(backend) {
    assert(backend_ && "a renderer needs a backend");
    vertices_.resize(4 * 1024);
    indices_.resize(6 * 1024);
}

void Renderer::setViewTransform(float designToFrameScale, float frameHeight) {
    scale_ = designToFrameScale;
    frameHeight_ = frameHeight;
}

void Renderer::beginFrame(const Color4B& clearColor) {
    frameStart_ = SDL_GetPerformanceCounter();
    drawCalls_ = 0;
    quads_ = 0;
    vertexCount_ = 0;
    indexCount_ = 0;
    runTexture_ = nullptr;
    backend_->clear(clearColor);
}

void Renderer::drawQuad(const Texture2D* texture, const Quad& quad, BlendMode mode) {
    drawQuads(texture, &quad, 1, mode);
}

void Renderer::drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendMode mode) {
    appendQuads(texture, quads, count, mode, false);
}

void Renderer::drawQuadsOnPixelGrid(const Texture2D* texture, const Quad* quads, size_t count, BlendMode mode) {
    appendQuads(texture, quads, count, mode, true);
}

void Renderer::appendQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendMode mode,
                           bool onPixelGrid) {
    if (count == 0) return;
    // A texture made without a backend has nothing to draw with.
    if (texture && !texture->getHandle()) return;
    if (vertexCount_ != 0 && (texture != runTexture_ || mode != runMode_)) flush();
    runTexture_ = texture;
    runMode_ = mode;

    const float scale = scale_;
    const float height = frameHeight_;
    if (vertices_.size() < vertexCount_ + 4 * count) vertices_.resize(2 * (vertexCount_ + 4 * count));
    if (indices_.size() < indexCount_ + 6 * count) indices_.resize(2 * (indexCount_ + 6 * count));
    RenderVertex* vertex = vertices_.data() + vertexCount_;
    int* index = indices_.data() + indexCount_;
    int base = static_cast<int>(vertexCount_);
    for (size_t i = 0; i < count; ++i, base += 4) {
        const Quad& q = quads[i];
        for (const QuadVertex* c : {&q.bl, &q.br, &q.tl, &q.tr}) {
            float x = c->position.x * scale, y = height - c->position.y * scale;
            if (onPixelGrid) {
                // Whole numbers are exact in a float: the backend's truncation then loses nothing,
                // and two quads with a common edge keep it common.
                x = std::round(x);
                y = std::round(y);
            }
            *vertex++ = RenderVertex{x, y, c->color.r, c->color.g, c->color.b, c->color.a, c->u, c->v};
        }
        // Vertices base + 0..3 are bl, br, tl, tr.
        const bool alongBlTr = shareBottomLeftTopRight(q);
        index[0] = base;
        index[1] = base + 1;
        index[2] = base + (alongBlTr ? 3 : 2);
        index[3] = base + (alongBlTr ? 0 : 2);
        index[4] = base + (alongBlTr ? 3 : 1);
        index[5] = base + (alongBlTr ? 2 : 3);
        index += 6;
    }
    vertexCount_ += 4 * count;
    indexCount_ += 6 * count;
    quads_ += static_cast<unsigned>(count);
}

void Renderer::flush() {
    if (vertexCount_ == 0) return;
    backend_->drawGeometry(runTexture_ ? runTexture_->getHandle() : nullptr, vertices_.data(),
                           static_cast<int>(vertexCount_), indices_.data(), static_cast<int>(indexCount_), runMode_);
    ++drawCalls_;
    vertexCount_ = 0;
    indexCount_ = 0;
    runTexture_ = nullptr;
}

void Renderer::endFrame() {
    flush();
    const uint64_t drawn = SDL_GetPerformanceCounter();
    backend_->present();
    const uint64_t presented = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    drawSeconds_ = static_cast<double>(drawn - frameStart_) / frequency;
    presentSeconds_ = static_cast<double>(presented - drawn) / frequency;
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
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(rgba.data(), width, height, 32, width * 4, SDL_PIXELFORMAT_RGBA32);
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
