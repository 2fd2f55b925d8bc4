// A generic value: what property lists, map properties and event payloads hold.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Value;
using ValueVector = std::vector<Value>;
using ValueMap = std::map<std::string, Value>;

class Value {
public:
    enum class Type : uint8_t { Null, Bool, Integer, Float, String, Vector, Map, Data };

    Value() = default;
    explicit Value(bool v);
    explicit Value(int v);
    explicit Value(int64_t v);
    explicit Value(double v);
    explicit Value(float v) : Value(static_cast<double>(v)) {}
    explicit Value(const char* v);
    explicit Value(std::string v);
    explicit Value(ValueVector v);
    explicit Value(ValueMap v);
    static Value fromData(std::vector<uint8_t> bytes);

    Type getType() const { return type_; }
    bool isNull() const { return type_ == Type::Null; }

    // Conversions never fail: a string converts by parsing its leading number ("12abc" -> 12,
    // "abc" -> 0), numbers convert to text with printf's "%d" / "%g", containers give 0 or "".
    bool asBool() const;
    int asInt() const;
    int64_t asInt64() const;
    float asFloat() const;
    double asDouble() const;
    std::string asString() const;

    // Empty constant containers when the value holds something else (reads only: there is
    // nothing to write into).
    const ValueVector& asValueVector() const;
    const ValueMap& asValueMap() const;
    // The container of a vector or map value, unshared so it can be changed. Asking a value of
    // another type is misuse: it asserts in debug builds, and otherwise the value becomes an
    // empty container of that kind, so what is written is kept rather than lost.
    ValueVector& editValueVector();
    ValueMap& editValueMap();
    const std::vector<uint8_t>& asData() const;

    bool operator==(const Value& o) const;
    bool operator!=(const Value& o) const { return !(*this == o); }

private:
    Type type_ = Type::Null;
    bool bool_ = false;
    int64_t int_ = 0;
    double float_ = 0.0;
    std::string string_;
    std::shared_ptr<ValueVector> vector_;
    std::shared_ptr<ValueMap> map_;
    std::shared_ptr<std::vector<uint8_t>> data_;
};

// The value under a key, or a null value when the key is missing.
const Value& valueForKey(const ValueMap& map, const std::string& key);

}  // namespace engine
