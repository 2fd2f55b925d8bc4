/*
 * Implements a tagged value holding a scalar, a string or a container, and a string-keyed map
 * stored as an array sorted by key. The readers convert between scalar and string types where they
 * can and otherwise fall back to zero, false, empty text or a shared empty container, so reading
 * the wrong type is not an error. Copies of a value share one container, which the edit methods
 * split off before handing out a mutable reference. Map lookups are binary searches, so whatever
 * builds or changes a map must leave its keys strictly ascending.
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
#include <iterator>
#include <stdexcept>
#include <tuple>

namespace engine {

namespace {

// The const accessors and valueForKey() return references to these, so they have to outlive the
// calls and cannot be locals.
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
    // An infinite or NaN result counts as 0, so asBool() is false for such text.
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
    // The bound is 2^63, one more than INT64_MAX, which a double cannot hold exactly. The
    // comparison therefore includes equality: 2^63 itself would already overflow the cast, while
    // the next double below it fits.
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
    // vsnprintf returns the length the full text would have had, so it is capped at the 63
    // characters the buffer can hold. A negative result, meaning an error, gives empty text.
    return length > 0 ? std::string(buffer, std::min<size_t>(static_cast<size_t>(length), sizeof buffer - 1)) : "";
}

}  // namespace

// A null pointer makes an empty String value, not a Null one.
Value::Value(const char* v) : type_(Type::String), string_(v ? v : "") {}
Value::Value(std::string v) : type_(Type::String), string_(std::move(v)) {}
Value::Value(ValueVector v) : type_(Type::Vector), container_(std::make_shared<ValueVector>(std::move(v))) {}
Value::Value(ValueMap v) : type_(Type::Map), container_(std::make_shared<ValueMap>(std::move(v))) {}

Value Value::fromData(std::vector<uint8_t> bytes) {
    Value v;
    v.type_ = Type::Data;
    v.container_ = std::make_shared<std::vector<uint8_t>>(std::move(bytes));
    return v;
}

// A container is false even when it has elements. Text is true when it is exactly "true" or starts
// with a nonzero number, such as "0.5".
bool Value::asBool() const {
    switch (type_) {
        case Type::Bool:
            return scalar_.boolean;
        case Type::Integer:
            return scalar_.integer != 0;
        case Type::Float:
            return scalar_.real != 0.0;
        case Type::String:
            if (string_ == "true") return true;
            return parseLeadingNumber(string_) != 0.0;
        default:
            return false;
    }
}

// Narrowing happens in two saturating steps: a Float of 1e20 becomes INT64_MAX in asInt64() and
// then INT_MAX here.
int Value::asInt() const { return clampToInt(asInt64()); }

int64_t Value::asInt64() const {
    switch (type_) {
        case Type::Bool:
            return scalar_.boolean ? 1 : 0;
        case Type::Integer:
            return scalar_.integer;
        case Type::Float:
            return doubleToInt64(scalar_.real);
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
            return scalar_.boolean ? 1.0 : 0.0;
        case Type::Integer:
            // Integers beyond 2^53 may be rounded: 9007199254740993 reads as 9007199254740992.
            return static_cast<double>(scalar_.integer);
        case Type::Float:
            return scalar_.real;
        case Type::String:
            return parseLeadingNumber(string_);
        default:
            return 0.0;
    }
}

std::string Value::asString() const {
    switch (type_) {
        case Type::Bool:
            return scalar_.boolean ? "true" : "false";
        case Type::Integer:
            if (scalar_.integer >= INT_MIN && scalar_.integer <= INT_MAX)
                return formatted("%d", static_cast<int>(scalar_.integer));
            return formatted("%" PRId64, scalar_.integer);
        case Type::Float:
            // %g keeps six significant digits, so 1234567.0 becomes "1.23457e+06" and reading the
            // text back need not give the same number.
            return formatted("%g", scalar_.real);
        case Type::String:
            return string_;
        default:
            return "";
    }
}

const ValueVector& Value::asValueVector() const {
    return type_ == Type::Vector ? *container<ValueVector>() : EMPTY_VECTOR;
}
const ValueMap& Value::asValueMap() const { return type_ == Type::Map ? *container<ValueMap>() : EMPTY_MAP; }
const std::vector<uint8_t>& Value::asData() const {
    return type_ == Type::Data ? *container<std::vector<uint8_t>>() : EMPTY_DATA;
}

ValueVector& Value::editValueVector() {
    assert(type_ == Type::Vector && "editValueVector() on a value that is not a vector");
    // With asserts compiled out, a value of another type loses its content and becomes an empty
    // vector.
    if (type_ != Type::Vector) *this = Value(ValueVector());
    // Copies share their containers; give this value its own before it is changed.
    if (container_.use_count() > 1) container_ = std::make_shared<ValueVector>(*container<ValueVector>());
    return *container<ValueVector>();
}

ValueMap& Value::editValueMap() {
    assert(type_ == Type::Map && "editValueMap() on a value that is not a map");
    if (type_ != Type::Map) *this = Value(ValueMap());
    // The clone is one level deep: nested containers stay shared until they are edited in turn.
    // Fetch the reference again after copying this value, since a write through an older one would
    // show in the copy too.
    if (container_.use_count() > 1) container_ = std::make_shared<ValueMap>(*container<ValueMap>());
    return *container<ValueMap>();
}

bool Value::operator==(const Value& o) const {
    // No conversion takes place here, so Integer 1 and Float 1.0 differ although asDouble() gives
    // 1.0 for both.
    if (type_ != o.type_) return false;
    switch (type_) {
        case Type::Null:
            return true;
        case Type::Bool:
            return scalar_.boolean == o.scalar_.boolean;
        case Type::Integer:
            return scalar_.integer == o.scalar_.integer;
        case Type::Float:
            return scalar_.real == o.scalar_.real;
        case Type::String:
            return string_ == o.string_;
        case Type::Vector:
            return *container<ValueVector>() == *o.container<ValueVector>();
        case Type::Map:
            return *container<ValueMap>() == *o.container<ValueMap>();
        case Type::Data:
            return *container<std::vector<uint8_t>>() == *o.container<std::vector<uint8_t>>();
    }
    return false;
}

namespace {

// Compares an entry with a bare key, so a search builds no temporary entry. It has to order keys
// as the sort in fromEntries() does.
bool keyBefore(const ValueMap::value_type& entry, std::string_view key) { return entry.first < key; }

}  // namespace

ValueMap::ValueMap(std::initializer_list<value_type> entries) {
    entries_.reserve(entries.size());
    for (const value_type& entry : entries) {
        const auto at = lowerBound(entry.first);
        // The first of several equal keys wins here, whereas fromEntries() keeps the last: {a:1,
        // a:2} gives a = 1.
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
    // `kept` is one past the last entry retained. For a:1, b:2, a:3 the sort gives a:1, a:3, b:2;
    // then 3 overwrites the value of a, b moves into the second slot, and the erase below drops
    // the leftover third.
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (kept != entries.begin() && std::prev(kept)->first == it->first) {
            std::prev(kept)->second = std::move(it->second);
        } else {
            // Without this check an entry already in place would be moved onto itself, which may
            // lose its content.
            if (kept != it) *kept = std::move(*it);
            ++kept;
        }
    }
    entries.erase(kept, entries.end());
    ValueMap map;
    map.entries_ = std::move(entries);
    return map;
}

ValueMap ValueMap::fromSortedEntries(std::vector<value_type> entries) {
    // Looks for a neighbouring pair that is not strictly ascending. Builds without asserts rely on
    // the caller, and a misplaced key could then be missed by lowerBound().
    assert(std::adjacent_find(entries.begin(), entries.end(),
                              [](const value_type& a, const value_type& b) { return !(a.first < b.first); }) ==
               entries.end() &&
           "fromSortedEntries() with keys out of order or repeated");
    ValueMap map;
    map.entries_ = std::move(entries);
    return map;
}

// Gives the matching entry if there is one, otherwise the place where the key belongs, so callers
// must check for the end and compare the key.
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

// A missing key is inserted with a default Value, so even a read can grow the map. Entries sit in
// one array, so a later insert or erase may invalidate the reference.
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

// True only if the key belongs strictly between the hint's neighbours. With keys a and c and the
// hint at c, "b" fits but "c" does not. The end checks come first so that nothing outside the
// array is read.
bool ValueMap::fitsBefore(const_iterator hint, std::string_view key) const {
    return (hint == entries_.cbegin() || std::prev(hint)->first < key) &&
           (hint == entries_.cend() || key < hint->first);
}

// Does not check the order: `at` must be the key's sorted position and the key must be absent.
ValueMap::iterator ValueMap::emplaceAt(const_iterator at, std::string_view key, Value value) {
    if (at == entries_.cend()) {
        // The key is made in its place rather than copied in.
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::move(value)));
        return std::prev(entries_.end());
    }
    return entries_.emplace(at, std::piecewise_construct, std::forward_as_tuple(key),
                            std::forward_as_tuple(std::move(value)));
}

ValueMap::iterator ValueMap::insert_or_assign(const_iterator hint, std::string_view key, Value value) {
    // Adding keys in ascending order with the end as hint appends each one without a search. A
    // wrong hint, or a key already present, costs only the ordinary lookup.
    if (fitsBefore(hint, key)) return emplaceAt(hint, key, std::move(value));
    return insert_or_assign(key, std::move(value)).first;
}

size_t ValueMap::erase(std::string_view key) {
    const auto found = find(key);
    if (found == entries_.end()) return 0;
    entries_.erase(found);
    return 1;
}

const Value& valueForKey(const ValueMap& map, std::string_view key) {
    const auto found = map.find(key);
    // A missing key and a stored null look the same to the caller; use find() to tell them apart.
    return found == map.end() ? NULL_VALUE : found->second;
}

}  // namespace engine
