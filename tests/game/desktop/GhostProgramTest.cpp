// The best-run ghost in the real program, headless on stage 1: the clearing run stores its
// touches with its best; later runs with the ghost on leave the trace and the host calls exactly
// as they are with it off, a damaged stored record is refused with one line naming the store and
// the key (and the run goes on without a ghost), and the stage select's GHOST switch is stored.
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "ProgramRun.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;

// The committed clearing script of stage 1, and its first lines up to a frame.
std::string clearingScript(unsigned before = ~0u) {
    std::istringstream in(apptest::readText(testsupport::fixturePath("../playtest/stage1.script")));
    std::string script;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        if (static_cast<unsigned>(std::stoul(line)) < before) script += line + "\n";
    }
    return script;
}

class GhostProgramTest : public ::testing::Test {
protected:
    void SetUp() override { folder = testsupport::makeTempDir("ghost-program"); }
    void TearDown() override {
        std::error_code ignored;
        if (!HasFailure()) fs::remove_all(folder, ignored);
    }
    // A stage-1 run of `script` on the store in `data`; the trace and host log land in
    // `name`.trace / `name`.host.
    apptest::ProgramResult play(const std::string& name, const std::string& data, const std::string& script, bool ghost,
                                bool drawn = true) {
        apptest::writeText(folder + "/" + name + ".script", script);
        std::vector<std::string> args = {"--headless",   "--stage",        "1",       "--seed",        "1",
                                         "--script",     name + ".script", "--trace", name + ".trace", "--host-log",
                                         name + ".host", "--data",         data};
        if (ghost) args.push_back("--ghost");
        if (!drawn) args.insert(args.end(), {"--draw", "null"});
        const auto result = apptest::runProgram(folder, args);
        EXPECT_EQ(result.status, 0) << result.err;
        return result;
    }
    void copyStore(const std::string& from, const std::string& to) {
        fs::copy(folder + "/" + from, folder + "/" + to, fs::copy_options::recursive);
    }
    std::string read(const std::string& name) { return apptest::readText(folder + "/" + name); }

    std::string folder;
};

TEST_F(GhostProgramTest, TheGhostChangesNoTraceLineAndNoHostCallAndABadRecordIsRefused) {
    play("best", "best", clearingScript(), false, false);
    {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->open(folder + "/best/UserDefault.sqlite");
        EXPECT_EQ(store->getIntegerForKey("Vornack_BestScore_StageNumber_1_1"), 10000);
        EXPECT_FALSE(store->getStringForKey("Vornack_Ghost_0_1").empty());
        engine::UserDefault::destroyInstance();
    }
    for (const char* copy : {"off", "on", "damaged"}) copyStore("best", copy);
    {
        engine::UserDefault* store = engine::UserDefault::getInstance();
        store->open(folder + "/damaged/UserDefault.sqlite");
        const std::string record = store->getStringForKey("Vornack_Ghost_0_1");
        store->setStringForKey("Vornack_Ghost_0_1", record.substr(0, record.size() - 8) + "AAAAAAAA");
        store->flush();
        engine::UserDefault::destroyInstance();
    }
    // The first half of the clearing run and a death: it beats nothing, so all three stores keep
    // their record. The picture is taken where the ghost jumps the tap the player misses.
    const std::string half = clearingScript(1000) + "1036 shot frame.png\n1400 quit\n";
    auto picture = [&](const char* name) {
        fs::rename(folder + "/frame.png", folder + "/" + name + ".png");
        return read(std::string(name) + ".png");
    };
    const auto off = play("off", "off", half, false);
    const std::string offPicture = picture("off");
    const auto on = play("on", "on", half, true);
    const std::string onPicture = picture("on");
    const auto damaged = play("damaged", "damaged", half, true);
    const std::string damagedPicture = picture("damaged");

    // The ghost was there, and only with a good record.
    ASSERT_FALSE(offPicture.empty());
    EXPECT_NE(onPicture, offPicture);
    EXPECT_EQ(damagedPicture, offPicture);

    ASSERT_FALSE(read("off.trace").empty());
    EXPECT_EQ(read("on.trace"), read("off.trace"));
    EXPECT_EQ(read("on.host"), read("off.host"));
    EXPECT_EQ(read("damaged.trace"), read("off.trace"));
    EXPECT_EQ(on.err.find("GHOST"), std::string::npos) << on.err;
    const std::string expected = "GHOST: damaged/UserDefault.sqlite: Vornack_Ghost_0_1: the record fails its checksum";
    const size_t at = damaged.err.find(expected);
    EXPECT_NE(at, std::string::npos) << damaged.err;
    EXPECT_EQ(damaged.err.find("GHOST", damaged.err.find("GHOST") + 1), std::string::npos) << damaged.err;
}

TEST_F(GhostProgramTest, TheSwitchIsStored) {
    // Title start, the GHOST switch (right of PRACTICE), and out.
    apptest::writeText(folder + "/script.txt", "40 tap 85 173\n100 tap 220 144\n130 quit\n");
    const auto result = apptest::runProgram(
        folder, {"--headless", "--seed", "1", "--draw", "null", "--script", "script.txt", "--data", "store"});
    ASSERT_EQ(result.status, 0) << result.err;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->open(folder + "/store/UserDefault.sqlite");
    EXPECT_TRUE(store->getBoolForKey("Vornack_GhostSwitch", false));
    EXPECT_FALSE(store->getBoolForKey("Vornack_PracticeSwitch", false));
    engine::UserDefault::destroyInstance();
}

}  // namespace
