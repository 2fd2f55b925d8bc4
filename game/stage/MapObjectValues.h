// Reading the keys of a map object's property map. A key the object lacks reads as an empty
// string or as 0; numbers that arrive as text are read as plain decimals, and text that is not
// such a number counts as 0.
#pragma once

#include <engine/Types.h>
#include <engine/Value.h>

#include <cstdint>
#include <string>

namespace engine {
class TMXTiledMap;
}

class MapObjectValues {
public:
    static bool has(const engine::ValueMap& object, const char* key);
    // The value as text ("" when absent).
    static std::string text(const engine::ValueMap& object, const char* key);
    // The value as a 32-bit decimal integer; 0 when absent, empty or not such an integer.
    static int32_t integer(const engine::ValueMap& object, const char* key);
    // The value as a finite decimal number; 0 when absent, empty or not a number.
    static float number(const engine::ValueMap& object, const char* key);
    // The rectangle ("x", "y", "width", "height").
    static engine::Rect rect(const engine::ValueMap& object);
    // The section's file name without its folder, for error lines ("?" without a map).
    static std::string mapFileName(const engine::TMXTiledMap* map);
};
