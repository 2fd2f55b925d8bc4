// Base64 text: the standard vectors both ways, and text that is not padded base64 is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/Base64Text.h"

namespace {

// Copies the characters one for one, so an empty string gives an empty vector.
std::vector<uint8_t> bytesOf(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

TEST(Base64TextTest, StandardVectorsBothWays) {
    const struct {
        const char* plain;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "Zg=="},
                 {"fo", "Zm8="},
                 {"foo", "Zm9v"},
                 {"foob", "Zm9vYg=="},
                 {"fooba", "Zm9vYmE="},
                 {"foobar", "Zm9vYmFy"}};
    // Lengths 0 to 6 cover each way a text can end: one byte left over gives two padding signs,
    // two give one, none gives no padding.
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Text::encode(bytesOf(c.plain)), c.text) << c.plain;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Base64Text::decode(c.text, bytes)) << c.text;
        EXPECT_EQ(bytes, bytesOf(c.plain)) << c.text;
    }
    // Every byte value survives.
    std::vector<uint8_t> all;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int value = 0; value < 256; ++value) all.push_back(static_cast<uint8_t>(value));
    std::vector<uint8_t> back;
    ASSERT_TRUE(Base64Text::decode(Base64Text::encode(all), back));
    EXPECT_EQ(back, all);
}

TEST(Base64TextTest, RefusesTextThatIsNotPaddedBase64) {
    // Wrong lengths, too little data before the padding, data after it, and characters outside the
    // alphabet. The last text needs its explicit length of 4, or the string would end at the zero
    // byte.
    for (const std::string& text :
         std::vector<std::string>{"Zg", "Zg=", "Z===", "Zg=a", "Zg==Zm8=", "Zm9*", "Zm 9", std::string("Zm\0v", 4)}) {
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(Base64Text::decode(text, bytes)) << text;
    }
}

}  // namespace
