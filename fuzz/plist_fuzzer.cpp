// Property lists from bytes: the XML reader, base64 <data>, and the conversions every caller
// applies to what it finds in them.
#include <engine/PlistReader.h>
#include <engine/Value.h>

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Reads every value the way sheets and particle files read theirs: as text, numbers and bools.
void touchEveryValue(const engine::Value& value, int depth) {
    using Type = engine::Value::Type;
    (void)value.asString();
    (void)value.asInt();
    (void)value.asInt64();
    (void)value.asFloat();
    (void)value.asBool();
    if (depth > 200) return;
    if (value.getType() == Type::Map) {
        for (const auto& entry : value.asValueMap()) touchEveryValue(entry.second, depth + 1);
    } else if (value.getType() == Type::Vector) {
        for (const engine::Value& item : value.asValueVector()) touchEveryValue(item, depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Value root;
    std::string error;
    if (engine::PlistReader::parse(data, size, root, &error)) {
        touchEveryValue(root, 0);
    } else if (!root.isNull() || error.empty()) {
        __builtin_trap();  // a refusal leaves a null root and says why
    }
    // The base64 decoder on its own, over the raw bytes.
    std::vector<uint8_t> bytes;
    engine::decodeBase64(reinterpret_cast<const char*>(data), size, bytes);
    if (bytes.size() > size) __builtin_trap();
    return 0;
}
