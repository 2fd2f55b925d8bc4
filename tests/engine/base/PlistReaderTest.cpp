/*
 * Feeds property lists to the reader as text and compares the resulting value tree, or the reason
 * given for a refusal. Most input is built in memory and handed over as bytes with a length; the
 * last test goes through files by name and looks at the log. The base64 decoder behind data
 * elements is also tested directly, because its padding rules are easier to pin down without XML
 * around them.
 */
#include "RenderTestSupport.h"

#include <engine/PlistReader.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using engine::PlistReader;
using engine::Value;

namespace {

// Passes the length explicitly, so the parser gets the whole string even if it contains a zero
// byte.
bool parseText(const std::string& text, Value& root, std::string* error = nullptr) {
    return PlistReader::parse(reinterpret_cast<const uint8_t*>(text.data()), text.size(), root, error);
}

// Adds the usual prolog and the plist element around a body, so a case that fails does so because
// of its body and not because of a missing header.
std::string wrap(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">" +
           body + "</plist>";
}

TEST(PlistReader, ReadsEveryElementType) {
    const std::string text = wrap(R"(
      <dict>
        <key>name</key><string>hero &amp; friend</string>
        <key>empty</key><string/>
        <key>count</key><integer> -42 </integer>
        <key>big</key><integer>8589934592</integer>
        <key>ratio</key><real>2.5e-1</real>
        <key>yes</key><true/>
        <key>no</key><false/>
        <key>blob</key><data>
            AAEC
            /w==
        </data>
        <key>when</key><date>2013-09-09T00:00:00Z</date>
        <key>list</key><array><integer>1</integer><string>two</string><array/><dict/></array>
        <key>nested</key><dict><key>inner</key><real>-3</real></dict>
      </dict>)");
    Value root;
    std::string error;
    ASSERT_TRUE(parseText(text, root, &error)) << error;
    ASSERT_EQ(root.getType(), Value::Type::Map);
    const engine::ValueMap& map = root.asValueMap();
    // Counts the top-level keys only; those in the nested dictionary belong to its own map.
    EXPECT_EQ(map.size(), 11u);
    EXPECT_EQ(map.at("name").asString(), "hero & friend");
    EXPECT_EQ(map.at("empty").getType(), Value::Type::String);
    EXPECT_EQ(map.at("empty").asString(), "");
    EXPECT_EQ(map.at("count").getType(), Value::Type::Integer);
    // The blanks around -42 in the source are accepted, unlike the letters in "12abc", which the
    // test of malformed input has refused.
    EXPECT_EQ(map.at("count").asInt(), -42);
    // This is 2 to the power 33, whose low 32 bits are all zero, so a value squeezed through a
    // 32-bit integer would come out as 0.
    EXPECT_EQ(map.at("big").asInt64(), 8589934592LL);
    EXPECT_EQ(map.at("ratio").getType(), Value::Type::Float);
    EXPECT_DOUBLE_EQ(map.at("ratio").asDouble(), 0.25);
    EXPECT_EQ(map.at("yes").getType(), Value::Type::Bool);
    EXPECT_TRUE(map.at("yes").asBool());
    EXPECT_FALSE(map.at("no").asBool());
    ASSERT_EQ(map.at("blob").getType(), Value::Type::Data);
    // AAEC decodes to 00 01 02 and /w== to ff. The line break and indentation between the two
    // groups must not count as data.
    EXPECT_EQ(map.at("blob").asData(), (std::vector<uint8_t>{0x00, 0x01, 0x02, 0xff}));
    // A date is read back as the text it was written in, not converted to a time.
    EXPECT_EQ(map.at("when").asString(), "2013-09-09T00:00:00Z");
    const engine::ValueVector& list = map.at("list").asValueVector();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[2].getType(), Value::Type::Vector);
    EXPECT_EQ(list[3].getType(), Value::Type::Map);
    EXPECT_DOUBLE_EQ(map.at("nested").asValueMap().at("inner").asDouble(), -3.0);
}

// The text has neither a prolog nor a plist element around it: a dictionary may itself be the
// root.
TEST(PlistReader, LaterDuplicateKeyWinsAndBareRootIsAccepted) {
    Value root;
    ASSERT_TRUE(parseText("<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>", root));
    EXPECT_EQ(root.asValueMap().at("a").asInt(), 2);
}

TEST(PlistReader, RefusesMalformedInput) {
    const std::string deep = std::string(200, 'x');
    // Opened and closed equally often, so the XML is well formed and only its depth of 300 can be
    // the reason for the refusal.
    std::string nested;
    for (int i = 0; i < 300; ++i) nested += "<array>";
    for (int i = 0; i < 300; ++i) nested += "</array>";
    // The reason is matched by a fragment, so the wording around it may change. In the truncated
    // case the prolog takes 142 characters, so a cut at 150 falls inside the opening plist tag.
    struct Case {
        const char* label;
        std::string text;
        const char* reasonPiece;
    } cases[] = {
        {"unclosed element", wrap("<dict><key>a</key><string>x</dict>"), "bad XML"},
        {"not XML at all", "\x89PNG\r\n\x1a\n garbage", "bad XML"},
        {"truncated file", wrap("<dict><key>a</key><integer>1</integer>").substr(0, 150), "bad XML"},
        {"empty plist", wrap(""), "no value"},
        {"unknown element", wrap("<dict><key>a</key><float>1</float></dict>"), "unknown element <float>"},
        {"key without value", wrap("<dict><key>a</key></dict>"), "no value"},
        {"value without key", wrap("<dict><string>a</string></dict>"), "<key>"},
        {"integer with letters", wrap("<integer>12abc</integer>"), "not an integer"},
        {"integer overflow", wrap("<integer>99999999999999999999999</integer>"), "not an integer"},
        {"empty integer", wrap("<integer/>"), "not an integer"},
        {"real with letters", wrap("<real>1.5x</real>"), "not a number"},
        {"bad base64 character", wrap("<data>AA*B</data>"), "base64"},
        {"base64 data after padding", wrap("<data>AA==AA</data>"), "base64"},
        {"nesting too deep", wrap(nested), "nesting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Starts as the integer 1, so that finding it null afterwards shows that the failed parse
        // reset it.
        Value root(1);
        std::string error;
        EXPECT_FALSE(parseText(c.text, root, &error));
        EXPECT_TRUE(root.isNull()) << "a failed parse leaves no partial value";
        EXPECT_NE(error.find(c.reasonPiece), std::string::npos) << error;
    }
    Value root;
    // No data and no error string: the parser has to report failure without writing to the null
    // pointer.
    EXPECT_FALSE(PlistReader::parse(nullptr, 0, root, nullptr));
}

// Without padding the leftover bits are dropped: T is 19 and Q is 16, together 010011 010000,
// which gives the byte 01001101, or 'M', and four spare bits. Blanks are skipped even between the
// data and its padding.
TEST(Base64, DecodesPaddedUnpaddedAndSpacedText) {
    struct Case {
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"", {}},
        {"TQ==", {'M'}},
        {"TQ", {'M'}},
        {"TWE=", {'M', 'a'}},
        {"TWFu", {'M', 'a', 'n'}},
        {" TW\nFu\r\n\tTQ == ", {'M', 'a', 'n', 'M'}},
        {"+/+/", {0xfb, 0xff, 0xbf}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<uint8_t> out;
        ASSERT_TRUE(engine::decodeBase64(c.text, std::strlen(c.text), out));
        EXPECT_EQ(out, c.bytes);
    }
    // Padding, when present, must complete the final group exactly.
    for (const char* bad : {"T", "TWFuT", "TW-u", "TQ=x", "TQ=", "TQ===", "TWE==", "=TQ==", "T==="}) {
        std::vector<uint8_t> out;
        // A lone T carries six bits, too few for a byte, so "T" and "TWFuT" fail. After two
        // characters exactly two padding signs fit, so "TQ=" has too few and "TQ===" too many.
        EXPECT_FALSE(engine::decodeBase64(bad, std::strlen(bad), out)) << bad;
    }
}

// Adds nothing of its own; it runs the file tests on the render fixture under a separate suite
// name.
class PlistFile : public rendertest::RenderFixture {};

TEST_F(PlistFile, ReadsAFileAndNamesTheFileInErrors) {
    Value root;
    ASSERT_TRUE(PlistReader::readFile("sheet_format2.plist", root));
    EXPECT_EQ(root.asValueMap().at("metadata").asValueMap().at("format").asInt(), 2);

    rendertest::LogCapture log;
    // An image is not XML, so the dictionary comes back empty. The caller gets no other sign of
    // the failure from this call, so the log has to name the file, and in one error only.
    EXPECT_TRUE(PlistReader::readDictionary("sheet.png").empty());
    EXPECT_TRUE(log.hasError({"PLIST", "sheet.png", "bad XML"}));
    EXPECT_EQ(log.errors().size(), 1u);
}

}  // namespace
