// A small streaming JSON writer: builds one compact JSON text, commas and escapes handled.
#pragma once

#include <engine/Value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace assetcheck {

class JsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // The key of the next value inside an object.
    JsonWriter& key(const std::string& name);

    void value(const std::string& text);
    void value(const char* text) { value(std::string(text)); }
    void value(double number);  // NaN and infinities become null
    void value(int64_t number);
    void value(int number) { value(static_cast<int64_t>(number)); }
    void value(bool flag);
    void null();
    // Engine values: maps become objects, vectors arrays, data its byte count.
    void value(const engine::Value& v);

    const std::string& text() const { return out_; }

private:
    void separate();
    std::string out_;
    std::vector<bool> first_;  // per open container: no element written yet
    bool afterKey_ = false;
};

}  // namespace assetcheck
