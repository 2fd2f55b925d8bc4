/*
 * Implements a render backend that draws nothing: textures are just numbered, drawing calls return
 * at once, and the output size is the one given at creation.
 */
#include <engine/RenderBackends.h>

#include <cstdint>

namespace engine {
namespace {

// Drops everything; texture handles are distinct non-null numbers so code that checks them works.
class NullRenderBackend final : public RenderBackend {
public:
    NullRenderBackend(int width, int height) : width_(width), height_(height) {}

    TextureHandle createTexture(int, int, const uint8_t*, std::string*) override {
        // Incremented before use, so the first handle is 1 and not null; destroyed handles are not
        // given out again.
        return reinterpret_cast<TextureHandle>(++lastHandle_);
    }
    void destroyTexture(TextureHandle) override {}
    Size getOutputSize() const override { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    void clear(const Color4B&) override {}
    void drawGeometry(TextureHandle, const RenderVertex*, int, const int*, int, BlendMode) override {}
    void present() override {}
    // False makes Renderer::saveScreenshot report that there is no frame to read.
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

private:
    int width_;
    int height_;
    uintptr_t lastHandle_ = 0;
};

}  // namespace

std::unique_ptr<RenderBackend> createNullRenderBackend(int width, int height) {
    return std::make_unique<NullRenderBackend>(width, height);
}

}  // namespace engine
