// The run counters and death cells of the saved records: which tenth a death lands in, that
// only lost runs count a death, the keys they use, and that each run is one commit.
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <string>

#include "TempStoreTest.h"
#include "TestSupport.h"
#include "services/PlayRecords.h"

namespace {

class PlayRecordsTest : public testsupport::TempStoreTest {
protected:
    PlayRecordsTest() : TempStoreTest("records") {}
};

TEST(PlayRecordsCells, ATenthOfTheCourseEach) {
    const struct {
        int64_t score;
        int cell;
    } cases[] = {{0, 0}, {999, 0}, {1000, 1}, {4321, 4}, {9999, 9}, {10000, 9}, {-5, 0}, {123456, 9}};
    for (const auto& c : cases) EXPECT_EQ(PlayRecords::cellOf(c.score), c.cell) << c.score;
}

TEST_F(PlayRecordsTest, RunsAndDeathsAreCountedPerStageUnderTheirOwnKeys) {
    PlayRecords::recordRun(2, true, 4321);
    PlayRecords::recordRun(2, true, 4999);
    PlayRecords::recordRun(2, false, 10000);  // cleared: a run, no death
    PlayRecords::recordRun(3, true, 50);
    reopen();
    EXPECT_EQ(PlayRecords::getRunCount(2), 3);
    EXPECT_EQ(PlayRecords::getRunCount(3), 1);
    EXPECT_EQ(PlayRecords::getRunCount(1), 0);
    for (int cell = 0; cell < PlayRecords::DEATH_CELLS; ++cell) {
        EXPECT_EQ(PlayRecords::getDeaths(2, cell), cell == 4 ? 2 : 0) << cell;
        EXPECT_EQ(PlayRecords::getDeaths(3, cell), cell == 0 ? 1 : 0) << cell;
    }
    EXPECT_EQ(PlayRecords::getDeaths(2, -1), 0);
    EXPECT_EQ(PlayRecords::getDeaths(2, 10), 0);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("Vornack_Stage_2_Runs"), 3);
    EXPECT_EQ(store->getIntegerForKey("Vornack_Stage_2_Deaths_4"), 2);
    EXPECT_EQ(store->getIntegerForKey("Vornack_Stage_3_Deaths_0"), 1);
}

}  // namespace
