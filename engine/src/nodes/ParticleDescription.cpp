// Reading particle description dictionaries and their textures.
#include <engine/ParticleSystem.h>

#include <engine/FileUtils.h>
#include <engine/ImageDecoder.h>
#include <engine/Log.h>
#include <engine/PlistReader.h>
#include <engine/Texture2D.h>
#include <engine/TextureCache.h>

#include "base/Inflate.h"

#include <cmath>
#include <filesystem>

namespace engine {

namespace {

// Embedded images are small pictures; this caps what a compressed one may inflate to.
constexpr uint64_t MAX_EMBEDDED_IMAGE_BYTES = 16ull * 1024 * 1024;
// Keeps every figure far from float overflow when it is multiplied by times and sizes.
constexpr double MAX_MAGNITUDE = 1.0e7;
// A destination blend factor equal to this selects additive blending in parseParticleDescription.
constexpr int GL_ONE = 1;

// Reads numbers from the dictionary, remembering the first one that is not usable.
class NumberReader {
public:
    // Holds a reference to the dictionary, which must outlive the reader.
    explicit NumberReader(const ValueMap& dict) : dict_(dict) {}

    // A missing key quietly gives the fallback. A value that is not finite or is too large also
    // gives the fallback, but its key is recorded, so the parser can read on and reject the
    // description at the end.
    float get(const char* key, float fallback) {
        const Value& value = valueForKey(dict_, key);
        if (value.isNull()) return fallback;
        const double number = value.asDouble();
        if (!std::isfinite(number) || std::fabs(number) > MAX_MAGNITUDE) {
            if (badKey_.empty()) badKey_ = key;
            return fallback;
        }
        return static_cast<float>(number);
    }
    // The first of two spellings that is present (files differ in the case of some keys).
    float get(const char* key, const char* otherKey, float fallback) {
        // If the first spelling is present but unusable, it is reported; the other spelling is not
        // tried.
        return valueForKey(dict_, key).isNull() ? get(otherKey, fallback) : get(key, fallback);
    }
    // Each channel falls back on its own, so a file may give just startColorRed and keep the other
    // defaults. Values are not limited to 0..1 here; emitParticle does that after adding the
    // variance.
    Color4F color(const std::string& prefix, const Color4F& fallback) {
        return Color4F(get((prefix + "Red").c_str(), fallback.r), get((prefix + "Green").c_str(), fallback.g),
                       get((prefix + "Blue").c_str(), fallback.b), get((prefix + "Alpha").c_str(), fallback.a));
    }
    const std::string& badKey() const { return badKey_; }

private:
    const ValueMap& dict_;
    std::string badKey_;
};

// Builds a cache key from the description's path, so equal texture names in two descriptions do
// not collide. For example, "fx/fire.plist" with "fire.png" gives "fx/fire.plist#fire.png".
std::string embeddedTextureKey(const ValueMap& dict, const std::string& descriptionFullPath) {
    const std::string name = valueForKey(dict, "textureFileName").asString();
    return descriptionFullPath + "#" + (name.empty() ? std::string("textureImageData") : name);
}

}  // namespace

// The rate that keeps the system about full: 100 particles living 2 seconds each need 50 new ones
// per second. A lifespan of zero gives rate 0, which turns emission off.
float ParticleDescription::emissionRate() const {
    return particleLifespan > 0.0f ? static_cast<float>(maxParticles) / particleLifespan : 0.0f;
}

// Fills a local description and copies it to out as the last step, so a failed parse leaves the
// caller's object unchanged.
bool parseParticleDescription(const ValueMap& dict, ParticleDescription& out, std::string* error) {
    // Returns false so that callers can report and leave in one statement; error may be null.
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return false;
    };
    ParticleDescription d;
    NumberReader n(dict);

    // An unusable number comes back as 0 and passes this range check; the badKey test at the end
    // catches it.
    const float maxParticles = n.get("maxParticles", 0.0f);
    if (maxParticles < 0.0f || maxParticles > static_cast<float>(MAX_PARTICLES)) {
        return fail("maxParticles " + std::to_string(static_cast<long long>(maxParticles)) + " is not in 0.." +
                    std::to_string(MAX_PARTICLES));
    }
    d.maxParticles = static_cast<int>(maxParticles);
    d.duration = n.get("duration", -1.0f);
    // A missing or negative duration becomes -1, which update treats as no time limit.
    if (d.duration < 0.0f) d.duration = -1.0f;
    d.angle = n.get("angle", 0.0f);
    d.angleVariance = n.get("angleVariance", 0.0f);
    d.particleLifespan = n.get("particleLifespan", 0.0f);
    d.particleLifespanVariance = n.get("particleLifespanVariance", 0.0f);
    if (d.particleLifespan < 0.0f) return fail("particleLifespan is negative");
    d.startParticleSize = n.get("startParticleSize", 0.0f);
    d.startParticleSizeVariance = n.get("startParticleSizeVariance", 0.0f);
    d.finishParticleSize = n.get("finishParticleSize", 0.0f);
    d.finishParticleSizeVariance = n.get("finishParticleSizeVariance", "FinishParticleSizeVariance", 0.0f);
    d.startColor = n.color("startColor", Color4F(1, 1, 1, 1));
    d.startColorVariance = n.color("startColorVariance", Color4F(0, 0, 0, 0));
    d.finishColor = n.color("finishColor", Color4F(1, 1, 1, 0));
    d.finishColorVariance = n.color("finishColorVariance", Color4F(0, 0, 0, 0));
    d.rotationStart = n.get("rotationStart", 0.0f);
    d.rotationStartVariance = n.get("rotationStartVariance", 0.0f);
    d.rotationEnd = n.get("rotationEnd", 0.0f);
    d.rotationEndVariance = n.get("rotationEndVariance", 0.0f);
    d.sourcePosition = Vec2(n.get("sourcePositionx", 0.0f), n.get("sourcePositiony", 0.0f));
    d.sourcePositionVariance = Vec2(n.get("sourcePositionVariancex", 0.0f), n.get("sourcePositionVariancey", 0.0f));

    const float emitterType = n.get("emitterType", 0.0f);
    // Compared exactly, so a value such as 0.5 is rejected instead of being rounded to a mode.
    if (emitterType == 0.0f) {
        d.emitterType = ParticleDescription::EmitterMode::Gravity;
    } else if (emitterType == 1.0f) {
        d.emitterType = ParticleDescription::EmitterMode::Radius;
    } else {
        return fail("emitterType " + valueForKey(dict, "emitterType").asString() + " is neither 0 nor 1");
    }
    d.gravity = Vec2(n.get("gravityx", 0.0f), n.get("gravityy", 0.0f));
    d.speed = n.get("speed", 0.0f);
    d.speedVariance = n.get("speedVariance", 0.0f);
    d.radialAcceleration = n.get("radialAcceleration", 0.0f);
    d.radialAccelVariance = n.get("radialAccelVariance", 0.0f);
    d.tangentialAcceleration = n.get("tangentialAcceleration", 0.0f);
    d.tangentialAccelVariance = n.get("tangentialAccelVariance", 0.0f);
    d.rotationIsDir = valueForKey(dict, "rotationIsDir").asBool();
    d.maxRadius = n.get("maxRadius", 0.0f);
    d.maxRadiusVariance = n.get("maxRadiusVariance", 0.0f);
    d.minRadius = n.get("minRadius", 0.0f);
    d.minRadiusVariance = n.get("minRadiusVariance", 0.0f);
    d.rotatePerSecond = n.get("rotatePerSecond", 0.0f);
    d.rotatePerSecondVariance = n.get("rotatePerSecondVariance", 0.0f);

    d.blendFuncSource = static_cast<int>(n.get("blendFuncSource", 770.0f));
    d.blendFuncDestination = static_cast<int>(n.get("blendFuncDestination", 771.0f));
    // The destination factor alone decides the mode; the source factor is just stored. The default
    // destination is not GL_ONE, so a file without these keys blends normally.
    d.blendMode = d.blendFuncDestination == GL_ONE ? BlendMode::Additive : BlendMode::Normal;
    // Anything that does not truncate to -1, including 0, counts as 1, so draw needs to test for
    // -1 alone.
    d.yCoordFlipped = static_cast<int>(n.get("yCoordFlipped", 1.0f)) == -1 ? -1 : 1;
    d.textureFileName = valueForKey(dict, "textureFileName").asString();
    const Value& imageData = valueForKey(dict, "textureImageData");
    // Image data counts as present if it is non-empty text or non-empty bytes; a value of another
    // type is ignored.
    d.hasTextureImageData = (imageData.getType() == Value::Type::String && !imageData.asString().empty()) ||
                            (imageData.getType() == Value::Type::Data && !imageData.asData().empty());

    // Checked after the last read so that it covers every number taken through the reader. A range
    // or mode error above is reported first.
    if (!n.badKey().empty()) return fail(n.badKey() + " is not a usable number");
    out = d;
    return true;
}

// Turns base64 text into image file bytes, inflating them if they start with a gzip or zlib header
// and passing them through unchanged otherwise.
bool decodeParticleImageData(const std::string& base64Text, std::vector<uint8_t>& bytes, std::string* error) {
    std::vector<uint8_t> raw;
    if (!decodeBase64(base64Text.data(), base64Text.size(), raw)) {
        if (error) *error = "textureImageData is not base64";
        return false;
    }
    // The size test comes first in both checks so that short data is not read past its end.
    // Example for zlib: 0x78 0x9C has low nibble 8, and 0x789C is 30876 = 31 * 996. A PNG starts
    // with 0x89, whose low nibble is 9, so it is not mistaken for zlib.
    const bool gzip = raw.size() >= 2 && raw[0] == 0x1f && raw[1] == 0x8b;
    // A zlib header: deflate method, and the two bytes as a multiple of 31.
    const bool zlib = raw.size() >= 2 && (raw[0] & 0x0f) == 8 && ((raw[0] << 8) | raw[1]) % 31 == 0;
    if (!gzip && !zlib) {
        bytes = std::move(raw);
        return true;
    }
    std::string inflateError;
    if (!inflateCapped(raw.data(), raw.size(), MAX_EMBEDDED_IMAGE_BYTES, bytes, &inflateError)) {
        if (error) *error = "textureImageData: " + inflateError;
        // Drops partly inflated output so that callers do not see bytes from a failed call.
        bytes.clear();
        return false;
    }
    return true;
}

// Looks for the texture in three places: the named file, the cache entry from an earlier embedded
// load, then the embedded image itself. Returns null after logging if none works. A caller that
// keeps the texture must retain it, as ParticleSystem::setTexture does.
Texture2D* loadParticleTexture(const ValueMap& dict, const std::string& descriptionFullPath) {
    TextureCache* cache = TextureCache::getInstance();
    const std::string name = valueForKey(dict, "textureFileName").asString();
    if (!name.empty()) {
        // resolveRelative logs when the name climbs out of the asset roots.
        const std::string path = FileUtils::getInstance()->resolveRelative(descriptionFullPath, name);
        std::error_code ec;
        // The error_code overload reports trouble as false instead of throwing, and the embedded
        // data is then tried. Once the file exists, the cache's answer is final, even if it is
        // null.
        if (!path.empty() && std::filesystem::is_regular_file(path, ec)) return cache->addImageAtPath(path);
    }

    const std::string key = embeddedTextureKey(dict, descriptionFullPath);
    // Systems made from the same description share one texture, and the decoding below is skipped.
    if (Texture2D* cached = cache->getTextureForKey(key)) return cached;
    const Value& imageData = valueForKey(dict, "textureImageData");
    std::vector<uint8_t> bytes;
    std::string error;
    bool decoded = false;
    if (imageData.getType() == Value::Type::Data) {
        // The reader already undid the base64 of a <data> element; only a compression remains.
        const std::vector<uint8_t>& data = imageData.asData();
        const bool compressed = data.size() >= 2 && ((data[0] == 0x1f && data[1] == 0x8b) ||
                                                     ((data[0] & 0x0f) == 8 && ((data[0] << 8) | data[1]) % 31 == 0));
        // The comma expression copies uncompressed data into bytes and yields true, so both
        // branches give a success flag.
        decoded = compressed ? inflateCapped(data.data(), data.size(), MAX_EMBEDDED_IMAGE_BYTES, bytes, &error)
                             : (bytes = data, true);
    } else if (!imageData.asString().empty()) {
        decoded = decodeParticleImageData(imageData.asString(), bytes, &error);
    } else {
        error = name.empty() ? "no textureFileName and no textureImageData"
                             : "texture '" + name + "' is missing and there is no textureImageData";
    }
    ImageRGBA image;
    // Failure here clears decoded, so inflating, decoding and missing-data errors all end in the
    // single log call below.
    if (decoded && !decodeImage(bytes.data(), bytes.size(), image, &error)) {
        error = "textureImageData: " + error;
        decoded = false;
    }
    if (!decoded) {
        ENGINE_LOG_ERROR("PARTICLE", "%s: %s", descriptionFullPath.c_str(), error.c_str());
        return nullptr;
    }
    Texture2D* texture =
        Texture2D::createWithPixels(image.width, image.height, image.pixels.data(), cache->getRenderBackend(), &error);
    if (!texture) {
        ENGINE_LOG_ERROR("PARTICLE", "%s: %s", descriptionFullPath.c_str(), error.c_str());
        return nullptr;
    }
    texture->setPath(key);
    // Registering under the same key that was looked up above is what makes the next load a cache
    // hit.
    cache->addTexture(key, texture);
    return texture;
}

}  // namespace engine
