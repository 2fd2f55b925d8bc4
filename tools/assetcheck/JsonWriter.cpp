/*
 * Appends JSON to one string as the calls arrive, so they must come in document order. Scalars,
 * keys and opening brackets pass through separate() first, which picks the comma from a stack
 * holding one flag per open container. An engine value is walked recursively through these same
 * calls, so nested data gets the same commas and escapes.
 */
#include "JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace assetcheck {

void JsonWriter::separate() {
    // A value right after its key takes no comma: key a, value 1, key b gives "a":1,"b": because
    // only the keys reach the flag below.
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (!first_.empty()) {
        if (!first_.back()) out_ += ',';
        first_.back() = false;
    }
}

void JsonWriter::beginObject() {
    separate();
    // separate() must run before the push, while the parent's flag is still on top.
    out_ += '{';
    first_.push_back(true);
}

void JsonWriter::endObject() {
    out_ += '}';
    // Needs a matching begin call, since popping an empty vector is undefined.
    first_.pop_back();
}

void JsonWriter::beginArray() {
    separate();
    out_ += '[';
    first_.push_back(true);
}

void JsonWriter::endArray() {
    out_ += ']';
    first_.pop_back();
}

JsonWriter& JsonWriter::key(const std::string& name) {
    value(name);
    out_ += ':';
    afterKey_ = true;
    return *this;
}

void JsonWriter::value(const std::string& text) {
    separate();
    out_ += '"';
    // Unsigned, so UTF-8 bytes from 0x80 up don't turn negative and pass for control characters
    // below.
    for (unsigned char c : text) {
        switch (c) {
            case '"':
                out_ += "\\\"";
                break;
            case '\\':
                out_ += "\\\\";
                break;
            case '\n':
                out_ += "\\n";
                break;
            case '\r':
                out_ += "\\r";
                break;
            case '\t':
                out_ += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    out_ += escape;
                } else {
                    out_ += static_cast<char>(c);  // UTF-8 passes through as it is
                }
        }
    }
    out_ += '"';
}

void JsonWriter::value(double number) {
    if (!std::isfinite(number)) {
        // Returns before separate(), which null() calls itself; calling it twice could add a
        // second comma.
        null();
        return;
    }
    separate();
    if (number == 0.0) number = 0.0;  // no "-0" for negated zeros
    char text[32];
    // Nine significant digits bring a float back exactly, but may round a double: 0.12345678912
    // becomes 0.123456789.
    std::snprintf(text, sizeof text, "%.9g", number);
    out_ += text;
}

void JsonWriter::value(int64_t number) {
    separate();
    out_ += std::to_string(number);
}

void JsonWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
}

void JsonWriter::null() {
    separate();
    out_ += "null";
}

void JsonWriter::value(const engine::Value& v) {
    using Type = engine::Value::Type;
    switch (v.getType()) {
        case Type::Null:
            null();
            break;
        case Type::Bool:
            value(v.asBool());
            break;
        case Type::Integer:
            value(v.asInt64());
            break;
        case Type::Float:
            value(v.asDouble());
            break;
        case Type::String:
            value(v.asString());
            break;
        case Type::Vector:
            beginArray();
            for (const engine::Value& item : v.asValueVector()) value(item);
            endArray();
            break;
        case Type::Map:
            beginObject();
            for (const auto& entry : v.asValueMap()) {
                key(entry.first);
                value(entry.second);
            }
            endObject();
            break;
        case Type::Data:
            value(static_cast<int64_t>(v.asData().size()));
            break;
    }
}

}  // namespace assetcheck
