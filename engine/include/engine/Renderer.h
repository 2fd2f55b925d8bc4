// Drawing: nodes emit quads in world design points; the renderer batches consecutive quads of one
// texture and blend mode and hands each run to the backend as one geometry call.
#pragma once

#include <engine/Types.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

// One vertex as the backend receives it: frame pixels, y down. Same layout as SDL_Vertex.
struct RenderVertex {
    float x, y;
    uint8_t r, g, b, a;
    float u, v;
};

// A quad as a node emits it: world design points (y up), per-vertex colour (opacity in alpha),
// texture coordinates in [0, 1].
struct QuadVertex {
    Vec2 position;
    Color4B color;
    float u = 0.0f, v = 0.0f;
};
struct Quad {
    QuadVertex bl, br, tl, tr;
};

using TextureHandle = void*;

// A drawing target: SDL_Renderer on a window or an off-screen surface, or a null one that drops
// everything (for measuring our own cost).
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Null with *error set when the device cannot make the texture.
    virtual TextureHandle createTexture(int width, int height, const uint8_t* rgbaPixels, std::string* error) = 0;
    // A texture being made from rows of RGBA pixels (`pitch` bytes apart, top row first), which
    // may be written from any thread between beginTexture and finishTexture (or abandonTexture).
    // Where the device allows it the rows are the texture's own memory, so a large picture is
    // never held twice; by default they are a scratch buffer handed to createTexture at the end.
    struct TextureRows {
        int width = 0;
        int height = 0;
        uint8_t* rows = nullptr;
        size_t pitch = 0;
        TextureHandle handle = nullptr;      // the device texture whose memory the rows are
        std::unique_ptr<uint8_t[]> scratch;  // the rows otherwise
    };
    // False with *error set when the device cannot make it.
    virtual bool beginTexture(int width, int height, TextureRows& out, std::string* error);
    // The finished texture, or null with *error set (the rows are dropped either way).
    virtual TextureHandle finishTexture(TextureRows& rows, std::string* error);
    virtual void abandonTexture(TextureRows& rows);
    // Writes a texture's rows; false with *error set.
    using RowWriter = std::function<bool(uint8_t* rows, size_t pitch, std::string* error)>;
    // beginTexture, `write`, finishTexture: null with *error set when either fails.
    TextureHandle createTextureWithRows(int width, int height, const RowWriter& write, std::string* error);
    virtual void destroyTexture(TextureHandle texture) = 0;
    virtual Size getOutputSize() const = 0;  // frame pixels
    virtual void clear(const Color4B& color) = 0;
    // texture may be null (solid colour). indices index into vertices, three per triangle.
    virtual void drawGeometry(TextureHandle texture, const RenderVertex* vertices, int vertexCount, const int* indices,
                              int indexCount, BlendMode mode) = 0;
    virtual void present() = 0;
    // The current frame as tightly packed RGBA rows, top row first.
    virtual bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
    // Later geometry is drawn into this rectangle of the output (pixels, y down), its top-left
    // corner the geometry's origin, and clipped to it; clear still fills the whole output. An
    // empty rectangle means the whole output. Backends without an output ignore it.
    virtual void setViewport(int x, int y, int width, int height) {}
    // Whether presenting waits for the display's vertical sync; false when that cannot be set.
    virtual bool setVsync(bool on) { return false; }
};

class Renderer {
public:
    explicit Renderer(RenderBackend* backend);  // not owned
    RenderBackend* getBackend() const { return backend_; }

    // Design point (x, y up) -> frame pixel (x × scale, frameHeight − y × scale).
    void setViewTransform(float designToFrameScale, float frameHeight);
    float getDesignToFrameScale() const { return scale_; }

    void beginFrame(const Color4B& clearColor);
    // texture null draws a solid quad with the vertex colours.
    void drawQuad(const Texture2D* texture, const Quad& quad, BlendMode mode);
    void drawQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendMode mode);
    // The same with every corner moved to the nearest whole frame pixel, for quads that tile the
    // plane edge to edge: a backend that truncates fractional rectangles (SDL's software copy
    // truncates position and size separately) would otherwise leave one-pixel gaps between them.
    void drawQuadsOnPixelGrid(const Texture2D* texture, const Quad* quads, size_t count, BlendMode mode);
    // Sends the pending run to the backend.
    void flush();
    void endFrame();  // flush and present

    // The last drawn frame as a PNG; false with an error line naming the file when it fails.
    bool saveScreenshot(const std::string& pngPath);

    // Counters of the last frame.
    unsigned getDrawCallCount() const { return drawCalls_; }
    unsigned getQuadCount() const { return quads_; }
    // Seconds the last frame took from beginFrame to its last draw call handed to the backend,
    // and then to present it (which may wait for the display and for the device's threads).
    double getLastDrawSeconds() const { return drawSeconds_; }
    double getLastPresentSeconds() const { return presentSeconds_; }

private:
    void appendQuads(const Texture2D* texture, const Quad* quads, size_t count, BlendMode mode, bool onPixelGrid);

    RenderBackend* backend_;
    float scale_ = 1.0f;
    float frameHeight_ = 0.0f;
    const Texture2D* runTexture_ = nullptr;
    BlendMode runMode_ = BlendMode::Normal;
    // Grown as needed and never shrunk; only the first vertexCount_ / indexCount_ are in use.
    std::vector<RenderVertex> vertices_;
    std::vector<int> indices_;
    size_t vertexCount_ = 0;
    size_t indexCount_ = 0;
    unsigned drawCalls_ = 0;
    unsigned quads_ = 0;
    uint64_t frameStart_ = 0;  // performance counter at beginFrame
    double drawSeconds_ = 0;
    double presentSeconds_ = 0;
};

}  // namespace engine
