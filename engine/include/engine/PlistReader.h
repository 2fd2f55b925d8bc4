// Reading XML property lists (as sprite sheets and particle descriptions are written) into values.
#pragma once

#include <engine/Value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Element mapping: dict -> Map, array -> Vector, string and key -> String, integer -> Integer,
// real -> Float, true / false -> Bool, data (base64) -> Data, date -> String (as written).
class PlistReader {
public:
    // Parses a property list held in memory into its root value. False with *error set (and
    // `root` null) on malformed XML, an unknown element, bad base64 or a dict whose keys and
    // values do not pair up.
    static bool parse(const uint8_t* data, size_t size, Value& root, std::string* error);
    // Reads the property list found under `name` through FileUtils. False, with one "PLIST" error
    // line naming the file and the reason, when it is missing or malformed.
    static bool readFile(const std::string& name, Value& root);
    // The same for a file given by full path (no search).
    static bool readFileAtPath(const std::string& fullPath, Value& root);
    // The root dictionary of the file, or an empty map (with the error line) when the file is
    // missing, malformed or its root is not a dict.
    static ValueMap readDictionary(const std::string& name);
};

// Decodes base64 text (whitespace ignored, '=' padding optional but, when present, it must
// complete the final group). False on any other character, misplaced padding or a truncated
// final group, with `out` cleared or partial.
bool decodeBase64(const char* text, size_t length, std::vector<uint8_t>& out);

}  // namespace engine
