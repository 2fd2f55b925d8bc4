#include <engine/TextureCache.h>

#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/Log.h>

#include <set>
#include <thread>
#include <vector>

namespace engine {
namespace {
TextureCache* sharedCache = nullptr;

// Reads a picture file whole and opens its header (the reader reads from `bytes`); false with one
// TEXTURE line naming the file when either fails.
bool openPicture(const std::string& fullPath, std::vector<uint8_t>& bytes, ImageReader& reader) {
    std::string error;
    if (!FileUtils::readFileAtPath(fullPath, bytes, &error)) {
        ENGINE_LOG_ERROR("TEXTURE", "%s: %s", fullPath.c_str(), error.empty() ? "cannot read" : error.c_str());
        return false;
    }
    if (!reader.open(bytes.data(), bytes.size(), &error)) {
        ENGINE_LOG_ERROR("TEXTURE", "%s: %s", fullPath.c_str(), error.c_str());
        return false;
    }
    return true;
}
}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!sharedCache) sharedCache = new TextureCache();
    return sharedCache;
}

void TextureCache::destroyInstance() {
    delete sharedCache;
    sharedCache = nullptr;
}

// A file being decoded on its own thread into the rows of a texture begun on the backend, or
// into scratch rows while there is no backend yet.
struct TextureCache::Preload {
    // The reader is opened on this buffer, so the two stay together until the worker has finished.
    std::vector<uint8_t> bytes;
    ImageReader reader;
    RenderBackend::TextureRows rows;
    std::string error;
    // Written by the worker, like `error`, and read only after the join, so neither needs a lock.
    bool decoded = false;
    std::thread worker;
};

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    dropPreloads(false);
    removeAllTextures();
}

void TextureCache::setRenderBackend(RenderBackend* backend) {
    // Rows in a device texture belong to the old backend; scratch rows suit any.
    if (backend != backend_) dropPreloads(true);
    backend_ = backend;
}

void TextureCache::dropPreloads(bool onlyDeviceRows) {
    for (auto it = preloads_.begin(); it != preloads_.end();) {
        Preload& preload = *it->second;
        if (onlyDeviceRows && !preload.rows.handle) {
            ++it;
            continue;
        }
        preload.worker.join();
        abandonRows(preload.rows);
        it = preloads_.erase(it);
    }
}

void TextureCache::abandonRows(RenderBackend::TextureRows& rows) {
    if (rows.handle) {
        backend_->abandonTexture(rows);
    } else {
        rows = RenderBackend::TextureRows();
    }
}

bool TextureCache::withinBudget(const std::string& fullPath, int width, int height) const {
    const uint64_t held = cachedPixelBytes();
    // Four bytes per pixel, widened before multiplying so that large sides cannot overflow an int.
    // A 2048 x 2048 image asks for 16 MiB.
    const uint64_t wanted = uint64_t(width) * uint64_t(height) * 4;
    if (held + wanted <= MAX_CACHED_TEXTURE_BYTES) return true;
    ENGINE_LOG_ERROR("TEXTURE", "%s: its %llu MiB of pixels would take the cached textures past %llu MiB; left out",
                     fullPath.c_str(), static_cast<unsigned long long>(wanted >> 20),
                     static_cast<unsigned long long>(MAX_CACHED_TEXTURE_BYTES >> 20));
    return false;
}

void TextureCache::preloadImage(const std::string& name) {
    auto byName = textures_.find(name);
    if (byName != textures_.end() && !byName->second->isUnloaded()) return;
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(name, true);
    if (!fullPath.empty()) preloadImageAtPath(fullPath);
}

void TextureCache::preloadUnloadedTextures() {
    if (!backend_) return;
    for (const auto& entry : textures_)
        if (entry.second->isUnloaded() && !entry.second->isUnread()) preloadImageAtPath(entry.second->getPath());
}

void TextureCache::preloadImageAtPath(const std::string& fullPath) {
    auto cached = textures_.find(fullPath);
    if ((cached != textures_.end() && !cached->second->isUnloaded()) || preloads_.count(fullPath)) return;
    // Unloaded pixels were within the budget when first loaded and are still counted in it.
    const uint64_t held = cached == textures_.end() ? cachedPixelBytes() : 0;
    auto preload = std::make_unique<Preload>();
    std::string error;
    if (!FileUtils::readFileAtPath(fullPath, preload->bytes, &error) ||
        !preload->reader.open(preload->bytes.data(), preload->bytes.size(), &error) ||
        uint64_t(preload->reader.getWidth()) * uint64_t(preload->reader.getHeight()) * 4 + held >
            MAX_CACHED_TEXTURE_BYTES)
        return;  // addImage meets the same fault and reports it
    const int width = preload->reader.getWidth(), height = preload->reader.getHeight();
    if (backend_) {
        if (!backend_->beginTexture(width, height, preload->rows, &error)) return;
    } else {
        RenderBackend::TextureRows& rows = preload->rows;
        rows.width = width;
        rows.height = height;
        rows.pitch = static_cast<size_t>(width) * 4;
        rows.scratch.reset(new uint8_t[rows.pitch * static_cast<size_t>(height)]);
        rows.rows = rows.scratch.get();
    }
    Preload* job = preload.get();
    job->worker =
        std::thread([job]() { job->decoded = job->reader.readRows(job->rows.rows, job->rows.pitch, &job->error); });
    preloads_.emplace(fullPath, std::move(preload));
}

std::string TextureCache::keyFor(const std::string& nameOrPath) const {
    // An exact key wins over a file search, so textures stored by addTexture under a made-up key
    // are found.
    if (textures_.count(nameOrPath)) return nameOrPath;
    if (!FileUtils::isSafeRelativeName(nameOrPath)) return nameOrPath;
    std::string full = FileUtils::getInstance()->fullPathForFilename(nameOrPath, true);
    return full.empty() ? nameOrPath : full;
}

uint64_t TextureCache::cachedPixelBytes() const {
    std::set<const Texture2D*> counted;  // a texture may sit under several keys
    uint64_t bytes = 0;
    for (const auto& entry : textures_) {
        // A 1024 x 1024 texture stored under two keys counts as 4 MiB, not 8.
        if (!counted.insert(entry.second).second) continue;
        bytes += uint64_t(entry.second->getPixelsWide()) * uint64_t(entry.second->getPixelsHigh()) * 4;
    }
    return bytes;
}

TextureHandle TextureCache::loadPixelsAtPath(const std::string& fullPath, int width, int height) {
    if (!backend_) return nullptr;
    std::string error;
    auto preloaded = preloads_.find(fullPath);
    if (preloaded != preloads_.end()) {
        const std::unique_ptr<Preload> preload = std::move(preloaded->second);
        preloads_.erase(preloaded);
        preload->worker.join();
        if (!preload->decoded || preload->reader.getWidth() != width || preload->reader.getHeight() != height) {
            abandonRows(preload->rows);
            ENGINE_LOG_ERROR("TEXTURE", "%s: %s", fullPath.c_str(),
                             preload->decoded ? "its size changed since it was loaded" : preload->error.c_str());
            return nullptr;
        }
        TextureHandle handle = backend_->finishTexture(preload->rows, &error);
        if (!handle)
            ENGINE_LOG_ERROR("TEXTURE", "%s: cannot make the device texture: %s", fullPath.c_str(), error.c_str());
        return handle;
    }
    std::vector<uint8_t> bytes;
    ImageReader reader;
    if (!FileUtils::readFileAtPath(fullPath, bytes, &error) || !reader.open(bytes.data(), bytes.size(), &error)) {
        ENGINE_LOG_ERROR("TEXTURE", "%s: %s", fullPath.c_str(), error.empty() ? "cannot read" : error.c_str());
        return nullptr;
    }
    if (reader.getWidth() != width || reader.getHeight() != height) {
        ENGINE_LOG_ERROR("TEXTURE", "%s: its size changed since it was loaded", fullPath.c_str());
        return nullptr;
    }
    TextureHandle handle = backend_->createTextureWithRows(
        width, height,
        [&reader](uint8_t* rows, size_t pitch, std::string* rowError) {
            return reader.readRows(rows, pitch, rowError);
        },
        &error);
    if (!handle) ENGINE_LOG_ERROR("TEXTURE", "%s: %s", fullPath.c_str(), error.c_str());
    return handle;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    auto cached = textures_.find(name);
    // A hit on the name itself skips the file search; a name that resolves to a cached path is
    // caught in addImageAtPath.
    if (cached != textures_.end()) return cached->second;
    std::string fullPath = FileUtils::getInstance()->fullPathForFilename(name);
    if (fullPath.empty()) return nullptr;  // FileUtils logged the miss or the refusal
    return addImageAtPath(fullPath);
}

Texture2D* TextureCache::addImageAtPath(const std::string& fullPath) {
    auto cached = textures_.find(fullPath);
    if (cached != textures_.end()) return cached->second;

    std::string error;
    Texture2D* texture = nullptr;
    auto preloaded = preloads_.find(fullPath);
    if (preloaded != preloads_.end()) {
        const std::unique_ptr<Preload> preload = std::move(preloaded->second);
        preloads_.erase(preloaded);
        preload->worker.join();
        const int width = preload->reader.getWidth(), height = preload->reader.getHeight();
        if (!preload->decoded || !withinBudget(fullPath, width, height)) {
            abandonRows(preload->rows);
            if (!preload->decoded) ENGINE_LOG_ERROR("TEXTURE", "%s: %s", fullPath.c_str(), preload->error.c_str());
            return nullptr;
        }
        TextureHandle handle = nullptr;
        if (backend_) {
            handle = backend_->finishTexture(preload->rows, &error);
            if (!handle) {
                ENGINE_LOG_ERROR("TEXTURE", "%s: cannot make the device texture: %s", fullPath.c_str(), error.c_str());
                return nullptr;
            }
        } else {
            abandonRows(preload->rows);  // a size-only texture, as without a backend always
        }
        texture = Texture2D::createWithHandle(width, height, handle, backend_);
    } else {
        // Decoded straight into the texture: a sheet is never held twice.
        std::vector<uint8_t> bytes;
        ImageReader reader;
        if (!openPicture(fullPath, bytes, reader)) return nullptr;
        // Checked from the header, before anything of that size is decoded.
        if (!withinBudget(fullPath, reader.getWidth(), reader.getHeight())) return nullptr;
        texture = Texture2D::createWithRows(
            reader.getWidth(), reader.getHeight(),
            [&reader](uint8_t* rows, size_t pitch, std::string* rowError) {
                return reader.readRows(rows, pitch, rowError);
            },
            backend_, &error);
        if (!texture) {
            ENGINE_LOG_ERROR("TEXTURE", "%s: %s", fullPath.c_str(), error.c_str());
            return nullptr;
        }
    }
    texture->setPath(fullPath);
    texture->retain();
    textures_[fullPath] = texture;
    return texture;
}

Texture2D* TextureCache::addImageAtPathUnread(const std::string& fullPath) {
    if (textures_.count(fullPath) || preloads_.count(fullPath)) return addImageAtPath(fullPath);
    std::vector<uint8_t> bytes;
    ImageReader reader;
    if (!openPicture(fullPath, bytes, reader)) return nullptr;
    if (!withinBudget(fullPath, reader.getWidth(), reader.getHeight())) return nullptr;
    Texture2D* texture = Texture2D::createUnread(reader.getWidth(), reader.getHeight(), backend_);
    texture->setPath(fullPath);
    texture->retain();
    textures_[fullPath] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture) return;
    // Retained before the old entry is released, so storing the same texture under its own key
    // again cannot destroy it.
    texture->retain();
    auto existing = textures_.find(key);
    if (existing != textures_.end()) existing->second->release();
    textures_[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& nameOrPath) const {
    auto found = textures_.find(keyFor(nameOrPath));
    return found == textures_.end() ? nullptr : found->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    // Goes through the whole map because the texture may sit under several keys, each with its own
    // reference. The argument is only compared, never dereferenced, so it does not matter if a
    // release destroys it midway.
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second == texture) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Drops this one key; the same texture under another key stays cached.
void TextureCache::removeTextureForKey(const std::string& nameOrPath) {
    auto found = textures_.find(keyFor(nameOrPath));
    if (found == textures_.end()) return;
    found->second->release();
    textures_.erase(found);
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 means that only this entry still holds the texture. Sprite frames retain
        // theirs, so unused frames have to be removed first for their textures to go.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

// Running preloads are not touched; the destructor drops those separately.
void TextureCache::removeAllTextures() {
    for (auto& entry : textures_) entry.second->release();
    textures_.clear();
}

}  // namespace engine
