// The ghost record: what it encodes comes back whole, it stays a few hundred characters for a
// stage's run, and a text that is malformed, cut, altered, of another version or oversized is
// refused with a reason; the store keeps one record per mode and stage, refuses a bad or stale
// one (of an older best or other maps) with one line naming the store and the key, and removes it when a best has none.
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LogCapture.h"
#include "TempStoreTest.h"
#include "TestSupport.h"
#include "services/Base64Text.h"
#include "services/BestScores.h"
#include "services/GhostRecord.h"
#include "services/GhostStore.h"

namespace {

GhostRecord sampleRecord(size_t touches) {
    GhostRecord record;
    record.score = 7321;
    record.course = 0x5eed1234u;
    record.frameTime = 1.0f / 60.0f;
    // A slow run steered with the one-switch jet on.
    record.timeScale = 0.75f;
    record.oneSwitchJet = touches % 2 == 0;
    record.startStep = 95;
    uint32_t step = record.startStep;
    for (size_t i = 0; i < touches; ++i) {
        // Taps: down and up before the same step, then a gap that grows now and then.
        step += static_cast<uint32_t>(i % 7 == 0 ? 200 : 20 + i % 40);
        record.touches.push_back({step, false});
        record.touches.push_back({step, true});
    }
    return record;
}

void expectSame(const GhostRecord& a, const GhostRecord& b) {
    EXPECT_EQ(a.score, b.score);
    EXPECT_EQ(a.course, b.course);
    EXPECT_EQ(a.frameTime, b.frameTime);
    EXPECT_EQ(a.timeScale, b.timeScale);
    EXPECT_EQ(a.oneSwitchJet, b.oneSwitchJet);
    EXPECT_EQ(a.startStep, b.startStep);
    EXPECT_EQ(a.touches, b.touches);
}

// The payload behind a text, and a text for a payload with its checksum made right again.
std::vector<uint8_t> payloadOf(const std::string& text) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(Base64Text::decode(text.substr(1), bytes));
    bytes.resize(bytes.size() - 4);  // the checksum
    return bytes;
}

std::string signedText(std::vector<uint8_t> bytes) {
    uint32_t hash = 2166136261u;
    for (uint8_t byte : bytes) hash = (hash ^ byte) * 16777619u;
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(hash >> shift));
    return "G" + Base64Text::encode(bytes);
}

TEST(GhostRecord, ComesBackWholeAndStaysSmall) {
    for (size_t touches : {0u, 1u, 150u, 1500u}) {
        SCOPED_TRACE(touches);
        const GhostRecord record = sampleRecord(touches);
        const std::string text = record.encode();
        GhostRecord back;
        std::string error;
        ASSERT_TRUE(GhostRecord::decode(text, back, error)) << error;
        expectSame(back, record);
        // A stage's run of 150 taps (300 touches) fits in a few hundred characters.
        if (touches == 150) {
            EXPECT_LT(text.size(), 600u);
        }
    }
}

TEST(GhostRecord, RefusesWhatIsNotAWholeRecordOfThisVersion) {
    const std::string good = sampleRecord(20).encode();
    std::string flipped = good;
    flipped[good.size() / 2] = flipped[good.size() / 2] == 'A' ? 'B' : 'A';
    std::vector<uint8_t> otherVersion = payloadOf(good);
    otherVersion[0] = 2;
    std::vector<uint8_t> trailing = payloadOf(good);
    trailing.push_back(0);
    std::vector<uint8_t> bigScore = payloadOf(good);
    bigScore[1] = 0xa0, bigScore[2] = 0x9c;  // 20000 in place of 7321 (two bytes either way)
    std::vector<uint8_t> cut = payloadOf(good);
    cut.resize(cut.size() - 3);
    std::vector<uint8_t> zeroTime = payloadOf(good);
    for (int i = 7; i < 11; ++i) zeroTime[i] = 0;  // after the version, score and course
    std::vector<uint8_t> zeroSpeed = payloadOf(good);
    for (int i = 11; i < 15; ++i) zeroSpeed[i] = 0;

    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"empty", "", "not a ghost record"},
        {"another mark", "X" + good.substr(1), "not a ghost record"},
        {"not base64", good.substr(0, 9) + "!!!!" + good.substr(13), "not a ghost record"},
        {"cut short", good.substr(0, good.size() - 4), "checksum"},
        {"altered", flipped, "checksum"},
        {"another version", signedText(otherVersion), "version 2"},
        {"bytes after the touches", signedText(trailing), "after its touches"},
        {"score out of range", signedText(bigScore), "header"},
        {"touches cut short", signedText(cut), "cut short"},
        {"no frame time", signedText(zeroTime), "frame time"},
        {"no play speed", signedText(zeroSpeed), "play speed"},
        {"oversized", "G" + std::string(GhostRecord::MAX_TEXT, 'A'), "characters long"},
    };
    for (const auto& c : cases) {
        GhostRecord out;
        std::string error;
        EXPECT_FALSE(GhostRecord::decode(c.text, out, error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

class GhostStoreTest : public testsupport::TempStoreTest {
protected:
    GhostStoreTest() : TempStoreTest("ghosts") {}
};

TEST_F(GhostStoreTest, KeepsOneRecordPerModeAndStageWithItsBest) {
    const GhostRecord record = sampleRecord(5);
    BestScores::set(GAME_MODE_NORMAL, 2, 1, record.score);
    BestScores::set(GAME_MODE_PREMIUM, 2, 1, record.score);
    GhostStore::save(GAME_MODE_NORMAL, 2, &record);
    reopen();
    platformtest::LogCapture log;
    const std::optional<GhostRecord> loaded = GhostStore::load(GAME_MODE_NORMAL, 2, record.course);
    ASSERT_TRUE(loaded.has_value());
    expectSame(*loaded, record);
    EXPECT_TRUE(engine::UserDefault::getInstance()->hasKey("Vornack_Ghost_0_2"));
    // None stored: no ghost and nothing to say.
    EXPECT_FALSE(GhostStore::load(GAME_MODE_PREMIUM, 2, record.course).has_value());
    EXPECT_FALSE(GhostStore::load(GAME_MODE_NORMAL, 3, record.course).has_value());
    EXPECT_TRUE(log.lines().empty());

    GhostStore::save(GAME_MODE_NORMAL, 2, nullptr);
    reopen();
    EXPECT_FALSE(engine::UserDefault::getInstance()->hasKey("Vornack_Ghost_0_2"));
}

TEST_F(GhostStoreTest, RefusesABadOrStaleRecordWithOneLine) {
    const GhostRecord record = sampleRecord(5);
    BestScores::set(GAME_MODE_NORMAL, 1, 1, record.score);
    const struct {
        const char* what;
        std::string text;
        int64_t best;
        uint32_t course;
        const char* reason;
    } cases[] = {
        {"corrupt", record.encode().substr(0, 20), record.score, record.course, "not a ghost record"},
        {"of an older best", record.encode(), record.score + 100, record.course, "the stage's best is"},
        {"of edited maps", record.encode(), record.score, record.course + 1, "on other maps"},
    };
    for (const auto& c : cases) {
        BestScores::set(GAME_MODE_NORMAL, 1, 1, c.best);
        engine::UserDefault::getInstance()->setStringForKey("Vornack_Ghost_0_1", c.text);
        platformtest::LogCapture log;
        EXPECT_FALSE(GhostStore::load(GAME_MODE_NORMAL, 1, c.course).has_value()) << c.what;
        const std::string line = log.only(engine::LogLevel::Error);
        EXPECT_NE(line.find("GHOST"), std::string::npos) << c.what << ": " << line;
        EXPECT_NE(line.find(folder + "/store.sqlite: Vornack_Ghost_0_1"), std::string::npos) << c.what << ": " << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << c.what << ": " << line;
    }
}

}  // namespace
