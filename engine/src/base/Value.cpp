/*
 * Implements a value that carries its type at run time and converts on reading. The scalar getters
 * switch on the type and fall back to zero, false or empty text when nothing fits. Vectors, maps
 * and bytes sit behind shared pointers, so copies share them; the edit methods detach a shared
 * container before handing it out. The other container getters return read-only references and
 * leave the value as it is.
 */
#include <engine/Value.h>

#include <engine/NumberText.h>

#include <algorithm>
#include <cassert>
#include <cinttypes>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// Getters that return references need an object that outlives the call; a type mismatch or missing
// key yields one of these.
const ValueVector EMPTY_VECTOR;
const ValueMap EMPTY_MAP;
const std::vector<uint8_t> EMPTY_DATA;
const Value NULL_VALUE;

int64_t parseLeadingInteger(const std::string& text) {
    int64_t parsed = 0;  // no digits give 0
    scanInteger(text, parsed);
    return parsed;  // saturated on overflow
}

double parseLeadingNumber(const std::string& text) {
    double parsed = 0.0;
    scanReal(text, parsed);
    return std::isfinite(parsed) ? parsed : 0.0;
}

// Saturates rather than dropping the high bits: 3000000000 gives 2147483647.
int clampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Float-to-integer casts of out-of-range or NaN values are undefined; saturate instead.
int64_t doubleToInt64(double v) {
    // NaN fails both comparisons below and would reach the cast, so it is caught first.
    if (std::isnan(v)) return 0;
    // The literal is 2^63, one more than INT64_MAX, which a double cannot hold exactly; hence >=
    // and not >.
    if (v >= 9.2233720368547758e18) return INT64_MAX;
    if (v <= -9.2233720368547758e18) return INT64_MIN;
    return static_cast<int64_t>(v);
}

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
    char buffer[64];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // vsnprintf returns the length the whole text needs, so it is capped at the 63 characters the
    // buffer can hold.
    return length > 0 ? std::string(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1)) : "";
}

}  // namespace

Value::Value(bool v) : type_(Type::Bool), bool_(v) {}
Value::Value(int v) : type_(Type::Integer), int_(v) {}
Value::Value(int64_t v) : type_(Type::Integer), int_(v) {}
Value::Value(double v) : type_(Type::Float), float_(v) {}
// Without this overload a string literal would convert to bool. A null pointer gives an empty
// string, not a null value.
Value::Value(const char* v) : type_(Type::String), string_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
Value::Value(ValueVector v) : type_(Type::Vector), vector_(std::make_shared<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::Map), map_(std::make_shared<ValueMap>(std::move(v))) {}

Value Value::fromData(std::vector<uint8_t> bytes) {
    Value v;
    v.type_ = Type::Data;
    v.data_ = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    return v;
}

bool Value::asBool() const {
    switch (type_) {
        case Type::Bool:
            return bool_;
        case Type::Integer:
            return int_ != 0;
        case Type::Float:
            return float_ != 0.0;
        case Type::String:
            // "true" is the one word accepted; other text counts by its leading number, so "2" is
            // true and "0" is false.
            if (string_ == "true") return true;
            return parseLeadingNumber(string_) != 0.0;
        default:
            return false;
    }
}

int Value::asInt() const { return clampToInt(asInt64()); }

int64_t Value::asInt64() const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? 1 : 0;
        case Type::Integer:
            return int_;
        case Type::Float:
            return doubleToInt64(float_);
        case Type::String:
            return parseLeadingInteger(string_);
        default:
            return 0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? 1.0 : 0.0;
        case Type::Integer:
            return static_cast<double>(int_);
        case Type::Float:
            return float_;
        case Type::String:
            return parseLeadingNumber(string_);
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Bool:
            return bool_ ? "true" : "false";
        case Type::Integer:
            if (int_ >= INT_MIN && int_ <= INT_MAX) return formatted("%d", static_cast<int>(int_));
            return formatted("%" PRId64, int_);
        case Type::Float:
            // %g keeps six significant digits: 1234567.0 reads "1.23457e+06".
            return formatted("%g", float_);
        case Type::String:
            return string_;
        default:
            return "";
    }
}

const ValueVector& Value::asValueVector() const { return type_ == Type::Vector ? *vector_ : EMPTY_VECTOR; }
const ValueMap& Value::asValueMap() const { return type_ == Type::Map ? *map_ : EMPTY_MAP; }
const std::vector<uint8_t>& Value::asData() const { return type_ == Type::Data ? *data_ : EMPTY_DATA; }

ValueVector& Value::editValueVector() {
    assert(type_ == Type::Vector && "editValueVector() on a value that is not a vector");
    // With asserts compiled out, a value of another type is replaced by an empty vector and loses
    // its content.
    if (type_ != Type::Vector) *this = Value(ValueVector());
    // Copies share their containers; give this value its own before it is changed.
    if (vector_.use_count() > 1) vector_ = std::make_shared<ValueVector>(*vector_);
    return *vector_;
}

// Works like editValueVector(). Fetch the reference again after copying the value: the copy shares
// the container, and a write through the old reference would show in both.
ValueMap& Value::editValueMap() {
    assert(type_ == Type::Map && "editValueMap() on a value that is not a map");
    if (type_ != Type::Map) *this = Value(ValueMap());
    if (map_.use_count() > 1) map_ = std::make_shared<ValueMap>(*map_);
    return *map_;
}

// Types must match first, so Integer 1 and Float 1.0 differ. Containers compare by content, not by
// pointer.
bool Value::operator==(const Value& o) const {
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
            return bool_ == o.bool_;
        case Type::Integer:
            return int_ == o.int_;
        case Type::Float:
            return float_ == o.float_;
        case Type::String:
            return string_ == o.string_;
        case Type::Vector:
            return *vector_ == *o.vector_;
        case Type::Map:
            return *map_ == *o.map_;
        case Type::Data:
            return *data_ == *o.data_;
    }
    return false;
}

// A missing key and a stored null look alike to the caller. A found value is returned by reference
// into the map, so it lasts only as long as its entry.
const Value& valueForKey(const ValueMap& map, const std::string& key) {
    const auto found = map.find(key);
    return found == map.end() ? NULL_VALUE : found->second;
}

}  // namespace engine
