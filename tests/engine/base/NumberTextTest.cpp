// The reader of numbers in outside input: what it takes and refuses, and that the process locale
// does not change it.
#include <engine/NumberText.h>
#include <engine/PlistReader.h>
#include <engine/TMXTiledMap.h>
#include <engine/UserDefault.h>
#include <engine/Value.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "TestSupport.h"

using engine::NumberScan;
using engine::scanInteger;
using engine::scanReal;

namespace {

// The length counts from the start of the text, including leading blanks and the sign. For "
// -2.25e1x" that is two blanks and seven characters of number, so 9, with the x left unread.
struct RealCase {
    const char* text;
    size_t length;  // 0: no number
    double value;
    bool outOfRange;
};

// What strtod reads in the "C" locale, hexadecimal forms aside.
const RealCase REAL_CASES[] = {
    {"1.5", 3, 1.5, false},
    {"  -2.25e1x", 9, -22.5, false},
    {"+7", 2, 7, false},
    {"+-7", 0, 0, false},
    {"-+7", 0, 0, false},
    {".5", 2, 0.5, false},
    {"5.", 2, 5, false},
    {"1.5e", 3, 1.5, false},
    {"1e+", 1, 1, false},
    {"1,5", 1, 1, false},
    {"", 0, 0, false},
    {"-", 0, 0, false},
    {".", 0, 0, false},
    {"abc", 0, 0, false},
    {"1e400", 5, std::numeric_limits<double>::infinity(), true},
    {"-1e400", 6, -std::numeric_limits<double>::infinity(), true},
    {"123456789e305", 13, std::numeric_limits<double>::infinity(), true},
    {"1e-400", 6, 0.0, true},
    {"0.000001e-320", 13, 0.0, true},
    {"-inf", 4, -std::numeric_limits<double>::infinity(), false},
    {"Infinity", 8, std::numeric_limits<double>::infinity(), false},
};

// Shared by the test in the default locale and the one under a comma locale, so both are held to
// the same table.
void expectReals() {
    for (const RealCase& c : REAL_CASES) {
        SCOPED_TRACE(c.text);
        // A value no row expects, so an untouched output can be told from one that was set to
        // zero.
        double value = -99.0;
        const NumberScan scan = scanReal(c.text, value);
        EXPECT_EQ(scan.length, c.length);
        EXPECT_EQ(scan.outOfRange, c.outOfRange);
        EXPECT_EQ(value, c.length ? c.value : -99.0);  // untouched when nothing was read
    }
    // NaN stays out of the table because it compares unequal even to itself, so the equality check
    // there could never pass.
    double value = 0.0;
    EXPECT_EQ(scanReal("nan", value).length, 3u);
    EXPECT_TRUE(std::isnan(value));
    EXPECT_TRUE(std::signbit(value) == false);
}

}  // namespace

TEST(NumberText, RealsReadAsStrtodDoesInTheCLocale) { expectReals(); }

TEST(NumberText, IntegersReadAsStrtollDoesAndSaturate) {
    struct Case {
        const char* text;
        size_t length;
        int64_t value;
        bool outOfRange;
    };
    // INT64_MAX is expected for two rows, and only the flag tells the exact value from the one
    // above it, which was clamped. The length still covers every digit of a number that is too
    // large, so a caller can continue after it. A fraction ends the integer: "1.9" reads one
    // character and gives 1.
    const Case cases[] = {
        {"42", 2, 42, false},
        {" \t-17px", 5, -17, false},
        {"+3", 2, 3, false},
        {"+-3", 0, -99, false},
        {"1.9", 1, 1, false},
        {"x1", 0, -99, false},
        {"", 0, -99, false},
        {"9223372036854775807", 19, INT64_MAX, false},
        {"9223372036854775808", 19, INT64_MAX, true},
        {"-99999999999999999999", 21, INT64_MIN, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        int64_t value = -99;
        const NumberScan scan = scanInteger(c.text, value);
        EXPECT_EQ(scan.length, c.length);
        EXPECT_EQ(scan.outOfRange, c.outOfRange);
        EXPECT_EQ(value, c.value);
    }
}

TEST(NumberText, ACommaDecimalLocaleChangesNothing) {
    testsupport::CommaDecimalLocale locale;
    // If the locale were not active the checks would run under the usual decimal point and prove
    // nothing, so the test stops here.
    ASSERT_TRUE(locale.active()) << "localedef could not build de_DE.UTF-8";
    expectReals();
}

// Each engine reader of outside input, fed numbers with a decimal point while the process
// locale writes them with a comma.
TEST(NumberText, TheEngineReadersIgnoreACommaDecimalLocale) {
    testsupport::CommaDecimalLocale locale;
    ASSERT_TRUE(locale.active());

    // A reader that followed the locale would stop at the point and return 3. The trailing x is
    // ignored.
    EXPECT_DOUBLE_EQ(engine::Value("3.75x").asDouble(), 3.75);

    const std::string plist = "<plist version=\"1.0\"><dict><key>a</key><real>1.5</real></dict></plist>";
    engine::Value root;
    std::string error;
    ASSERT_TRUE(engine::PlistReader::parse(reinterpret_cast<const uint8_t*>(plist.data()), plist.size(), root, &error))
        << error;
    EXPECT_DOUBLE_EQ(engine::valueForKey(root.asValueMap(), "a").asDouble(), 1.5);

    // The numbers take separate ways through the map reader: an object attribute, a typed property
    // and a list of points. In the list the comma separates coordinates, so a reader that took it
    // for a decimal mark would swallow "0,0" as a single number.
    const std::string tmx =
        "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"16\" tileheight=\"16\">"
        "<objectgroup name=\"g\"><object id=\"1\" x=\"2.5\" y=\"0\" width=\"4\" height=\"16\">"
        "<properties><property name=\"speed\" type=\"float\" value=\"0.25\"/></properties></object>"
        "<object id=\"2\" x=\"0\" y=\"0\"><polyline points=\"0,0 1.5,0\"/></object></objectgroup></map>";
    // The map is parsed from the bytes in memory, so the path need not lead to a real file.
    std::unique_ptr<engine::TMXMapInfo> map =
        engine::parseTMX(reinterpret_cast<const uint8_t*>(tmx.data()), tmx.size(), "/nonexistent/m.tmx", 1.0f, &error);
    ASSERT_TRUE(map) << error;
    const engine::ValueMap& first = map->objectGroups.at(0).objects.at(0);
    EXPECT_DOUBLE_EQ(engine::valueForKey(first, "x").asDouble(), 2.5);
    EXPECT_DOUBLE_EQ(engine::valueForKey(first, "speed").asDouble(), 0.25);
    const engine::ValueVector& points =
        engine::valueForKey(map->objectGroups.at(0).objects.at(1), "polylinePoints").asValueVector();
    // Checked before indexing, since a list that was split wrongly might have no second point.
    ASSERT_EQ(points.size(), 2u);
    EXPECT_DOUBLE_EQ(engine::valueForKey(points[1].asValueMap(), "x").asDouble(), 1.5);

    const testsupport::TempDir temp("store");
    const std::string& folder = temp.path();
    engine::UserDefault* store = engine::UserDefault::getInstance();
    ASSERT_TRUE(store->open(folder + "/UserDefault.sqlite"));
    // Stored as text on purpose, so that reading it as a double has to convert the text.
    store->setStringForKey("typed", "2.5");
    EXPECT_DOUBLE_EQ(store->getDoubleForKey("typed"), 2.5);
    // Done while temp is still in scope, so the store is gone before the object that stands for
    // its folder.
    engine::UserDefault::destroyInstance();
}
