// What every harness shares: a headless engine (dummy SDL drivers, a director with content
// scale 2 and no window, size-only textures, a renderer that draws nothing) and a temporary
// asset root the harness fills with the files its inputs refer to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {
class Renderer;
struct ImageRGBA;
}  // namespace engine

namespace fuzzsupport {

// Sets the engine up once per process (call from LLVMFuzzerInitialize). Log lines are dropped
// unless VORNACK_FUZZ_LOG=1 is set, so that a reproduced crash can show what the engine said.
// The asset root is a fresh folder, removed again when the process exits normally.
void setUpEngine();
// The temporary asset root (the only root and search folder FileUtils knows).
const std::string& assetRoot();
// Full path of `name` inside the asset root.
std::string rootPath(const std::string& name);
// Copies a file of the source tree ("tests/fixtures/..." or "assets/...") into the asset root
// under `name`; aborts when it is missing, because a harness without its files fuzzes nothing.
void copyIntoRoot(const std::string& sourceRelative, const std::string& name);
// Writes bytes to `name` inside the asset root; aborts when it cannot.
void writeIntoRoot(const std::string& name, const uint8_t* data, size_t size);
// A renderer over a null backend with the frame size of a 640 x 1136 phone.
engine::Renderer& nullRenderer();
// Traps unless a decoder's result is sound: a refusal says why and keeps no pixels; an image
// has sides within the limits and exactly its width x height RGBA bytes, no more than the cap.
void checkDecodedImage(bool decoded, const engine::ImageRGBA& image, const std::string& error);
// Ends an input: drains the autorelease pool, so that every object the input made is gone
// before libFuzzer compares allocations.
void finishInput();

}  // namespace fuzzsupport
