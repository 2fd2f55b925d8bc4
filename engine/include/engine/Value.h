// A generic value: what property lists, map properties and event payloads hold.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Value;
class ValueMap;
using ValueVector = std::vector<Value>;

class Value {
public:
    enum class Type : uint8_t { Null, Bool, Integer, Float, String, Vector, Map, Data };

    Value() = default;
    explicit Value(bool v) : type_(Type::Bool) { scalar_.boolean = v; }
    explicit Value(int v) : type_(Type::Integer) { scalar_.integer = v; }
    explicit Value(int64_t v) : type_(Type::Integer) { scalar_.integer = v; }
    explicit Value(double v) : type_(Type::Float) { scalar_.real = v; }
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
    // Plain members rather than a variant, so copies and moves are inline: the number of a
    // scalar, the text of a string, and the vector, map or bytes of a container (which `type_`
    // names), shared between copies until one is edited.
    template <typename Container>
    Container* container() const {
        return static_cast<Container*>(container_.get());
    }

    Type type_ = Type::Null;
    union {
        int64_t integer;
        double real;
        bool boolean;
    } scalar_{0};
    std::string string_;
    std::shared_ptr<void> container_;
};

// Values by text key, kept sorted by key in one array: maps are small, are built once and read
// many times, so a search of contiguous entries beats a tree of nodes. Keys are unique; lookups
// take any text without making a string. Inserting or erasing moves the entries after it, so
// it invalidates iterators and references into the map.
class ValueMap {
public:
    using key_type = std::string;
    using mapped_type = Value;
    using value_type = std::pair<std::string, Value>;
    using iterator = std::vector<value_type>::iterator;
    using const_iterator = std::vector<value_type>::const_iterator;

    ValueMap() = default;
    // The first of equal keys is kept.
    ValueMap(std::initializer_list<value_type> entries);
    // A map of entries in any order, built in one sort; of equal keys the last one is kept (as
    // assigning them one by one would).
    static ValueMap fromEntries(std::vector<value_type> entries);
    // A map of entries already sorted by key, each key once (checked in debug builds).
    static ValueMap fromSortedEntries(std::vector<value_type> entries);

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    void clear() { entries_.clear(); }
    void reserve(size_t count) { entries_.reserve(count); }

    iterator find(std::string_view key);
    const_iterator find(std::string_view key) const;
    size_t count(std::string_view key) const { return find(key) == end() ? 0 : 1; }
    bool contains(std::string_view key) const { return find(key) != end(); }
    // The value under a key; throws std::out_of_range when it is missing.
    Value& at(std::string_view key);
    const Value& at(std::string_view key) const;
    // The value under a key, a null value inserted first when it is missing.
    Value& operator[](std::string_view key);

    std::pair<iterator, bool> insert_or_assign(std::string_view key, Value value);
    // The same, starting the search at `hint` (where the key belongs, or near it): keys given in
    // sorted order with end() as the hint are each appended without a search.
    iterator insert_or_assign(const_iterator hint, std::string_view key, Value value);
    size_t erase(std::string_view key);
    iterator erase(const_iterator position) { return entries_.erase(position); }

    bool operator==(const ValueMap& o) const { return entries_ == o.entries_; }
    bool operator!=(const ValueMap& o) const { return !(*this == o); }

private:
    iterator lowerBound(std::string_view key);
    const_iterator lowerBound(std::string_view key) const;
    // True when `key` belongs just before `hint`: after the entry before it and before it.
    bool fitsBefore(const_iterator hint, std::string_view key) const;
    iterator emplaceAt(const_iterator at, std::string_view key, Value value);

    std::vector<value_type> entries_;  // sorted by key, unique keys
};

// The value under a key, or a null value when the key is missing.
const Value& valueForKey(const ValueMap& map, std::string_view key);

}  // namespace engine
