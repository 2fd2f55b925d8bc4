/*
 * Validates a pixel size, uploads the pixels through an optional render backend and wraps the
 * result in an autoreleased object that destroys its device handle when it dies.
 */
#include <engine/Texture2D.h>

#include <engine/Director.h>
#include <engine/ImageDecoder.h>

namespace engine {

Texture2D* Texture2D::createWithPixels(int width, int height, const uint8_t* rgba, RenderBackend* backend,
                                       std::string* error) {
    if (width <= 0 || height <= 0 || width > MAX_TEXTURE_SIDE || height > MAX_TEXTURE_SIDE) {
        if (error) *error = "texture size " + std::to_string(width) + " x " + std::to_string(height) + " out of range";
        return nullptr;
    }
    TextureHandle handle = nullptr;
    // Without a backend the texture still gets its size but keeps a null handle.
    if (backend) {
        std::string backendError;
        handle = backend->createTexture(width, height, rgba, &backendError);
        if (!handle) {
            if (error) *error = "cannot make the device texture: " + backendError;
            return nullptr;
        }
    }
    Texture2D* texture = new Texture2D();
    texture->width_ = width;
    texture->height_ = height;
    texture->handle_ = handle;
    texture->backend_ = backend;
    texture->autorelease();
    return texture;
}

// Uses the stored backend pointer, so the backend has to outlive the textures it made.
Texture2D::~Texture2D() {
    if (backend_ && handle_) backend_->destroyTexture(handle_);
}

// Pixels divided by the content scale: 200 pixels at scale 2 give 100. A zero, negative or NaN
// scale counts as 1.
Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    if (!(scale > 0.0f)) scale = 1.0f;
    return Size(static_cast<float>(width_) / scale, static_cast<float>(height_) / scale);
}

}  // namespace engine
