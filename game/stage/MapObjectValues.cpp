/*
 * Converts the loosely typed properties of a map object into plain C++ values. Each reader fetches
 * the engine value by key and branches on its stored type, since one property may arrive as text
 * and another as a typed value. A type the reader does not handle falls back to an empty string or
 * zero instead of raising an error. The rectangle is put together from four number reads, so it
 * shares their fallback and limits.
 */
#include "stage/MapObjectValues.h"

#include <engine/TMXTiledMap.h>

#include <algorithm>
#include <cmath>

#include "services/DecimalText.h"

namespace {

// Keeps map numbers far beyond any course but small enough that the geometry built from them
// stays finite.
constexpr double NUMBER_LIMIT = 1.0e7;

}  // namespace

// Tells a missing key from a stored zero or empty string, which the readers below return alike.
bool MapObjectValues::has(const engine::ValueMap& object, const char* key) { return object.count(key) != 0; }

std::string MapObjectValues::text(const engine::ValueMap& object, const char* key) {
    const engine::Value& value = engine::valueForKey(object, key);
    // A typed number or boolean gives an empty string here, not its digits.
    return value.getType() == engine::Value::Type::String ? value.asString() : std::string();
}

int32_t MapObjectValues::integer(const engine::ValueMap& object, const char* key) {
    const engine::Value& value = engine::valueForKey(object, key);
    switch (value.getType()) {
        case engine::Value::Type::String:
            return DecimalText::toInteger(value.asString(), 0);
        case engine::Value::Type::Integer: {
            const int64_t wide = value.asInt64();
            // Out-of-range values become 0 instead of wrapping: 2147483648 gives 0, not a negative
            // number.
            return wide < INT32_MIN || wide > INT32_MAX ? 0 : static_cast<int32_t>(wide);
        }
        case engine::Value::Type::Bool:
            return value.asBool() ? 1 : 0;
        case engine::Value::Type::Float: {
            // A typed property written as a float: only whole numbers are integers.
            const double wide = value.asDouble();
            // The range is tested before the cast because converting a double that does not fit is
            // undefined. 3.0 gives 3, while 3.5 gives 0.
            return std::isfinite(wide) && wide == std::floor(wide) && wide >= INT32_MIN && wide <= INT32_MAX
                       ? static_cast<int32_t>(wide)
                       : 0;
        }
        default:
            return 0;
    }
}

float MapObjectValues::number(const engine::ValueMap& object, const char* key) {
    const engine::Value& value = engine::valueForKey(object, key);
    double wide = 0.0;
    switch (value.getType()) {
        case engine::Value::Type::String:
            wide = DecimalText::toNumber(value.asString(), 0.0);
            break;
        case engine::Value::Type::Integer:
        case engine::Value::Type::Float:
            wide = value.asDouble();
            break;
        // Booleans land here too, so a stored true reads as 0 although integer() gives 1 for it.
        default:
            return 0.0f;
    }
    // Must come before the clamp, which would pass NaN through and turn infinity into the limit.
    if (!std::isfinite(wide)) return 0.0f;
    return static_cast<float>(std::clamp(wide, -NUMBER_LIMIT, NUMBER_LIMIT));
}

engine::Rect MapObjectValues::rect(const engine::ValueMap& object) {
    return engine::Rect(number(object, "x"), number(object, "y"), number(object, "width"), number(object, "height"));
}

std::string MapObjectValues::mapFileName(const engine::TMXTiledMap* map) {
    if (!map) return "?";
    const std::string& path = map->getMapInfo().path;
    // "maps/a.tmx" gives "a.tmx"; a path without a slash is returned whole.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
