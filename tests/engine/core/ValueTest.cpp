// Generic values: conversions that never fail, copies that do not share changes, lookups.
#include <engine/Value.h>
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

using engine::Value;
using engine::ValueMap;
using engine::ValueVector;

// Runs one table of values through the int, float, bool and string conversions. Numbers beyond the
// int range clamp: 1 << 40 is 1099511627776 and gives INT_MAX, while as a power of two it is exact
// as a float. Containers and null give 0, false and an empty string.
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
        // A comparison with NaN always fails, so this row checks isnan instead of the table's
        // float value.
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
    copy.asValueMap()["k"] = Value(2);
    // Here asValueMap() and asValueVector() return writable containers. Adding "b" through the
    // copy must leave the original's inner list at one entry, so copying has to cover nested
    // values as well.
    copy.asValueMap()["list"].asValueVector().push_back(Value("b"));
    EXPECT_EQ(engine::valueForKey(original.asValueMap(), "k").asInt(), 1);
    EXPECT_EQ(engine::valueForKey(original.asValueMap(), "list").asValueVector().size(), 1u);
    EXPECT_EQ(engine::valueForKey(copy.asValueMap(), "list").asValueVector().size(), 2u);
    EXPECT_NE(copy, original);

    // Asking a value of another type for its container gives an empty one and changes nothing.
    Value number(5);
    // The write goes into a container that is not part of number, so number stays the integer 5.
    number.asValueMap()["x"] = Value(1);
    EXPECT_EQ(number, Value(5));
    // A different non-map value must still give an empty map: the "x" written above may not linger
    // in what later calls return.
    EXPECT_TRUE(Value(6).asValueMap().empty());
    EXPECT_TRUE(number.asData().empty());
}

// Equality looks at the type first, so 1 and 1.0 differ, and then at content through nested maps,
// vectors and bytes.
TEST(Value, EqualityComparesTypeAndContentAndMissingKeysAreNull) {
    EXPECT_NE(Value(1), Value(1.0));  // different types
    EXPECT_EQ(Value(ValueMap{{"a", Value(ValueVector{Value(1), Value("x")})}}),
              Value(ValueMap{{"a", Value(ValueVector{Value(1), Value("x")})}}));
    EXPECT_EQ(Value::fromData({1, 2, 3}), Value::fromData({1, 2, 3}));
    EXPECT_NE(Value::fromData({1, 2, 3}), Value::fromData({1, 2}));
    // A missing key gives a null value instead of an error, so callers can chain conversions onto
    // the lookup.
    EXPECT_TRUE(engine::valueForKey(ValueMap{}, "missing").isNull());
}
