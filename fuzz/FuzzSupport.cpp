/*
 * Gives the fuzz harnesses one process-wide engine without a window and a scratch folder for its
 * files. setUpEngine creates the folder and stores its path, and the path and file helpers build
 * on that stored string, so it has to run before them. Environment failures abort with a message
 * on stderr, while a broken decoder promise traps, so the two are easy to tell apart.
 */
#include "FuzzSupport.h"

#include <engine/Director.h>
#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/Log.h>
#include <engine/Ref.h>
#include <engine/RenderBackends.h>
#include <engine/Renderer.h>
#include <engine/TextureCache.h>
#include <engine/View.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>

namespace fuzzsupport {
namespace {

namespace fs = std::filesystem;

constexpr float FRAME_WIDTH = 640.0f;
constexpr float FRAME_HEIGHT = 1136.0f;

// An empty string means set-up has not run; setUpEngine and removeRoot both test for that.
std::string& rootStorage() {
    static std::string root;
    return root;
}

[[noreturn]] void abortWith(const std::string& reason) {
    std::fprintf(stderr, "fuzz set-up: %s\n", reason.c_str());
    std::abort();
}

void removeRoot() {
    std::error_code ignored;
    if (!rootStorage().empty()) fs::remove_all(rootStorage(), ignored);
}

}  // namespace

void setUpEngine() {
    if (!rootStorage().empty()) return;
    // The final 0 keeps a value already in the environment, so a caller can still choose another
    // driver.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const char* log = std::getenv("VORNACK_FUZZ_LOG");
    if (!log || std::strcmp(log, "1") != 0) engine::setLogSink([](engine::LogLevel, const std::string&) {});

    // mkdtemp overwrites the X's in place, hence a writable array and not a literal.
    char pattern[] = "/tmp/vornack-fuzz-XXXXXX";
    if (!mkdtemp(pattern)) abortWith("cannot make a temporary asset root");
    rootStorage() = pattern;
    // The string was constructed by the earlier rootStorage() call, so it is destroyed only after
    // this handler has run.
    std::atexit(removeRoot);

    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setAssetRoots({rootStorage()});
    files->setSearchPaths({});
    files->setWritablePath(rootStorage() + "/data");

    engine::Director* director = engine::Director::getInstance();
    auto* view = new engine::View("fuzz", engine::Size(FRAME_WIDTH, FRAME_HEIGHT));
    // The view's scale becomes 640 / 320 = 2 and its design height ceil(1136 * 320 / 640) = 568;
    // the 480 does not affect either.
    view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth);
    director->setOpenGLView(view);
    director->setContentScaleFactor(2.0f);
    // Textures keep their size only: decoding is what is fuzzed, not the device upload.
    engine::TextureCache::getInstance()->setRenderBackend(nullptr);
}

const std::string& assetRoot() { return rootStorage(); }

std::string rootPath(const std::string& name) { return rootStorage() + "/" + name; }

void copyIntoRoot(const std::string& sourceRelative, const std::string& name) {
    const fs::path source = fs::path(VORNACK_SOURCE_DIR) / sourceRelative;
    const fs::path target = rootPath(name);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    fs::copy_file(source, target, fs::copy_options::overwrite_existing, ec);
    if (ec) abortWith("cannot copy " + source.string() + ": " + ec.message());
}

void writeIntoRoot(const std::string& name, const uint8_t* data, size_t size) {
    std::ofstream out(rootPath(name), std::ios::binary | std::ios::trunc);
    if (size > 0) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so the check below also catches late write errors.
    out.close();
    if (!out) abortWith("cannot write " + rootPath(name));
}

engine::Renderer& nullRenderer() {
    // Declared before the renderer, which holds a raw pointer to it, and therefore destroyed after
    // it.
    static std::unique_ptr<engine::RenderBackend> backend =
        engine::createNullRenderBackend(static_cast<int>(FRAME_WIDTH), static_cast<int>(FRAME_HEIGHT));
    static engine::Renderer renderer = [] {
        engine::Renderer made(backend.get());
        made.setViewTransform(FRAME_WIDTH / 320.0f, FRAME_HEIGHT);
        return made;
    }();
    return renderer;
}

void checkDecodedImage(bool decoded, const engine::ImageRGBA& image, const std::string& error) {
    if (!decoded) {
        if (error.empty() || !image.pixels.empty()) __builtin_trap();
        return;
    }
    // Widened before multiplying: 65536 x 65536 x 4 would wrap to 0 in 32 bits.
    const uint64_t bytes = uint64_t(image.width) * uint64_t(image.height) * 4;
    if (image.width < 1 || image.height < 1 || image.width > engine::MAX_TEXTURE_SIDE ||
        image.height > engine::MAX_TEXTURE_SIDE || bytes > engine::MAX_DECODED_IMAGE_BYTES ||
        image.pixels.size() != bytes)
        __builtin_trap();
}

void finishInput() { engine::AutoreleasePool::drain(); }

}  // namespace fuzzsupport
