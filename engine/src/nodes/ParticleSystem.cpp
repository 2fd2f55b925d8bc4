/*
 * Simulates and draws a particle emitter. Loading goes from a file to a dictionary, then to a
 * parsed description and a texture, and ends in initWithDescription, which the factory without a
 * file also uses. While the node is entered, update emits particles at the description's rate,
 * ages and moves the live ones, and can remove a finished system from its parent. Drawing turns
 * the live particles into quads for one renderer call. The particle list stays within
 * maxParticles, and random values come from state held by each system.
 */
#include <engine/ParticleSystem.h>

#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/PlistReader.h>
#include <engine/Renderer.h>
#include <engine/Texture2D.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float DEGREES_TO_RADIANS = 3.14159265358979323846f / 180.0f;
// Sentinels of the description format.
constexpr float SIZE_EQUALS_START = -1.0f;
// Matched exactly against minRadius: the end radius then equals the drawn start radius, so the
// particle neither spirals in nor out.
constexpr float RADIUS_EQUALS_START = -1.0f;

// The argument order also turns NaN into 0, because std::max keeps its first argument when the
// comparison is false.
float clamp01(float value) { return std::min(1.0f, std::max(0.0f, value)); }

// Scales a 0..1 channel by the node's tint or opacity: 0.5 with scale 200 gives 100, and with
// scale 255 gives 127.5, rounded to 128.
uint8_t toByte(float unit, uint8_t scale) {
    return static_cast<uint8_t>(std::lround(clamp01(unit) * static_cast<float>(scale)));
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    ParticleSystem* system = new ParticleSystem();
    if (system->initWithFile(plistFile)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

ParticleSystem* ParticleSystem::createWithTotalParticles(int count) {
    ParticleSystem* system = new ParticleSystem();
    ParticleDescription description;
    // A count outside the range is brought into it, so -5 becomes 0. The system starts without a
    // texture.
    description.maxParticles = std::min(std::max(count, 0), MAX_PARTICLES);
    if (system->initWithDescription(description, nullptr)) {
        system->autorelease();
        return system;
    }
    delete system;
    return nullptr;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(plistFile);
    if (fullPath.empty()) return false;  // FileUtils logged why
    Value root;
    if (!PlistReader::readFileAtPath(fullPath, root)) return false;  // the reader logged why
    if (root.getType() != Value::Type::Map) {
        ENGINE_LOG_ERROR("PARTICLE", "%s: the root of the description is not a dict", plistFile.c_str());
        return false;
    }
    return initWithDictionary(root.asValueMap(), fullPath);
}

bool ParticleSystem::initWithDictionary(const ValueMap& dict, const std::string& descriptionFullPath) {
    ParticleDescription description;
    std::string error;
    // Parsing comes before the texture, so a bad description fails without loading an image.
    if (!parseParticleDescription(dict, description, &error)) {
        ENGINE_LOG_ERROR("PARTICLE", "%s: %s", descriptionFullPath.c_str(), error.c_str());
        return false;
    }
    Texture2D* texture = loadParticleTexture(dict, descriptionFullPath);
    if (!texture) return false;  // logged by the loader
    return initWithDescription(description, texture);
}

// Shared last step of every init path. It limits maxParticles again because a description may also
// be built in code, where the parser's check does not apply. A null texture is accepted.
bool ParticleSystem::initWithDescription(const ParticleDescription& description, Texture2D* texture) {
    if (!Node::init()) return false;
    description_ = description;
    description_.maxParticles = std::min(std::max(description_.maxParticles, 0), MAX_PARTICLES);
    setTexture(texture);
    particles_.clear();
    // Room for the full count up front means that emitting does not reallocate the list.
    particles_.reserve(static_cast<size_t>(description_.maxParticles));
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    return true;
}

ParticleSystem::~ParticleSystem() {
    if (texture_) texture_->release();
}

// Changes the settings of a running system without restarting it: elapsed time and live particles
// are kept, as is the texture. If the new limit is lower, the end of the list is cut, so 300 live
// particles with a limit of 100 become the first 100.
void ParticleSystem::setDescription(const ParticleDescription& description) {
    description_ = description;
    description_.maxParticles = std::min(std::max(description_.maxParticles, 0), MAX_PARTICLES);
    if (particles_.size() > static_cast<size_t>(description_.maxParticles)) {
        particles_.resize(static_cast<size_t>(description_.maxParticles));
    }
}

void ParticleSystem::setTexture(Texture2D* texture) {
    if (texture == texture_) return;
    // Retain the new texture before releasing the old one, in case the old one holds the last
    // reference to it.
    if (texture) texture->retain();
    if (texture_) texture_->release();
    texture_ = texture;
}

void ParticleSystem::setRandomSeed(uint32_t seed) {
    // Spread the seed over the whole state so nearby seeds start far apart.
    randomState_ = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(seed) * 0xBF58476D1CE4E5B9ull);
}

// Each call advances the shared state, so adding, removing or reordering draws in emitParticle
// changes every later particle for a given seed.
float ParticleSystem::randomMinus1To1() {
    // splitmix64: small, fast and the same on every platform.
    randomState_ += 0x9E3779B97F4A7C15ull;
    uint64_t z = randomState_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits give a float in [0, 1] exactly.
    const float unit = static_cast<float>(z >> 40) / static_cast<float>((1u << 24) - 1);
    // Maps 0..1 to -1..1, both ends included, so base + variance * value spans base - variance to
    // base + variance.
    return unit * 2.0f - 1.0f;
}

// With maxParticles 0 this is true from the start, and nothing is emitted.
bool ParticleSystem::isFull() const { return particles_.size() >= static_cast<size_t>(description_.maxParticles); }

// Restarts at once and discards live particles, unlike stopSystem, which ends emission and lets
// them live out their time.
void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0.0f;
    emitCounter_ = 0.0f;
    particles_.clear();
}

void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = description_.duration;
    emitCounter_ = 0.0f;
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    // Updates are scheduled on entering and cancelled on leaving, so a system outside a running
    // scene stands still.
    scheduleUpdate();
}

void ParticleSystem::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

// The emitter's position in the space its particles are pinned to: world space for Free, the
// parent's space for Relative. Grouped particles move with the node, so a constant zero serves.
// emitParticle records this value and draw compares it with the current one.
Vec2 ParticleSystem::currentReferencePoint() const {
    switch (positionType_) {
        case PositionType::Free:
            return convertToWorldSpace(Vec2(0, 0));
        case PositionType::Relative:
            return position_;
        case PositionType::Grouped:
            break;
    }
    return Vec2(0, 0);
}

// Draws each property as base plus or minus variance and turns end values into change per second,
// so update needs just additions. A size going from 10 to 30 over 2 seconds gets deltaSize 10.
void ParticleSystem::emitParticle() {
    const ParticleDescription& d = description_;
    Particle p;
    p.timeToLive = std::max(0.0f, d.particleLifespan + d.particleLifespanVariance * randomMinus1To1());
    p.position = Vec2(d.sourcePosition.x + d.sourcePositionVariance.x * randomMinus1To1(),
                      d.sourcePosition.y + d.sourcePositionVariance.y * randomMinus1To1());
    p.startPoint = currentReferencePoint();

    // The sum is clamped, not the variance, so base 0.9 with variance 0.3 gives values from 0.6 to
    // 1.
    auto varied = [this](const Color4F& base, const Color4F& variance) {
        return Color4F(
            clamp01(base.r + variance.r * randomMinus1To1()), clamp01(base.g + variance.g * randomMinus1To1()),
            clamp01(base.b + variance.b * randomMinus1To1()), clamp01(base.a + variance.a * randomMinus1To1()));
    };
    const Color4F start = varied(d.startColor, d.startColorVariance);
    const Color4F end = varied(d.finishColor, d.finishColorVariance);
    // A particle that dies at birth changes nothing; guard the division.
    const float inverseLife = p.timeToLive > 0.0f ? 1.0f / p.timeToLive : 0.0f;
    p.color = start;
    p.deltaColor = Color4F((end.r - start.r) * inverseLife, (end.g - start.g) * inverseLife,
                           (end.b - start.b) * inverseLife, (end.a - start.a) * inverseLife);

    p.size = std::max(0.0f, d.startParticleSize + d.startParticleSizeVariance * randomMinus1To1());
    // With the sentinel, the size stays as drawn at birth and finishParticleSizeVariance is not
    // used.
    if (d.finishParticleSize == SIZE_EQUALS_START) {
        p.deltaSize = 0.0f;
    } else {
        const float endSize = std::max(0.0f, d.finishParticleSize + d.finishParticleSizeVariance * randomMinus1To1());
        p.deltaSize = (endSize - p.size) * inverseLife;
    }
    p.rotation = d.rotationStart + d.rotationStartVariance * randomMinus1To1();
    const float endRotation = d.rotationEnd + d.rotationEndVariance * randomMinus1To1();
    p.deltaRotation = (endRotation - p.rotation) * inverseLife;

    const float angle = (d.angle + d.angleVariance * randomMinus1To1()) * DEGREES_TO_RADIANS;
    if (d.emitterType == ParticleDescription::EmitterMode::Gravity) {
        const float speed = d.speed + d.speedVariance * randomMinus1To1();
        p.direction = Vec2(std::cos(angle) * speed, std::sin(angle) * speed);
        p.radialAccel = d.radialAcceleration + d.radialAccelVariance * randomMinus1To1();
        p.tangentialAccel = d.tangentialAcceleration + d.tangentialAccelVariance * randomMinus1To1();
        // Negated because atan2 grows counter-clockwise while rotation is clockwise-positive:
        // moving straight up, (0, 1), gives -90 degrees.
        if (d.rotationIsDir) p.rotation = -std::atan2(p.direction.y, p.direction.x) / DEGREES_TO_RADIANS;
    } else {
        const float startRadius = d.maxRadius + d.maxRadiusVariance * randomMinus1To1();
        const float endRadius =
            d.minRadius == RADIUS_EQUALS_START ? startRadius : d.minRadius + d.minRadiusVariance * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = (endRadius - startRadius) * inverseLife;
        p.angle = angle;
        // Holds radians per second after this conversion, so update can add it straight to angle,
        // which is in radians too.
        p.degreesPerSecond = (d.rotatePerSecond + d.rotatePerSecondVariance * randomMinus1To1()) * DEGREES_TO_RADIANS;
        // Replaces the source position set above: in this mode the particle circles the emitter's
        // origin. Angle 0 with radius 100 starts at (-100, 0).
        p.position = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
    }
    particles_.push_back(p);
}

void ParticleSystem::update(float dt) {
    // Written as a negated comparison so that NaN is rejected along with negative steps.
    if (!(dt >= 0.0f) || !std::isfinite(dt)) return;
    const ParticleDescription& d = description_;
    const float rate = d.emissionRate();
    if (active_ && rate > 0.0f) {
        const float interval = 1.0f / rate;
        if (!isFull()) emitCounter_ += dt;
        // Time left over carries into the next frame. At 50 per second the interval is 0.02, so a
        // step of 0.05 emits two particles and keeps about 0.01.
        while (!isFull() && emitCounter_ > interval) {
            emitParticle();
            emitCounter_ -= interval;
        }
        // A full system does not bank emissions for later.
        if (isFull()) emitCounter_ = std::min(emitCounter_, interval);
    }
    if (active_) {
        elapsed_ += dt;
        // Checked after emission, so the step that passes the duration still emits. A duration of
        // 0 therefore gives one step of emission if dt is above zero.
        if (d.duration >= 0.0f && elapsed_ > d.duration) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0.0f) {
            // Order does not matter for drawing additive or same-texture quads: swap-remove.
            p = particles_.back();
            particles_.pop_back();
            // The index stays put because the particle moved into this place has not been updated
            // yet.
            continue;
        }
        if (d.emitterType == ParticleDescription::EmitterMode::Gravity) {
            const float length = p.position.length();
            // The direction away from the emitter's origin. A particle exactly there has none, so
            // it gets zero instead of a division by zero.
            const Vec2 radial = length > 0.0f ? p.position * (1.0f / length) : Vec2(0, 0);
            // The radial direction turned 90 degrees counter-clockwise: (1, 0) gives (0, 1).
            const Vec2 tangential(-radial.y, radial.x);
            const Vec2 acceleration = radial * p.radialAccel + tangential * p.tangentialAccel + d.gravity;
            // Velocity changes first, so the move below already uses this step's acceleration.
            p.direction += acceleration * dt;
            p.position += p.direction * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.position = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        // Rounding in these sums may carry a channel slightly outside 0..1; toByte clamps it when
        // drawing.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = std::max(0.0f, p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Needs emission to have ended as well as an empty list, so a system that is between particles
    // is kept. One without a time limit gets here only after stopSystem.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && parent_) {
        // Removing releases this node, possibly for the last time: touch nothing afterwards.
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& nodeToWorld) {
    if (particles_.empty()) return;
    const Color3B tint = getDisplayedColor();
    const uint8_t opacity = getDisplayedOpacity();
    const Vec2 reference = currentReferencePoint();
    const bool flipV = description_.yCoordFlipped == -1;
    const float vBottom = flipV ? 0.0f : 1.0f;
    const float vTop = flipV ? 1.0f : 0.0f;
    // The buffer is a member, so its storage is reused from frame to frame.
    quadScratch_.clear();
    for (const Particle& p : particles_) {
        // Free and relative particles stay where they were born when the emitter moves on.
        const Vec2 centre =
            positionType_ == PositionType::Grouped ? p.position : p.position - (reference - p.startPoint);
        const float half = p.size * 0.5f;
        const Color4B color(toByte(p.color.r, tint.r), toByte(p.color.g, tint.g), toByte(p.color.b, tint.b),
                            toByte(p.color.a, opacity));
        // Invisible particles produce no quad, though they still count towards maxParticles.
        if (color.a == 0 || half <= 0.0f) continue;
        // Clockwise-positive degrees, as node rotation is.
        const float radians = p.rotation * DEGREES_TO_RADIANS;
        const float c = std::cos(radians), s = std::sin(radians);
        auto corner = [&](float x, float y, float u, float v) {
            QuadVertex vertex;
            vertex.position = nodeToWorld.apply(Vec2(centre.x + x * c + y * s, centre.y - x * s + y * c));
            vertex.color = color;
            vertex.u = u;
            vertex.v = v;
            return vertex;
        };
        // Corner order is bottom left, bottom right, top left, top right. vBottom and vTop swap
        // when yCoordFlipped is -1, which turns the image upside down without moving the quad.
        quadScratch_.push_back(Quad{corner(-half, -half, 0, vBottom), corner(half, -half, 1, vBottom),
                                    corner(-half, half, 0, vTop), corner(half, half, 1, vTop)});
    }
    if (!quadScratch_.empty()) {
        renderer.drawQuads(texture_, quadScratch_.data(), quadScratch_.size(), description_.blendMode);
    }
}

}  // namespace engine
