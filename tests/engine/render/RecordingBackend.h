// A drawing backend for tests that keeps every geometry call it receives.
#pragma once

#include <engine/Renderer.h>

#include <cstdint>
#include <map>
#include <vector>

namespace rendertest {

// Takes the place of a device under a Renderer, so a test can read back what would have been
// drawn. Calls gather in draw order until the next clear, so after a frame that begins with a
// clear the list holds that frame alone.
class RecordingBackend : public engine::RenderBackend {
public:
    struct Call {
        engine::TextureHandle texture;
        std::vector<engine::RenderVertex> vertices;
        std::vector<int> indices;
        engine::BlendMode mode;
    };

    engine::TextureHandle createTexture(int width, int height, const uint8_t* rgba, std::string*) override {
        // Counting up before the cast makes the first handle 1, so none is null; a null texture in
        // a call marks a solid quad.
        auto handle = reinterpret_cast<engine::TextureHandle>(++lastHandle_);
        // Four bytes per pixel: 4 x 2 pixels keep 32 bytes. Without pixel data the handle gets no
        // entry.
        if (rgba) pixels[handle].assign(rgba, rgba + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        return handle;
    }
    void destroyTexture(engine::TextureHandle) override { ++destroyed; }
    engine::Size getOutputSize() const override { return {320, 480}; }
    void clear(const engine::Color4B&) override { calls.clear(); }
    void drawGeometry(engine::TextureHandle texture, const engine::RenderVertex* vertices, int vertexCount,
                      const int* indices, int indexCount, engine::BlendMode mode) override {
        // Copies both arrays, so the record stays valid when the caller reuses its buffers.
        calls.push_back({texture, std::vector<engine::RenderVertex>(vertices, vertices + vertexCount),
                         std::vector<int>(indices, indices + indexCount), mode});
    }
    void present() override { ++presented; }
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }

    std::vector<Call> calls;
    std::map<engine::TextureHandle, std::vector<uint8_t>> pixels;  // as each texture was made
    int presented = 0;
    int destroyed = 0;

private:
    uintptr_t lastHandle_ = 0;
};

}  // namespace rendertest
