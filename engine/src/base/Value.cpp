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
#include <iterator>
#include <stdexcept>

namespace engine {

namespace {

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

int clampToInt(int64_t v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Float-to-integer casts of out-of-range or NaN values are undefined; saturate instead.
int64_t doubleToInt64(double v) {
    if (std::isnan(v)) return 0;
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
    return length > 0 ? std::string(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1)) : "";
}

}  // namespace

Value::Value(const char* v) : content_(std::in_place_index<4>, v ? v : "") {}
Value::Value(std::string v) : content_(std::in_place_index<4>, std::move(v)) {}
Value::Value(ValueVector v) : content_(std::in_place_index<5>, std::make_shared<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : content_(std::in_place_index<6>, std::make_shared<ValueMap>(std::move(v))) {}

Value Value::fromData(std::vector<uint8_t> bytes) {
    Value v;
    v.content_.emplace<7>(std::make_shared<std::vector<uint8_t>>(std::move(bytes)));
    return v;
}

bool Value::asBool() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<1>(content_);
        case Type::Integer:
            return std::get<2>(content_) != 0;
        case Type::Float:
            return std::get<3>(content_) != 0.0;
        case Type::String: {
            const std::string& text = std::get<4>(content_);
            if (text == "true") return true;
            return parseLeadingNumber(text) != 0.0;
        }
        default:
            return false;
    }
}

int Value::asInt() const { return clampToInt(asInt64()); }

int64_t Value::asInt64() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<1>(content_) ? 1 : 0;
        case Type::Integer:
            return std::get<2>(content_);
        case Type::Float:
            return doubleToInt64(std::get<3>(content_));
        case Type::String:
            return parseLeadingInteger(std::get<4>(content_));
        default:
            return 0;
    }
}

float Value::asFloat() const { return static_cast<float>(asDouble()); }

double Value::asDouble() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<1>(content_) ? 1.0 : 0.0;
        case Type::Integer:
            return static_cast<double>(std::get<2>(content_));
        case Type::Float:
            return std::get<3>(content_);
        case Type::String:
            return parseLeadingNumber(std::get<4>(content_));
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    switch (getType()) {
        case Type::Bool:
            return std::get<1>(content_) ? "true" : "false";
        case Type::Integer: {
            const int64_t v = std::get<2>(content_);
            if (v >= INT_MIN && v <= INT_MAX) return formatted("%d", static_cast<int>(v));
            return formatted("%" PRId64, v);
        }
        case Type::Float:
            return formatted("%g", std::get<3>(content_));
        case Type::String:
            return std::get<4>(content_);
        default:
            return "";
    }
}

const ValueVector& Value::asValueVector() const {
    return getType() == Type::Vector ? *std::get<5>(content_) : EMPTY_VECTOR;
}
const ValueMap& Value::asValueMap() const { return getType() == Type::Map ? *std::get<6>(content_) : EMPTY_MAP; }
const std::vector<uint8_t>& Value::asData() const {
    return getType() == Type::Data ? *std::get<7>(content_) : EMPTY_DATA;
}

ValueVector& Value::editValueVector() {
    assert(getType() == Type::Vector && "editValueVector() on a value that is not a vector");
    if (getType() != Type::Vector) *this = Value(ValueVector());
    // Copies share their containers; give this value its own before it is changed.
    std::shared_ptr<ValueVector>& vector = std::get<5>(content_);
    if (vector.use_count() > 1) vector = std::make_shared<ValueVector>(*vector);
    return *vector;
}

ValueMap& Value::editValueMap() {
    assert(getType() == Type::Map && "editValueMap() on a value that is not a map");
    if (getType() != Type::Map) *this = Value(ValueMap());
    std::shared_ptr<ValueMap>& map = std::get<6>(content_);
    if (map.use_count() > 1) map = std::make_shared<ValueMap>(*map);
    return *map;
}

bool Value::operator==(const Value& o) const {
    if (getType() != o.getType()) return false;
    switch (getType()) {
        case Type::Null:
            return true;
        case Type::Bool:
            return std::get<1>(content_) == std::get<1>(o.content_);
        case Type::Integer:
            return std::get<2>(content_) == std::get<2>(o.content_);
        case Type::Float:
            return std::get<3>(content_) == std::get<3>(o.content_);
        case Type::String:
            return std::get<4>(content_) == std::get<4>(o.content_);
        case Type::Vector:
            return *std::get<5>(content_) == *std::get<5>(o.content_);
        case Type::Map:
            return *std::get<6>(content_) == *std::get<6>(o.content_);
        case Type::Data:
            return *std::get<7>(content_) == *std::get<7>(o.content_);
    }
    return false;
}

namespace {

bool keyBefore(const ValueMap::value_type& entry, std::string_view key) { return entry.first < key; }

}  // namespace

ValueMap::ValueMap(std::initializer_list<value_type> entries) {
    entries_.reserve(entries.size());
    for (const value_type& entry : entries) {
        const auto at = lowerBound(entry.first);
        if (at == entries_.end() || at->first != entry.first) entries_.insert(at, entry);
    }
}

ValueMap ValueMap::fromEntries(std::vector<value_type> entries) {
    auto before = [](const value_type& a, const value_type& b) { return a.first < b.first; };
    // A stable sort keeps equal keys in their order, so the last of a run is the one given last.
    if (!std::is_sorted(entries.begin(), entries.end(), before))
        std::stable_sort(entries.begin(), entries.end(), before);
    // Runs of equal keys collapse onto their last entry, in place, so the array (and the room
    // reserved in it) becomes the map's own.
    auto kept = entries.begin();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (kept != entries.begin() && std::prev(kept)->first == it->first) {
            std::prev(kept)->second = std::move(it->second);
        } else {
            if (kept != it) *kept = std::move(*it);
            ++kept;
        }
    }
    entries.erase(kept, entries.end());
    ValueMap map;
    map.entries_ = std::move(entries);
    return map;
}

ValueMap::iterator ValueMap::lowerBound(std::string_view key) {
    return std::lower_bound(entries_.begin(), entries_.end(), key, keyBefore);
}

ValueMap::const_iterator ValueMap::lowerBound(std::string_view key) const {
    return std::lower_bound(entries_.begin(), entries_.end(), key, keyBefore);
}

ValueMap::iterator ValueMap::find(std::string_view key) {
    const auto at = lowerBound(key);
    return at != entries_.end() && at->first == key ? at : entries_.end();
}

ValueMap::const_iterator ValueMap::find(std::string_view key) const {
    const auto at = lowerBound(key);
    return at != entries_.end() && at->first == key ? at : entries_.end();
}

Value& ValueMap::at(std::string_view key) {
    const auto found = find(key);
    if (found == entries_.end()) throw std::out_of_range("ValueMap has no key '" + std::string(key) + "'");
    return found->second;
}

const Value& ValueMap::at(std::string_view key) const {
    const auto found = find(key);
    if (found == entries_.end()) throw std::out_of_range("ValueMap has no key '" + std::string(key) + "'");
    return found->second;
}

Value& ValueMap::operator[](std::string_view key) {
    auto at = lowerBound(key);
    if (at == entries_.end() || at->first != key) at = emplaceAt(at, key, Value());
    return at->second;
}

std::pair<ValueMap::iterator, bool> ValueMap::insert_or_assign(std::string_view key, Value value) {
    auto at = lowerBound(key);
    if (at != entries_.end() && at->first == key) {
        at->second = std::move(value);
        return {at, false};
    }
    return {emplaceAt(at, key, std::move(value)), true};
}

bool ValueMap::fitsBefore(const_iterator hint, std::string_view key) const {
    return (hint == entries_.cbegin() || std::prev(hint)->first < key) &&
           (hint == entries_.cend() || key < hint->first);
}

ValueMap::iterator ValueMap::emplaceAt(const_iterator at, std::string_view key, Value value) {
    if (at == entries_.cend()) {
        entries_.emplace_back(std::string(key), std::move(value));
        return std::prev(entries_.end());
    }
    return entries_.emplace(at, std::string(key), std::move(value));
}

ValueMap::iterator ValueMap::insert_or_assign(const_iterator hint, std::string_view key, Value value) {
    if (fitsBefore(hint, key)) return emplaceAt(hint, key, std::move(value));
    return insert_or_assign(key, std::move(value)).first;
}

ValueMap::iterator ValueMap::try_emplace(const_iterator hint, std::string_view key, Value value) {
    if (fitsBefore(hint, key)) return emplaceAt(hint, key, std::move(value));
    const auto at = lowerBound(key);
    if (at != entries_.end() && at->first == key) return at;
    return emplaceAt(at, key, std::move(value));
}

size_t ValueMap::erase(std::string_view key) {
    const auto found = find(key);
    if (found == entries_.end()) return 0;
    entries_.erase(found);
    return 1;
}

const Value& valueForKey(const ValueMap& map, std::string_view key) {
    const auto found = map.find(key);
    return found == map.end() ? NULL_VALUE : found->second;
}

}  // namespace engine
