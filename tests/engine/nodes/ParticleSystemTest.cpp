// Particle systems: reading descriptions of both emitter modes with their textures (a file
// beside the description, or embedded and compressed), refusing bad ones, and emitting,
// moving and drawing particles with a seeded random source.
#include "TextUiFixture.h"

#include "Base64Text.h"

#include <engine/ParticleSystem.h>
#include <engine/PlistReader.h>
#include <engine/Texture2D.h>
#include <engine/TextureCache.h>

#include <zlib.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using engine::ParticleDescription;
using engine::ParticleSystem;
using engine::Value;
using engine::ValueMap;
using engine::Vec2;

namespace textui_test {
namespace {

// One step at 60 frames a second. The particle counts below are worked out from multiples of it.
constexpr float FRAME = 1.0f / 60.0f;

// Packs bytes in the text form that a description uses for its embedded image.
std::string base64(const std::vector<uint8_t>& bytes) { return testsupport::base64Text(bytes); }

// zlib (windowBits 15) or gzip (31) compression of `bytes`.
std::vector<uint8_t> deflateBytes(const std::vector<uint8_t>& bytes, int windowBits) {
    // The stream starts zeroed, which also selects zlib's default memory functions.
    z_stream stream{};
    // For zlib, 15 means the largest window with a zlib header and trailer; adding 16, which makes
    // 31, asks for gzip framing instead.
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The whole input goes through a single deflate call, and that ends with Z_STREAM_END only if
    // the output has room for everything. The bound from zlib plus 32 spare bytes provides it.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())) + 32);
    // The cast is needed because zlib declares its input pointer without const; deflate only reads
    // from it.
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    // The buffer was sized for the worst case, so it is cut to the bytes really written. Leftover
    // zeros would otherwise follow the compressed data.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

class ParticleTest : public TextUiTest {
protected:
    // Reads the file anew on each call, so a test can change its copy without affecting the next
    // one.
    ValueMap radiusDictionary() { return engine::PlistReader::readDictionary("radius.plist"); }
    // The path given along with a dictionary. Error lines name the file by it, even when the
    // dictionary has been changed in memory.
    std::string radiusPath() { return testsupport::fixturePath("text_ui/radius.plist"); }
    // Takes the picture out of the fixture description with the engine's own decoder. The tests
    // can then pack the same bytes in other ways and compare, with no second picture file needed.
    std::vector<uint8_t> embeddedPng() {
        std::vector<uint8_t> png;
        std::string error;
        EXPECT_TRUE(engine::decodeParticleImageData(radiusDictionary()["textureImageData"].asString(), png, &error))
            << error;
        return png;
    }

    // A system configured by code, emitting `maxParticles` over `lifespan` seconds each.
    ParticleSystem* simple(int maxParticles, float lifespan, float duration = -1.0f) {
        // Fields that aren't set keep the defaults of the description, and among these are
        // particles that stand still. The emission rate follows from count over life span:
        // simple(100, 10) gives 10 a second.
        ParticleDescription d;
        d.maxParticles = maxParticles;
        d.particleLifespan = lifespan;
        d.duration = duration;
        d.startParticleSize = 4;
        // A finish size of -1 means that particles keep their start size, here 4, instead of
        // shrinking.
        d.finishParticleSize = -1;
        auto* system = new ParticleSystem();
        // No texture is passed, since counting and moving particles doesn't need one.
        EXPECT_TRUE(system->initWithDescription(d, nullptr));
        system->autorelease();
        // A fixed seed makes the random figures the same in each run of the tests.
        system->setRandomSeed(7);
        return system;
    }

    static void run(ParticleSystem* system, int frames) {
        // Steps one frame at a time, as a running scene would, rather than taking one long step.
        for (int i = 0; i < frames; ++i) system->update(FRAME);
    }
};

TEST_F(ParticleTest, ReadsAGravityDescriptionWithItsTextureBesideIt) {
    ParticleSystem* system = ParticleSystem::create("gravity.plist");
    ASSERT_NE(system, nullptr);
    const ParticleDescription& d = system->getDescription();
    EXPECT_EQ(d.emitterType, ParticleDescription::EmitterMode::Gravity);
    EXPECT_EQ(d.maxParticles, 120);
    // 120 particles over 1.5 seconds of life. The rate isn't read from the file but worked out
    // from these two.
    EXPECT_FLOAT_EQ(d.emissionRate(), 80.0f);
    // Pairs of the value read and the value expected. A mismatch is reported by its index in this
    // list, so new pairs are best added at the end.
    const std::vector<std::pair<float, float>> figures = {
        {d.duration, 2.5f},
        {d.angle, 90},
        {d.angleVariance, 15},
        {d.particleLifespan, 1.5f},
        {d.particleLifespanVariance, 0.25f},
        {d.startParticleSize, 24},
        {d.startParticleSizeVariance, 4},
        {d.finishParticleSize, 6},
        {d.finishParticleSizeVariance, 2},
        {d.startColor.g, 0.5f},
        {d.startColor.b, 0.25f},
        {d.startColorVariance.b, 0.2f},
        {d.finishColor.b, 1},
        {d.finishColor.a, 0},
        {d.finishColorVariance.r, 0.05f},
        {d.rotationStart, 10},
        {d.rotationStartVariance, 5},
        {d.rotationEnd, 180},
        {d.rotationEndVariance, 20},
        {d.sourcePosition.x, 160},
        {d.sourcePosition.y, 240},
        {d.sourcePositionVariance.x, 30},
        {d.sourcePositionVariance.y, 7},
        {d.gravity.x, 3},
        {d.gravity.y, -98},
        {d.speed, 150},
        {d.speedVariance, 30},
        {d.radialAcceleration, -12},
        {d.radialAccelVariance, 2},
        {d.tangentialAcceleration, 8},
        {d.tangentialAccelVariance, 1.5f},
    };
    // EXPECT_FLOAT_EQ allows a few units in the last place, which covers the reading of decimal
    // text into floats.
    for (size_t i = 0; i < figures.size(); ++i) EXPECT_FLOAT_EQ(figures[i].first, figures[i].second) << "figure " << i;
    EXPECT_EQ(d.blendFuncDestination, 1);
    EXPECT_EQ(d.blendMode, engine::BlendMode::Additive) << "destination GL_ONE adds";
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 8);
    // The texture sits in the cache under its full path, so another user of the same file would
    // get the same texture.
    EXPECT_EQ(system->getTexture(),
              engine::TextureCache::getInstance()->getTextureForKey(testsupport::fixturePath("text_ui/spark.png")));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ParticleTest, ReadsARadiusDescriptionWithAnEmbeddedGzipTexture) {
    ParticleSystem* system = ParticleSystem::create("radius.plist");
    ASSERT_NE(system, nullptr);
    const ParticleDescription& d = system->getDescription();
    EXPECT_EQ(d.emitterType, ParticleDescription::EmitterMode::Radius);
    EXPECT_FLOAT_EQ(d.maxRadius, 100);
    EXPECT_FLOAT_EQ(d.maxRadiusVariance, 10);
    EXPECT_FLOAT_EQ(d.minRadius, 5);
    EXPECT_FLOAT_EQ(d.minRadiusVariance, 1);
    EXPECT_FLOAT_EQ(d.rotatePerSecond, 45);
    EXPECT_FLOAT_EQ(d.rotatePerSecondVariance, 3);
    EXPECT_EQ(d.blendMode, engine::BlendMode::Normal);
    // The flag records that the description holds image data, separately from the texture made out
    // of it.
    EXPECT_TRUE(d.hasTextureImageData);
    // The named file is not on disk, so the texture is the embedded 4 x 2 picture.
    ASSERT_NE(system->getTexture(), nullptr);
    EXPECT_EQ(system->getTexture()->getPixelsWide(), 4);
    EXPECT_EQ(system->getTexture()->getPixelsHigh(), 2);
    ParticleSystem* again = ParticleSystem::create("radius.plist");
    ASSERT_NE(again, nullptr);
    // An embedded picture has no file of its own, yet the second system gets the same texture
    // object.
    EXPECT_EQ(again->getTexture(), system->getTexture()) << "decoded once, then cached";
    EXPECT_TRUE(errors.empty());
}

TEST_F(ParticleTest, EmbeddedImagesMayBeRawZlibOrGzip) {
    const std::vector<uint8_t> png = embeddedPng();
    ASSERT_GT(png.size(), 8u);
    // Here 0 isn't a zlib setting but stands for the picture stored without compression. The
    // decoder isn't told which form it gets, so it has to find out from the bytes.
    for (int windowBits : {0, 15, 31}) {
        const std::vector<uint8_t> stored = windowBits == 0 ? png : deflateBytes(png, windowBits);
        std::vector<uint8_t> decoded;
        std::string error;
        ASSERT_TRUE(engine::decodeParticleImageData(base64(stored), decoded, &error)) << windowBits << ": " << error;
        // The result must match to the last byte: not only a readable picture but exactly the one
        // put in.
        EXPECT_EQ(decoded, png) << windowBits;
    }
}

TEST_F(ParticleTest, RefusesBadDescriptionsWithOneLineNamingTheFile) {
    const std::vector<uint8_t> png = embeddedPng();
    const std::vector<uint8_t> gzipped = deflateBytes(png, 31);
    // The first half of a good gzip stream: the header is valid, so the damage shows only while
    // unpacking.
    const std::vector<uint8_t> truncated(gzipped.begin(), gzipped.begin() + static_cast<long>(gzipped.size() / 2));
    // 20 MiB of zeros, which deflate shrinks to a small fraction of that. The size of the stored
    // data gives no hint, so a limit has to apply to what comes out.
    const std::vector<uint8_t> bomb = deflateBytes(std::vector<uint8_t>(20u * 1024 * 1024, 0), 15);
    // Unpacks without trouble but holds plain words, so it gets past the decompression and has to
    // be refused as a picture.
    const std::vector<uint8_t> text = deflateBytes({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}, 31);
    // A change to one key of the good radius description and the text that the error must contain.
    // One change at a time keeps the cause of a refusal clear.
    struct Case {
        const char* what;
        const char* key;
        Value value;  // a null value removes the key
        const char* reason;
    };
    // The first six change figures, the other five the texture. Infinity and 1e30 are ordinary
    // doubles to the reader, so they are caught by range checks and not by the parsing. An emitter
    // type of 2 lies past the two known modes.
    const std::vector<Case> cases = {
        {"negative count", "maxParticles", Value(-1), "maxParticles"},
        {"huge count", "maxParticles", Value(1000000000), "maxParticles"},
        {"infinite life span", "particleLifespan", Value(std::numeric_limits<double>::infinity()), "particleLifespan"},
        {"negative life span", "particleLifespan", Value(-2.0), "particleLifespan"},
        {"unknown emitter", "emitterType", Value(2), "emitterType"},
        {"huge size", "startParticleSize", Value(1e30), "startParticleSize"},
        {"bad base64", "textureImageData", Value("@@not base64@@"), "base64"},
        {"truncated gzip", "textureImageData", Value(base64(truncated)), "textureImageData"},
        {"zlib bomb", "textureImageData", Value(base64(bomb)), "textureImageData"},
        {"not a picture", "textureImageData", Value(base64(text)), "textureImageData"},
        {"no texture at all", "textureImageData", Value(), "not_on_disk.png"},
    };
    for (const Case& c : cases) {
        ValueMap dict = radiusDictionary();
        if (c.value.isNull()) {
            // Without the embedded data the named file is all that is left. It isn't on disk, so
            // the error names that file.
            dict.erase(c.key);
        } else {
            dict[c.key] = c.value;
        }
        errors.clear();
        auto* system = new ParticleSystem();
        EXPECT_FALSE(system->initWithDictionary(dict, radiusPath())) << c.what;
        // The system was made with new and not handed to the pool, so after the failed start the
        // test gives up the reference itself.
        system->release();
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find("radius.plist"), std::string::npos) << c.what << ": " << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << c.what << ": " << errors[0];
    }

    // Three failures before any figure is read: a property list that isn't a dictionary, a missing
    // file and a file of another format.
    for (const char* file : {"not_a_dict.plist", "no_such_particles.plist", "digits.fnt"}) {
        errors.clear();
        EXPECT_EQ(ParticleSystem::create(file), nullptr) << file;
        ASSERT_EQ(errors.size(), 1u) << file;
        EXPECT_NE(errors[0].find(file), std::string::npos) << errors[0];
    }
}

TEST_F(ParticleTest, EmitsAtCountOverLifeAndNeverPastTheCount) {
    // 100 particles over 2 seconds: one every 0.02 s.
    ParticleSystem* system = simple(100, 2.0f);
    // One frame is 0.0167 s, short of the 0.02 s interval.
    run(system, 1);
    EXPECT_EQ(system->getParticleCount(), 0u) << "the first interval has not passed";
    run(system, 30);
    // 0.517 / 0.02 is 25.8, and just the whole intervals count. The remainder has to carry over
    // from frame to frame, or the count would fall behind.
    EXPECT_EQ(system->getParticleCount(), 25u) << "31 frames = 0.517 s";
    run(system, 30);
    EXPECT_EQ(system->getParticleCount(), 50u) << "61 frames = 1.017 s";
    size_t most = 0;
    // Four more seconds is twice the life span, so old particles die while new ones are born. The
    // limit is checked in each frame, not just at the end.
    for (int i = 0; i < 240; ++i) {
        system->update(FRAME);
        most = std::max(most, system->getParticleCount());
        ASSERT_LE(system->getParticleCount(), 100u);
    }
    // The system also has to reach its full count, so a limit that stops too early fails as well.
    EXPECT_EQ(most, 100u);
    EXPECT_TRUE(system->isActive()) << "a duration of -1 emits for ever";
}

TEST_F(ParticleTest, EqualSeedsGiveEqualRuns) {
    auto makeVaried = [this](uint32_t seed) {
        ParticleSystem* system = ParticleSystem::create("gravity.plist");
        EXPECT_NE(system, nullptr);
        system->setRandomSeed(seed);
        // 45 frames are 0.75 s, below the shortest life of 1.5 - 0.25 s, so no particle has died
        // yet and the same index means the same birth in each run.
        run(system, 45);
        return system;
    };
    ParticleSystem* a = makeVaried(1234);
    ParticleSystem* b = makeVaried(1234);
    ParticleSystem* c = makeVaried(99);
    // Equal counts are required before the loop, since it uses the index of one system for the
    // other.
    ASSERT_EQ(a->getParticleCount(), b->getParticleCount());
    ASSERT_GT(a->getParticleCount(), 0u);
    bool differsFromOtherSeed = false;
    for (size_t i = 0; i < a->getParticleCount(); ++i) {
        const ParticleSystem::Particle& pa = a->getParticles()[i];
        const ParticleSystem::Particle& pb = b->getParticles()[i];
        // Compared exactly and not within a tolerance: with the same seed and the same steps the
        // arithmetic is identical.
        EXPECT_EQ(pa.position, pb.position);
        EXPECT_EQ(pa.size, pb.size);
        EXPECT_EQ(pa.timeToLive, pb.timeToLive);
        // The third system may hold a different number of particles, so the index is checked
        // first. One differing position is enough to show that the seed matters.
        if (i < c->getParticleCount() && c->getParticles()[i].position != pa.position) differsFromOtherSeed = true;
    }
    EXPECT_TRUE(differsFromOtherSeed);
}

TEST_F(ParticleTest, StopsAfterItsDurationAndCanRemoveItself) {
    for (bool autoRemove : {false, true}) {
        engine::Node* parent = engine::Node::create();
        // 100 particles over 0.25 s is 400 a second, so plenty are alive when the emission ends at
        // 0.5 s.
        ParticleSystem* system = simple(100, 0.25f, 0.5f);
        system->setAutoRemoveOnFinish(autoRemove);
        parent->addChild(system);
        run(system, 31);  // 0.517 s
        EXPECT_FALSE(system->isActive()) << autoRemove;
        // The emission has ended but the particles already born live on. Inactive doesn't mean
        // empty.
        const size_t alive = system->getParticleCount();
        EXPECT_GT(alive, 0u);
        run(system, 1);
        EXPECT_LE(system->getParticleCount(), alive) << "no emission once stopped";
        // With automatic removal the parent lets go of the system during the next run. This
        // reference keeps it alive for the checks afterwards.
        engine::RefPtr<ParticleSystem> keep(system);
        run(system, 20);  // every particle has lived its 0.25 s
        EXPECT_EQ(system->getParticleCount(), 0u);
        // Removal waits for the last particle, not just for the end of the emission, and doesn't
        // happen unless it was asked for.
        EXPECT_EQ(parent->getChildrenCount(), autoRemove ? 0u : 1u) << autoRemove;
    }

    ParticleSystem* restarted = simple(100, 0.25f, 0.5f);
    // 40 frames are 0.667 s, past the duration of 0.5 s, so the reset starts from a stopped
    // system.
    run(restarted, 40);
    restarted->resetSystem();
    EXPECT_TRUE(restarted->isActive());
    EXPECT_EQ(restarted->getParticleCount(), 0u);
    // Seven frames are 0.117 s, less than one life span, so particles born after the reset must
    // still be there.
    run(restarted, 7);
    EXPECT_GT(restarted->getParticleCount(), 0u);
}

TEST_F(ParticleTest, ParticlesMoveAndChangeOverTheirLife) {
    // Gravity mode: particles thrown with no speed under gravity (0, -10), one every 0.1 s.
    ParticleDescription falling;
    falling.maxParticles = 100;
    falling.particleLifespan = 10;
    falling.gravity = Vec2(0, -10);
    falling.startColor = engine::Color4F(1, 0, 0, 1);
    falling.finishColor = engine::Color4F(0, 0, 1, 0);
    falling.startParticleSize = 10;
    falling.finishParticleSize = 30;
    auto* system = new ParticleSystem();
    ASSERT_TRUE(system->initWithDescription(falling, nullptr));
    system->autorelease();
    system->update(0.15f);
    ASSERT_EQ(system->getParticleCount(), 1u);
    // A copy, because the loop below goes on changing the particle inside the system.
    const ParticleSystem::Particle first = system->getParticles()[0];
    // One second in small steps. Stepping only approximates the curve: with steps of 1/240 s the
    // error is about 10 / 480 = 0.02, within the 0.05 allowed below.
    for (int i = 0; i < 240; ++i) system->update(1.0f / 240);
    // More particles are born during this second, but none dies within a life of 10 s, so index 0
    // is still the first one.
    const ParticleSystem::Particle& p = system->getParticles()[0];
    // One second on: v t + g t^2 / 2 from the state after its first frame.
    EXPECT_NEAR(p.position.y - first.position.y, first.direction.y - 5.0f, 0.05f);
    EXPECT_NEAR(p.position.x, first.position.x, 1e-4f);
    const float age = (10.0f - p.timeToLive) / 10.0f;
    // The first update counts in full for the particle born in it: (0.15 + 1) / 10 = 0.115.
    EXPECT_NEAR(age, 0.115f, 1e-4f);
    // Colour and size run in a straight line over the life. At 0.115 red is 0.885, blue 0.115 and
    // the size 10 + 20 * 0.115 = 12.3.
    EXPECT_NEAR(p.color.r, 1 - age, 1e-3f);
    EXPECT_NEAR(p.color.b, age, 1e-3f);
    EXPECT_NEAR(p.color.a, 1 - age, 1e-3f);
    EXPECT_NEAR(p.size, 10 + 20 * age, 1e-3f);

    // Radius mode: from radius 100 down to 20 over a 2 s life, turning 90 degrees a second.
    ParticleDescription circling;
    circling.maxParticles = 100;
    circling.particleLifespan = 2;
    circling.emitterType = ParticleDescription::EmitterMode::Radius;
    circling.maxRadius = 100;
    circling.minRadius = 20;
    circling.rotatePerSecond = 90;
    auto* orbit = new ParticleSystem();
    ASSERT_TRUE(orbit->initWithDescription(circling, nullptr));
    orbit->autorelease();
    orbit->update(0.0125f);
    orbit->update(0.0125f);  // the first one is born now (one every 0.02 s)
    ASSERT_EQ(orbit->getParticleCount(), 1u);
    // Taken after the update in which the particle was born, so the difference below covers just
    // the 80 steps that follow.
    const float angle0 = orbit->getParticles()[0].angle;
    for (int i = 0; i < 80; ++i) orbit->update(0.0125f);  // 1 s more
    const ParticleSystem::Particle& q = orbit->getParticles()[0];
    // The age is 81 steps of 0.0125 s, 1.0125 s of 2, as the update of its birth counts too. The
    // radius is then 100 - 80 * 0.50625 = 59.5.
    EXPECT_NEAR(q.position.length(), 100 - 80 * (1.0125f / 2), 1e-2f);
    // 90 degrees in one second. The description gives degrees, while the particle's angle is in
    // radians.
    EXPECT_NEAR(q.angle - angle0, 3.14159265f / 2, 1e-3f);
}

TEST_F(ParticleTest, FreeParticlesStayWhereTheyWereBornWhenTheEmitterMoves) {
    // A position type and which node moves after the birth, with the x where the particle must
    // then be drawn.
    struct Case {
        const char* what;
        ParticleSystem::PositionType type;
        bool moveParent;  // else the emitter itself moves
        float expectedX;
    };
    // Free particles ignore both moves. Relative ones belong to the parent's space, so they follow
    // the parent's 50 points but not the emitter. Grouped ones go along with the emitter from 100
    // to 150.
    const std::vector<Case> cases = {
        {"free, emitter moves", ParticleSystem::PositionType::Free, false, 100},
        {"free, parent moves", ParticleSystem::PositionType::Free, true, 100},
        {"relative, emitter moves", ParticleSystem::PositionType::Relative, false, 100},
        {"relative, parent moves", ParticleSystem::PositionType::Relative, true, 150},
        {"grouped, emitter moves", ParticleSystem::PositionType::Grouped, false, 150},
    };
    engine::Texture2D* spark = engine::TextureCache::getInstance()->addImage("spark.png");
    ASSERT_NE(spark, nullptr);
    for (const Case& c : cases) {
        engine::Node* root = engine::Node::create();
        engine::Node* parent = engine::Node::create();
        root->addChild(parent);
        ParticleSystem* system = simple(100, 10);  // one every 0.1 s, standing still
        system->setTexture(spark);
        system->setBlendMode(engine::BlendMode::Additive);
        system->setPositionType(c.type);
        system->setPosition(100, 100);
        parent->addChild(system);
        // The one particle is born while the emitter is still at x 100. There is no further update
        // after the move, so the drawing alone has to place it correctly.
        system->update(0.15f);
        ASSERT_EQ(system->getParticleCount(), 1u);
        (c.moveParent ? parent : static_cast<engine::Node*>(system))->setPositionX(c.moveParent ? 50 : 150);

        std::vector<DrawnQuad> quads = drawQuads(root);
        ASSERT_EQ(quads.size(), 1u) << c.what;
        // The middle of the quad is the particle's position, which takes its size out of the
        // comparison.
        EXPECT_FLOAT_EQ((quads[0].minX() + quads[0].maxX()) / 2, c.expectedX) << c.what;
        EXPECT_FLOAT_EQ(quads[0].maxX() - quads[0].minX(), 4.0f) << c.what << ": the particle's size";
        EXPECT_EQ(quads[0].mode, engine::BlendMode::Additive);
        // The texture and blend mode set on the system must arrive with the quad at the backend.
        EXPECT_EQ(quads[0].texture, spark->getHandle());
    }
}

}  // namespace
}  // namespace textui_test
