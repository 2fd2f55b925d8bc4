// A texture: its size in pixels and, when a drawing backend exists, the device texture.
#pragma once

#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/Types.h>

#include <string>

namespace engine {

class Texture2D : public Ref {
public:
    // Makes a texture from RGBA pixels (straight alpha, top row first). With no backend the
    // texture keeps its size only (simulation runs and tests). Null on failure.
    static Texture2D* createWithPixels(int width, int height, const uint8_t* rgba, RenderBackend* backend,
                                       std::string* error = nullptr);
    // The same, with the pixels written in place by `write` (see RenderBackend::createTextureWithRows);
    // with no backend they are still written (into scratch rows), so a bad file fails alike.
    static Texture2D* createWithRows(int width, int height, const RenderBackend::RowWriter& write,
                                     RenderBackend* backend, std::string* error = nullptr);
    // Takes over a device texture `backend` made (finished from rows written elsewhere).
    static Texture2D* createWithHandle(int width, int height, TextureHandle handle, RenderBackend* backend);
    // A texture of that size whose pixels are read from its file (setPath) on first use, as after
    // unloadPixels. With no backend it keeps its size only, like every texture then.
    static Texture2D* createUnread(int width, int height, RenderBackend* backend);
    ~Texture2D() override;

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    // Size in points (pixels ÷ the content scale factor).
    Size getContentSize() const;
    // The device texture; pixels that were unloaded are read again from the texture's file first
    // (null, after one "TEXTURE" error line, when that fails).
    TextureHandle getHandle() const { return handle_ || !unloaded_ ? handle_ : reloadHandle(); }
    const std::string& getPath() const { return path_; }
    void setPath(const std::string& path) { path_ = path; }

    // Frees the device texture and its pixels, keeping the size and the file they came from, so
    // that the next use reads them again. False (nothing changes) for a texture without a file or
    // a device texture.
    bool unloadPixels();
    // True while the pixels are unloaded and not yet read again.
    bool isUnloaded() const { return unloaded_; }
    // True while the pixels of a texture made by createUnread have not been read yet.
    bool isUnread() const { return unread_; }

private:
    Texture2D() = default;
    TextureHandle reloadHandle() const;

    int width_ = 0;
    int height_ = 0;
    // Filled again on use after unloadPixels: the texture itself is unchanged for its users.
    mutable TextureHandle handle_ = nullptr;
    mutable bool unloaded_ = false;
    mutable bool unread_ = false;
    RenderBackend* backend_ = nullptr;
    std::string path_;
};

}  // namespace engine
