// Particle descriptions: the property list, every setting and its range checks, the texture
// (a file beside the description, or embedded base64 image data, maybe gzip- or zlib-packed),
// then a short simulation in both emitter modes and a draw.
#include <engine/ParticleSystem.h>
#include <engine/Ref.h>
#include <engine/Renderer.h>
#include <engine/TextureCache.h>

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

const char* const DESCRIPTION_NAME = "particle.plist";
constexpr int FRAMES = 20;
constexpr float FRAME_DT = 1.0f / 60.0f;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    // The texture files the seed descriptions name.
    fuzzsupport::copyIntoRoot("assets/particle/ending_particle.png", "ending_particle.png");
    fuzzsupport::copyIntoRoot("tests/fixtures/text_ui/spark.png", "spark.png");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::writeIntoRoot(DESCRIPTION_NAME, data, size);
    if (engine::ParticleSystem* system = engine::ParticleSystem::create(DESCRIPTION_NAME)) {
        const engine::ParticleDescription& description = system->getDescription();
        if (description.maxParticles < 0 || description.maxParticles > engine::MAX_PARTICLES) __builtin_trap();
        system->setPosition(engine::Vec2(160, 240));
        engine::Renderer& renderer = fuzzsupport::nullRenderer();
        for (int frame = 0; frame < FRAMES; ++frame) {
            system->update(FRAME_DT);
            if (system->getParticleCount() > static_cast<size_t>(description.maxParticles)) __builtin_trap();
            if (frame == FRAMES / 2) system->setPositionType(engine::ParticleSystem::PositionType::Grouped);
        }
        renderer.beginFrame(engine::Color4B(0, 0, 0, 255));
        system->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
        system->stopSystem();
        system->update(FRAME_DT);
    }
    fuzzsupport::finishInput();
    // Embedded textures are cached under the description's path; each input brings its own.
    engine::TextureCache::getInstance()->removeUnusedTextures();
    return 0;
}
