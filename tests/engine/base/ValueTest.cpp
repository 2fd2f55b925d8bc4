// Generic values: conversions that never fail, copies that do not share changes, lookups.
#include <engine/Value.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// Each row gives one value and the result expected from all four conversions. Text is read as far
// as it forms a number, so "3.75x" gives 3 and 3.75, and text without one gives 0. The bool column
// is not just "number is not zero": "true" converts to 0 but is still true.
TEST(Value, ConversionsNeverFail) {
    struct Case {
        const char* what;
        Value value;
        int asInt;
        float asFloat;
        bool asBool;
        std::string asString;
    };
    const Case cases[] = {
        {"leading number", Value("12abc"), 12, 12.0f, true, "12abc"},
        {"no number", Value("abc"), 0, 0.0f, false, "abc"},
        {"decimal text", Value("3.75x"), 3, 3.75f, true, "3.75x"},
        {"true text", Value("true"), 0, 0.0f, true, "true"},
        {"zero text", Value("0"), 0, 0.0f, false, "0"},
        {"integer", Value(7), 7, 7.0f, true, "7"},
        {"float", Value(2.5), 2, 2.5f, true, "2.5"},
        {"negative float truncates", Value(-2.75), -2, -2.75f, true, "-2.75"},
        {"huge float saturates", Value(1e20), INT_MAX, 1e20f, true, "1e+20"},
        {"NaN gives zero", Value(std::nan("")), 0, 0.0f, true, "nan"},
        {"wide integer saturates", Value(int64_t{1} << 40), INT_MAX, 1099511627776.0f, true, "1099511627776"},
        {"bool", Value(true), 1, 1.0f, true, "true"},
        {"container", Value(ValueVector{Value(1)}), 0, 0.0f, false, ""},
        {"null", Value(), 0, 0.0f, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        // NaN equals nothing, not even itself, so that row is tested with isnan and its 0.0f in
        // the float column is not used.
        if (std::isnan(c.value.asDouble())) {
            EXPECT_TRUE(std::isnan(c.value.asFloat()));
        } else {
            EXPECT_FLOAT_EQ(c.value.asFloat(), c.asFloat);
        }
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

TEST(Value, CopiesDoNotShareChanges) {
    Value original(ValueMap{{"k", Value(1)}, {"list", Value(ValueVector{Value("a")})}});
    Value copy = original;
    copy.editValueMap()["k"] = Value(2);
    // The nested list is edited through the copied map, so the copy must be independent at depth
    // too: its list grows to 2 entries while the original keeps 1.
    copy.editValueMap()["list"].editValueVector().push_back(Value("b"));
    EXPECT_EQ(engine::valueForKey(original.asValueMap(), "k").asInt(), 1);
    EXPECT_EQ(engine::valueForKey(original.asValueMap(), "list").asValueVector().size(), 1u);
    EXPECT_EQ(engine::valueForKey(copy.asValueMap(), "list").asValueVector().size(), 2u);
    EXPECT_NE(copy, original);

    // Reading a value of another type as a container gives an empty constant one.
    Value number(5);
    EXPECT_TRUE(number.asValueMap().empty());
    EXPECT_TRUE(number.asValueVector().empty());
    EXPECT_TRUE(number.asData().empty());
    // The three reads above must not have turned the number into a container.
    EXPECT_EQ(number, Value(5));
}

// Reads never hand out a container to write into, even on a value that can be changed; the
// writable form refuses a value of another type.
TEST(Value, AContainerOfAnotherTypeCannotBeWrittenInto) {
    // Asked on a non-const Value&, since an added non-const overload returning a writable
    // reference would be picked there and stop the build.
    static_assert(std::is_same_v<decltype(std::declval<Value&>().asValueMap()), const ValueMap&>);
    static_assert(std::is_same_v<decltype(std::declval<Value&>().asValueVector()), const ValueVector&>);
    Value number(5);
    // With assertions on, the statement dies in a child process and number stays 5 here. With
    // NDEBUG it runs in this process and must not die.
    EXPECT_DEBUG_DEATH(number.editValueMap(), "not a map");
    Value text("x");
    EXPECT_DEBUG_DEATH(text.editValueVector(), "not a vector");
#ifdef NDEBUG
    // Without the assertion the write lands in the value itself, never in shared scratch space.
    number.editValueMap()["x"] = Value(1);
    EXPECT_EQ(number, Value(ValueMap{{"x", Value(1)}}));
    // Another value's empty map must still be empty after the write, which would fail if both used
    // one shared map.
    EXPECT_TRUE(Value(6).asValueMap().empty());
#endif
}

TEST(Value, EqualityComparesTypeAndContentAndMissingKeysAreNull) {
    EXPECT_NE(Value(1), Value(1.0));  // different types
    EXPECT_EQ(Value(ValueMap{{"a", Value(ValueVector{Value(1), Value("x")})}}),
              Value(ValueMap{{"a", Value(ValueVector{Value(1), Value("x")})}}));
    EXPECT_EQ(Value::fromData({1, 2, 3}), Value::fromData({1, 2, 3}));
    // A shorter run of bytes is unequal even though its content matches the start of the longer
    // one.
    EXPECT_NE(Value::fromData({1, 2, 3}), Value::fromData({1, 2}));
    // The temporary map lives until the end of this statement, so the result is used while the map
    // still exists.
    EXPECT_TRUE(engine::valueForKey(ValueMap{}, "missing").isNull());
}

namespace {

std::vector<std::string> keysOf(const ValueMap& map) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : map) keys.push_back(key);
    return keys;
}

}  // namespace

// However a map is filled, it holds each key once and walks them in sorted order, and every
// way of filling it agrees on which of two equal keys wins.
TEST(ValueMap, KeepsKeysUniqueAndSortedHoweverItIsFilled) {
    const std::vector<std::string> sorted = {"a", "b", "name", "x", "y"};

    ValueMap assigned;
    for (const char* key : {"y", "name", "a", "x", "b", "a"}) assigned[key] = Value(key);
    EXPECT_EQ(keysOf(assigned), sorted);

    // Hints that are right append; hints that are wrong still land each key in its place.
    ValueMap hinted;
    for (const char* key : {"a", "b", "name", "x", "y"}) hinted.insert_or_assign(hinted.end(), key, Value(key));
    ValueMap misHinted;
    for (const char* key : {"y", "b", "x", "a", "name", "b"})
        misHinted.insert_or_assign(misHinted.begin(), key, Value(key));
    EXPECT_EQ(keysOf(hinted), sorted);
    EXPECT_EQ(keysOf(misHinted), sorted);
    EXPECT_EQ(hinted, misHinted);

    // Built in one go, the last of equal keys wins, as it does when assigning one by one...
    const ValueMap built = ValueMap::fromEntries({{"x", Value(1)}, {"a", Value(2)}, {"x", Value(3)}, {"x", Value(4)}});
    EXPECT_EQ(keysOf(built), (std::vector<std::string>{"a", "x"}));
    EXPECT_EQ(built.at("x").asInt(), 4);
    // ...while a list in braces keeps the first, as a standard map does.
    const ValueMap braced{{"k", Value(1)}, {"j", Value(2)}, {"k", Value(3)}};
    EXPECT_EQ(keysOf(braced), (std::vector<std::string>{"j", "k"}));
    EXPECT_EQ(braced.at("k").asInt(), 1);

    const auto [where, inserted] = assigned.insert_or_assign(std::string("name"), Value(7));
    EXPECT_FALSE(inserted);
    EXPECT_EQ(where->second, Value(7));
    EXPECT_EQ(assigned.size(), sorted.size());
}

TEST(ValueMap, LooksUpErasesAndRefusesMissingKeys) {
    ValueMap map = ValueMap::fromEntries({{"width", Value(2.0)}, {"x", Value(1)}, {"type", Value("Kind")}});
    const std::string_view key = std::string_view("xylophone").substr(0, 1);  // a key that is not a whole string
    EXPECT_EQ(map.count(key), 1u);
    EXPECT_TRUE(map.contains("type"));
    EXPECT_FALSE(map.contains("typ"));
    EXPECT_FALSE(map.contains("types"));
    EXPECT_EQ(map.find("height"), map.end());
    EXPECT_TRUE(engine::valueForKey(map, "height").isNull());
    EXPECT_EQ(engine::valueForKey(map, "width").asDouble(), 2.0);
    EXPECT_THROW(map.at("height"), std::out_of_range);

    EXPECT_EQ(map.erase("x"), 1u);
    EXPECT_EQ(map.erase("x"), 0u);
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"type", "width"}));
    map.erase(map.begin());
    EXPECT_EQ(keysOf(map), (std::vector<std::string>{"width"}));
    EXPECT_NE(map, ValueMap{});
}
