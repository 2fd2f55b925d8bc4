// Particle systems read from particle description property lists, drawn as one quad a particle.
#pragma once

#include <engine/Node.h>
#include <engine/Renderer.h>
#include <engine/Types.h>
#include <engine/Value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

// Every setting of a particle description, as the description file names them. Values are in
// points, degrees and seconds; colours are 0..1. A duration of -1 emits for ever; a finish size
// of -1 keeps the start size; a minimum radius of -1 keeps the start radius.
struct ParticleDescription {
    enum class EmitterMode { Gravity = 0, Radius = 1 };

    int maxParticles = 0;
    float duration = -1.0f;
    float angle = 0.0f, angleVariance = 0.0f;
    float particleLifespan = 0.0f, particleLifespanVariance = 0.0f;
    float startParticleSize = 0.0f, startParticleSizeVariance = 0.0f;
    float finishParticleSize = 0.0f, finishParticleSizeVariance = 0.0f;
    Color4F startColor, startColorVariance{0, 0, 0, 0};
    Color4F finishColor, finishColorVariance{0, 0, 0, 0};
    float rotationStart = 0.0f, rotationStartVariance = 0.0f;
    float rotationEnd = 0.0f, rotationEndVariance = 0.0f;
    Vec2 sourcePosition, sourcePositionVariance;
    EmitterMode emitterType = EmitterMode::Gravity;
    // Gravity mode.
    Vec2 gravity;
    float speed = 0.0f, speedVariance = 0.0f;
    float radialAcceleration = 0.0f, radialAccelVariance = 0.0f;
    float tangentialAcceleration = 0.0f, tangentialAccelVariance = 0.0f;
    bool rotationIsDir = false;
    // Radius mode.
    float maxRadius = 0.0f, maxRadiusVariance = 0.0f;
    float minRadius = 0.0f, minRadiusVariance = 0.0f;
    float rotatePerSecond = 0.0f, rotatePerSecondVariance = 0.0f;
    // GL blend factors as written; destination GL_ONE (1) means additive, anything else normal.
    int blendFuncSource = 770, blendFuncDestination = 771;
    BlendMode blendMode = BlendMode::Normal;
    // -1 flips the texture vertically (as some editors write embedded images).
    int yCoordFlipped = 1;
    std::string textureFileName;
    bool hasTextureImageData = false;

    // Particles emitted per second: maxParticles ÷ particleLifespan (0 when the life span is 0).
    float emissionRate() const;
};

// Largest particle count a description may ask for.
constexpr int MAX_PARTICLES = 100000;

// Reads the settings of a description dictionary. False with *error set when a value is out of
// range (negative or huge counts, a life span that is not a number, an unknown emitter type).
bool parseParticleDescription(const ValueMap& dict, ParticleDescription& out, std::string* error);

// The texture of a description: textureFileName resolved beside `descriptionFullPath` when that
// file exists, else the base64 textureImageData (PNG bytes, optionally gzip- or
// zlib-compressed), decoded once and cached under "<description path>#<texture name>". Null,
// with one "PARTICLE" error line naming the description and the reason, when neither works.
Texture2D* loadParticleTexture(const ValueMap& dict, const std::string& descriptionFullPath);

// Decodes the textureImageData form: base64, then an optional gzip or zlib layer (inflated
// with an output cap). False with *error set on bad base64 or a broken or oversized stream.
bool decodeParticleImageData(const std::string& base64Text, std::vector<uint8_t>& bytes, std::string* error);

// Emits particles while active and moves them every frame (its update is scheduled on entering
// the running scene; tests may call update directly). Anchor (0, 0). Particles are born where
// the emitter is at that moment and stay there in world space when the emitter moves later
// (PositionType::Free, the default), follow the emitter's parent (Relative), or move with the
// emitter (Grouped).
class ParticleSystem : public Node {
public:
    enum class PositionType { Free, Relative, Grouped };

    // Null, with one "PARTICLE" error line naming the file and the reason, on a missing or bad
    // description or texture.
    static ParticleSystem* create(const std::string& plistFile);
    // An empty system for `count` particles, configured by code (no texture until one is set).
    static ParticleSystem* createWithTotalParticles(int count);
    bool initWithFile(const std::string& plistFile);
    // `descriptionFullPath` locates the texture file and names the description in messages.
    bool initWithDictionary(const ValueMap& dict, const std::string& descriptionFullPath);
    bool initWithDescription(const ParticleDescription& description, Texture2D* texture);
    ~ParticleSystem() override;

    const ParticleDescription& getDescription() const { return description_; }
    // Replaces the settings; live particles keep going, the counts and rates follow the new ones.
    void setDescription(const ParticleDescription& description);
    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    void setBlendMode(BlendMode mode) { description_.blendMode = mode; }
    BlendMode getBlendMode() const { return description_.blendMode; }
    void setPositionType(PositionType type) { positionType_ = type; }
    PositionType getPositionType() const { return positionType_; }

    // Seeds the system's own random source; equal seeds give equal runs. Systems start from
    // one fixed seed, so an unseeded system also runs the same every time.
    void setRandomSeed(uint32_t seed);
    // When set, the system removes itself from its parent once it has stopped and its last
    // particle has died.
    void setAutoRemoveOnFinish(bool autoRemove) { autoRemoveOnFinish_ = autoRemove; }
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }

    // Restarts emission from time zero and kills every live particle.
    void resetSystem();
    // Stops emitting; live particles finish their lives.
    void stopSystem();
    bool isActive() const { return active_; }
    size_t getParticleCount() const { return particles_.size(); }
    bool isFull() const;
    float getElapsed() const { return elapsed_; }

    void onEnter() override;
    void onExit() override;
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& nodeToWorld) override;

    struct Particle {
        Vec2 position;    // relative to the emitter's reference point at birth
        Vec2 startPoint;  // that reference point
        Color4F color, deltaColor;
        float size = 0.0f, deltaSize = 0.0f;
        float rotation = 0.0f, deltaRotation = 0.0f;
        float timeToLive = 0.0f;
        // Gravity mode.
        Vec2 direction;
        float radialAccel = 0.0f, tangentialAccel = 0.0f;
        // Radius mode.
        float angle = 0.0f, degreesPerSecond = 0.0f, radius = 0.0f, deltaRadius = 0.0f;
    };
    const std::vector<Particle>& getParticles() const { return particles_; }

private:
    void emitParticle();
    // A uniform value in [-1, 1] from the system's own generator.
    float randomMinus1To1();
    Vec2 currentReferencePoint() const;

    ParticleDescription description_;
    Texture2D* texture_ = nullptr;  // retained
    PositionType positionType_ = PositionType::Free;
    std::vector<Particle> particles_;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0.0f;
    float emitCounter_ = 0.0f;
    uint64_t randomState_ = 0x9E3779B97F4A7C15ull;
    std::vector<Quad> quadScratch_;  // reused by draw
};

}  // namespace engine
