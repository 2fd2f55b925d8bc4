// Textures loaded once by name and shared.
#pragma once

#include <engine/Renderer.h>
#include <engine/Texture2D.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {

// Holds a reference on every cached texture. Keys are the files' full paths, so two names that
// find the same file share one texture. Textures made while no backend is set keep their size
// only. Remove all textures before destroying the backend that made them.
class TextureCache {
public:
    static TextureCache* getInstance();
    // Drops every cached texture and the cache itself.
    static void destroyInstance();

    // The backend new textures are made on (not owned); null makes size-only textures.
    void setRenderBackend(RenderBackend* backend);
    RenderBackend* getRenderBackend() const { return backend_; }

    // The texture of the file found under `name` through FileUtils (PNG or ".pvr.ccz"), loaded on
    // first use. Null, with one "TEXTURE" error line naming the file and the reason, on failure.
    Texture2D* addImage(const std::string& name);
    // The same for a file given by full path (a sheet's texture resolved beside it).
    Texture2D* addImageAtPath(const std::string& fullPath);
    // The same, but only the file's header is read now: the pixels are read on the texture's
    // first use (Texture2D::createUnread), or come from a preload of the file already begun.
    Texture2D* addImageAtPathUnread(const std::string& fullPath);
    // Starts decoding the file found under `name` on a worker thread, so that the addImage that
    // later asks for it only finishes the texture (a screen's sheet read while the screen before
    // it is still showing, the first screen's while the window opens). Without a backend yet the
    // pixels wait in a scratch buffer for the backend that makes the texture. Nothing happens for
    // a texture loaded or loading, or for a file that cannot be read; addImage then loads it and
    // reports as always.
    void preloadImage(const std::string& name);
    // The same for a file given by full path (a sheet's texture resolved beside it).
    void preloadImageAtPath(const std::string& fullPath);
    // Starts reading back, on worker threads, the pixels of every cached texture whose pixels
    // were unloaded (Texture2D::unloadPixels), so that their next use does not stall. Textures
    // never read yet (Texture2D::isUnread) are left alone: nothing has drawn them so far.
    void preloadUnloadedTextures();
    // A device texture of `width` x `height` made from the file at `fullPath` (a preload of it
    // finished, else read now): how an unloaded texture gets its pixels back. Null, with one
    // "TEXTURE" error line, when the file cannot be read or its size changed.
    TextureHandle loadPixelsAtPath(const std::string& fullPath, int width, int height);
    // Adds a texture made elsewhere (an embedded image) under `key`; replaces an earlier one.
    void addTexture(const std::string& key, Texture2D* texture);

    // The cached texture for a name or full path, or null.
    Texture2D* getTextureForKey(const std::string& nameOrPath) const;
    size_t getTextureCount() const { return textures_.size(); }
    // RGBA bytes of every texture the cache holds (each counted once).
    uint64_t cachedPixelBytes() const;
    // Most RGBA bytes the loaded textures may take together (two of the largest a texture may
    // be; the game's own take a few MiB). A texture that would pass it is left out with a line.
    static constexpr uint64_t MAX_CACHED_TEXTURE_BYTES = 128ull * 1024 * 1024;

    // Drop the cache's reference (every key holding the texture, or one key); a texture or key
    // not in the cache is ignored.
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& nameOrPath);
    // Drops textures nobody but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();

    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

private:
    struct Preload;
    TextureCache();
    ~TextureCache();
    std::string keyFor(const std::string& nameOrPath) const;
    // Waits for the preloads and drops them: all, or those decoding into a device texture.
    void dropPreloads(bool onlyDeviceRows);
    // Frees rows begun on the backend or in scratch.
    void abandonRows(RenderBackend::TextureRows& rows);
    // The budget line when `fullPath`'s pixels would pass it; false then.
    bool withinBudget(const std::string& fullPath, int width, int height) const;

    RenderBackend* backend_ = nullptr;
    std::map<std::string, std::unique_ptr<Preload>> preloads_;  // by full path
    std::map<std::string, Texture2D*> textures_;                // retained
};

}  // namespace engine
