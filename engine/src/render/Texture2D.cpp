#include <engine/Texture2D.h>

#include <engine/ContentScale.h>
#include <engine/ImageDecoder.h>
#include <engine/TextureCache.h>

namespace engine {

namespace {

bool checkSize(int width, int height, std::string* error) {
    if (width <= 0 || height <= 0 || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE) {
        if (error) *error = "texture size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
        return false;
    }
    return true;
}

}  // namespace

Texture2D* Texture2D::createWithPixels(int width, int height, const uint8_t* rgba, RenderBackend* backend,
                                       std::string* error) {
    if (!checkSize(width, height, error)) return nullptr;
    TextureHandle handle = nullptr;
    if (backend) {
        std::string backendError;
        handle = backend->createTexture(width, height, rgba, &backendError);
        if (!handle) {
            if (error) *error = "cannot make the device texture: " + backendError;
            return nullptr;
        }
    }
    return createWithHandle(width, height, handle, backend);
}

Texture2D* Texture2D::createWithRows(int width, int height, const RenderBackend::RowWriter& write,
                                     RenderBackend* backend, std::string* error) {
    if (!checkSize(width, height, error)) return nullptr;
    TextureHandle handle = nullptr;
    std::string writeError;
    // Stays true if the backend fails without calling the writer. That tells a device failure from
    // a failed write, so the right message reaches the caller.
    bool written = true;
    auto writer = [&](uint8_t* rows, size_t pitch, std::string*) {
        written = write(rows, pitch, &writeError);
        return written;
    };
    if (backend) {
        std::string backendError;
        handle = backend->createTextureWithRows(width, height, writer, &backendError);
        if (!handle && written && error) *error = "cannot make the device texture: " + backendError;
    } else {
        // Without a device the writer still runs, into memory that is then thrown away, so bad
        // image data fails here too. A 100 x 50 image needs 20000 bytes at a pitch of 400.
        std::vector<uint8_t> scratch(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        writer(scratch.data(), static_cast<size_t>(width) * 4, nullptr);
    }
    if (!written) {
        // The backend may return a texture although the writer failed; nothing else owns it yet,
        // so it is destroyed here.
        if (handle) backend->destroyTexture(handle);
        if (error) *error = writeError;
        return nullptr;
    }
    if (backend && !handle) return nullptr;
    return createWithHandle(width, height, handle, backend);
}

// The texture takes over the handle, and the caller must not destroy it. The size is taken as
// given, without the range check.
Texture2D* Texture2D::createWithHandle(int width, int height, TextureHandle handle, RenderBackend* backend) {
    Texture2D* texture = new Texture2D();
    texture->width_ = width;
    texture->height_ = height;
    texture->handle_ = handle;
    texture->backend_ = backend;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createUnread(int width, int height, RenderBackend* backend) {
    Texture2D* texture = createWithHandle(width, height, nullptr, backend);
    texture->unloaded_ = backend != nullptr;
    texture->unread_ = texture->unloaded_;
    return texture;
}

bool Texture2D::unloadPixels() {
    if (!backend_ || !handle_ || path_.empty()) return false;
    backend_->destroyTexture(handle_);
    handle_ = nullptr;
    unloaded_ = true;
    return true;
}

TextureHandle Texture2D::reloadHandle() const {
    // Tried once: a file that went bad leaves a texture that draws nothing, not one that is read
    // and reported every frame.
    unloaded_ = false;
    unread_ = false;
    handle_ = TextureCache::getInstance()->loadPixelsAtPath(path_, width_, height_);
    return handle_;
}

Texture2D::~Texture2D() {
    if (backend_ && handle_) backend_->destroyTexture(handle_);
}

Size Texture2D::getContentSize() const {
    float scale = getContentScale();
    // The negated test also turns NaN into 1, which the division below relies on.
    if (!(scale > 0.0f)) scale = 1.0f;
    return Size(static_cast<float>(width_) / scale, static_cast<float>(height_) / scale);
}

}  // namespace engine
