#include <engine/RenderBackends.h>

#include <engine/Log.h>

#include <SDL.h>

#include <cstddef>
#include <cstring>
#include <string>

#if defined(__linux__) && !defined(__ANDROID__)
#include <dirent.h>
#include <unistd.h>
#endif

namespace engine {

// The renderer hands its vertex array straight to SDL_RenderGeometry.
static_assert(sizeof(RenderVertex) == sizeof(SDL_Vertex), "RenderVertex must match SDL_Vertex");
// Equal size is not enough for the pointer cast in drawGeometry: with u and v swapped, for
// example, the size would still match but textures would be sampled wrongly.
static_assert(offsetof(RenderVertex, x) == offsetof(SDL_Vertex, position.x), "RenderVertex layout");
static_assert(offsetof(RenderVertex, y) == offsetof(SDL_Vertex, position.y), "RenderVertex layout");
static_assert(offsetof(RenderVertex, r) == offsetof(SDL_Vertex, color.r), "RenderVertex layout");
static_assert(offsetof(RenderVertex, a) == offsetof(SDL_Vertex, color.a), "RenderVertex layout");
static_assert(offsetof(RenderVertex, u) == offsetof(SDL_Vertex, tex_coord.x), "RenderVertex layout");
static_assert(offsetof(RenderVertex, v) == offsetof(SDL_Vertex, tex_coord.y), "RenderVertex layout");

namespace {

// Any mode other than Additive gets ordinary alpha blending.
SDL_BlendMode toSdlBlendMode(BlendMode mode) {
    return mode == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
}

// One class for both targets: an SDL_Renderer on a window, or SDL's software renderer on a
// surface it owns.
class SdlRenderBackend final : public RenderBackend {
public:
    SdlRenderBackend(SDL_Renderer* renderer, SDL_Surface* ownedSurface) : renderer_(renderer), surface_(ownedSurface) {
        SDL_RendererInfo info;
        softwareTextures_ =
            ownedSurface || (SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, "software") == 0);
    }
    ~SdlRenderBackend() override {
        SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }

    TextureHandle createTexture(int width, int height, const uint8_t* rgbaPixels, std::string* error) override {
        SDL_Texture* texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
        if (!texture) return failTexture(error);
        // Pixels must be tightly packed, width * 4 bytes a row. With null pixels the texture is
        // still made, but its contents are undefined until something fills them.
        if (rgbaPixels && SDL_UpdateTexture(texture, nullptr, rgbaPixels, width * 4) != 0) {
            SDL_DestroyTexture(texture);
            return failTexture(error);
        }
        // Pixel art: nearest-neighbour sampling keeps the art grid sharp at any scale.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        // A starting value; drawGeometry changes it when a draw asks for another mode.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return texture;
    }

    // SDL's software renderer keeps a streaming texture's pixels in the texture's own surface
    // and hands that out when locked, so the rows are written where they stay; nothing else
    // touches a locked texture, so any thread may write them. Other renderers would keep a
    // second copy for streaming; they take the scratch-buffer route.
    bool beginTexture(int width, int height, TextureRows& out, std::string* error) override {
        if (!softwareTextures_) return RenderBackend::beginTexture(width, height, out, error);
        out = TextureRows();
        SDL_Texture* texture =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (!texture) {
            failTexture(error);
            return false;
        }
        void* rows = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, nullptr, &rows, &pitch) != 0) {
            failTexture(error);
            SDL_DestroyTexture(texture);
            return false;
        }
        out.width = width;
        out.height = height;
        out.rows = static_cast<uint8_t*>(rows);
        out.pitch = static_cast<size_t>(pitch);
        out.handle = texture;
        return true;
    }

    TextureHandle finishTexture(TextureRows& rows, std::string* error) override {
        // Without a handle the rows are in the scratch buffer, and the base class passes them to
        // createTexture above.
        if (!rows.handle) return RenderBackend::finishTexture(rows, error);
        SDL_Texture* texture = static_cast<SDL_Texture*>(rows.handle);
        // The texture must be unlocked before it is drawn. From here on the row pointer is no
        // longer valid, so rows is cleared too.
        SDL_UnlockTexture(texture);
        rows = TextureRows();
        // Pixel art: nearest-neighbour sampling keeps the art grid sharp at any scale.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        return texture;
    }

    void abandonTexture(TextureRows& rows) override {
        // Unlocks first, then lets the base class destroy the texture and clear rows. Scratch rows
        // have no handle and are simply freed.
        if (rows.handle) SDL_UnlockTexture(static_cast<SDL_Texture*>(rows.handle));
        RenderBackend::abandonTexture(rows);
    }

    void destroyTexture(TextureHandle texture) override {
        if (texture) SDL_DestroyTexture(static_cast<SDL_Texture*>(texture));
    }

    Size getOutputSize() const override {
        int w = 0;
        int h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return {};
        return Size(static_cast<float>(w), static_cast<float>(h));
    }

    void clear(const Color4B& color) override {
        // The mode stays at NONE afterwards, which is harmless because drawGeometry sets its own
        // before untextured geometry.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
        // Clears the whole target, including any part outside the viewport.
        SDL_RenderClear(renderer_);
    }

    void drawGeometry(TextureHandle texture, const RenderVertex* vertices, int vertexCount, const int* indices,
                      int indexCount, BlendMode mode) override {
        SDL_Texture* sdlTexture = static_cast<SDL_Texture*>(texture);
        SDL_BlendMode blend = toSdlBlendMode(mode);
        if (sdlTexture) {
            // In SDL the blend mode belongs to the texture, not to the draw, so one texture drawn
            // in two modes has to be switched between the calls.
            if (blend != lastTextureBlend(sdlTexture)) SDL_SetTextureBlendMode(sdlTexture, blend);
        } else {
            // Untextured geometry blends with the renderer's draw blend mode.
            SDL_SetRenderDrawBlendMode(renderer_, blend);
        }
        // The draw comes first in the condition, so it is attempted on every call; the flag
        // silences just the log.
        if (SDL_RenderGeometry(renderer_, sdlTexture, reinterpret_cast<const SDL_Vertex*>(vertices), vertexCount,
                               indices, indexCount) != 0 &&
            !reportedGeometryError_) {
            reportedGeometryError_ = true;  // once, not every frame
            ENGINE_LOG_ERROR("RENDER", "SDL_RenderGeometry: %s", SDL_GetError());
        }
    }

    void present() override { SDL_RenderPresent(renderer_); }

    void setViewport(int x, int y, int width, int height) override {
        const SDL_Rect rect{x, y, width, height};
        // A null rectangle resets the viewport to the whole target, so a zero or negative width or
        // height means no viewport.
        SDL_RenderSetViewport(renderer_, width > 0 && height > 0 ? &rect : nullptr);
    }

    bool setVsync(bool on) override { return SDL_RenderSetVSync(renderer_, on ? 1 : 0) == 0; }

    // Has to run before present, after which SDL does not promise that the frame's contents are
    // still there. Rows come back tightly packed, so rgba holds exactly width * height * 4 bytes,
    // the size saveScreenshot checks for.
    bool readPixels(std::vector<uint8_t>& rgba, int& width, int& height) override {
        if (SDL_GetRendererOutputSize(renderer_, &width, &height) != 0 || width <= 0 || height <= 0) {
            ENGINE_LOG_ERROR("RENDER", "SDL_GetRendererOutputSize: %s", SDL_GetError());
            return false;
        }
        rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
        if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, rgba.data(), width * 4) != 0) {
            ENGINE_LOG_ERROR("RENDER", "SDL_RenderReadPixels: %s", SDL_GetError());
            return false;
        }
        return true;
    }

private:
    static SDL_BlendMode lastTextureBlend(SDL_Texture* texture) {
        // Neither engine mode maps to NONE, so if the query fails the caller sees a difference and
        // sets the mode.
        SDL_BlendMode current = SDL_BLENDMODE_NONE;
        SDL_GetTextureBlendMode(texture, &current);
        return current;
    }
    // Returns null so that a failing path can report SDL's message and leave in one statement.
    static TextureHandle failTexture(std::string* error) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    bool softwareTextures_ = false;  // SDL's software renderer, whose textures are plain surfaces
    bool reportedGeometryError_ = false;
};

void setError(std::string* error, const char* what) {
    if (error) *error = std::string(what) + ": " + SDL_GetError();
}

// Whether this process can reach a graphics device: without one, OpenGL is only a CPU
// rasteriser too (a virtual frame buffer, a container, a machine without graphics drivers).
bool graphicsDeviceReachable() {
#if defined(__linux__) && !defined(__ANDROID__)
    if (access("/dev/nvidiactl", R_OK | W_OK) == 0) return true;
    DIR* folder = opendir("/dev/dri");
    if (!folder) return false;
    bool found = false;
    while (const dirent* entry = readdir(folder)) {
        const std::string path = std::string("/dev/dri/") + entry->d_name;
        if ((std::strncmp(entry->d_name, "renderD", 7) == 0 || std::strncmp(entry->d_name, "card", 4) == 0) &&
            access(path.c_str(), R_OK | W_OK) == 0) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
#else
    return true;
#endif
}

}  // namespace

bool windowRendererShouldBeSoftware() {
    const char* named = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (named && *named) return false;  // SDL_RENDER_DRIVER decides
    return !graphicsDeviceReachable();
}

std::unique_ptr<RenderBackend> createWindowRenderBackend(void* sdlWindow, std::string* error) {
    SDL_Window* window = static_cast<SDL_Window*>(sdlWindow);
    if (!window) {
        if (error) *error = "no window";
        return nullptr;
    }
    SDL_Renderer* renderer = nullptr;
    if (windowRendererShouldBeSoftware()) {
        // Software OpenGL takes some 60 ms to start (and its rasteriser's threads to stop);
        // SDL's software renderer starts at once and draws a frame of the game as fast. The
        // window's surface must then be the window's own pixels, not an OpenGL texture.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        setError(error, "SDL_CreateRenderer");
        return nullptr;
    }
    return std::make_unique<SdlRenderBackend>(renderer, nullptr);
}

std::unique_ptr<RenderBackend> createOffscreenRenderBackend(int width, int height, std::string* error) {
    // Checked before allocating: at the largest size, 16384 x 16384 with 4 bytes a pixel, the
    // surface takes 1 GiB.
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        if (error) *error = "frame size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
        return nullptr;
    }
    // RGB888 has no alpha channel, so read-back pixels are opaque whatever the blending wrote.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!surface) {
        setError(error, "SDL_CreateRGBSurfaceWithFormat");
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        setError(error, "SDL_CreateSoftwareRenderer");
        // No backend owns the surface yet, so it is released here; the error text is taken first.
        SDL_FreeSurface(surface);
        return nullptr;
    }
    // Passing the surface on gives up ownership and also switches beginTexture to writing straight
    // into SDL's texture memory.
    return std::make_unique<SdlRenderBackend>(renderer, surface);
}

}  // namespace engine
