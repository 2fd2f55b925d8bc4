// The saved records, the sound facade and its stored switches, the number reader for map text,
// and the release date.
#include <engine/AudioEngine.h>
#include <engine/FileUtils.h>
#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "TestSupport.h"
#include "services/DecimalText.h"
#include "services/PrivateUserDefault.h"
#include "services/SoundManager.h"
#include "ui/CommonFunction.h"

namespace {

// A store of its own in a temporary folder, reopened on demand as a restarted process would.
class StoreTest : public ::testing::Test {
protected:
    // The folder comes first because reopen builds the store's path from it.
    void SetUp() override {
        folder = testsupport::makeTempDir("records");
        reopen();
    }
    // Both singletons are destroyed before the folder goes, so the store is no longer in use when
    // its file is deleted. The error_code overload reports a failed removal there instead of
    // throwing.
    void TearDown() override {
        SoundManager::destroyInstance();
        engine::UserDefault::destroyInstance();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // Stands in for a restart. Destroying the store drops writes that were not flushed, and
    // destroying the sound manager makes the next getInstance build a new one, which reads its
    // switches from the reopened store. Pointers to either object taken before this call must be
    // fetched again.
    void reopen() {
        SoundManager::destroyInstance();
        engine::UserDefault::destroyInstance();
        ASSERT_TRUE(engine::UserDefault::getInstance()->open(folder + "/store.sqlite"));
    }
    engine::UserDefault* store() { return engine::UserDefault::getInstance(); }
    std::string folder;
};

using PrivateUserDefaultTest = StoreTest;

TEST_F(PrivateUserDefaultTest, FreshStoreAnswersTheDefaults) {
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 0);
    EXPECT_EQ(PrivateUserDefault::getLastViewDateMoreApps(), 0);
    EXPECT_TRUE(PrivateUserDefault::getSound());
    EXPECT_EQ(PrivateUserDefault::getNormalBestScore(1), 0);
    EXPECT_EQ(PrivateUserDefault::getPremiumBestScore(1), 0);
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(2, 1), 0);
    EXPECT_EQ(PrivateUserDefault::getPremiumStageBestScore(2, 3), 0);
}

TEST_F(PrivateUserDefaultTest, RecordsUseTheirPrefixedKeys) {
    // The writers are lambdas without captures, since only those convert to a plain function
    // pointer; each value is therefore written out twice, in the lambda and in the stored column.
    struct Case {
        void (*write)();
        const char* key;
        int stored;
    };
    // Stage comes before rank in a key: stage 10, rank 2 ends in 10_2.
    const Case cases[] = {
        {[] { PrivateUserDefault::setPlayCount(7); }, "Vornack_playCount", 7},
        {[] { PrivateUserDefault::setLastViewDateMoreApps(1378684800); }, "Vornack_LastViewDateMoreApps", 1378684800},
        {[] { PrivateUserDefault::setNormalBestScore(2, 55); }, "Vornack_BestScore_Point_2", 55},
        {[] { PrivateUserDefault::setPremiumBestScore(3, 66); }, "Vornack_BestScore_Premium_Point_3", 66},
        {[] { PrivateUserDefault::setNormalStageBestScore(2, 1, 4321); }, "Vornack_BestScore_StageNumber_2_1", 4321},
        {[] { PrivateUserDefault::setPremiumStageBestScore(2, 3, 99); }, "Vornack_BestScore_StageNumber_Premium_2_3",
         99},
        {[] { PrivateUserDefault::setNormalStageBestScore(10, 2, 12); }, "Vornack_BestScore_StageNumber_10_2", 12},
    };
    for (const Case& c : cases) {
        c.write();
        // The default of -1 is none of the stored values, so a write under a wrong key cannot
        // pass.
        EXPECT_EQ(store()->getIntegerForKey(c.key, -1), c.stored) << c.key;
    }
    PrivateUserDefault::setSound(false);
    // The default is the opposite of what was written, so false can only come from the store.
    EXPECT_FALSE(store()->getBoolForKey("Vornack_Sound", true));
    EXPECT_EQ(PrivateUserDefault::getKeyName("BestScore_StageNumber_%d", 10), "Vornack_BestScore_StageNumber_10");
}

TEST_F(PrivateUserDefaultTest, ScoresKeepTheirLowThirtyTwoBitsAndSignExtend) {
    // Only the low 32 bits survive, and bit 31 is then taken as the sign. 4294967297 is 2^32 + 1,
    // which leaves 1; 2147483648 sets just bit 31 and reads back as -2147483648. Scores up to
    // 10000 are far inside the range.
    const struct {
        int64_t written;
        int64_t read;
    } cases[] = {
        {4294967297LL, 1},              // 2^32 + 1
        {4294967295LL, -1},             // all 32 bits set reads back negative
        {2147483648LL, -2147483648LL},  // 2^31
        {-5, -5},
        {10000, 10000},
    };
    for (const auto& c : cases) {
        PrivateUserDefault::setNormalStageBestScore(1, 1, c.written);
        EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(1, 1), c.read) << c.written;
    }
}

// Only stored values are 32-bit: the default of an absent or unreadable key comes back whole.
TEST_F(PrivateUserDefaultTest, AWideDefaultComesBackWhole) {
    // The int64_t braces choose the integer overload of getValue, which also has text and float
    // forms.
    EXPECT_EQ(PrivateUserDefault::getValue("absent", int64_t{4294967297LL}), 4294967297LL);
    EXPECT_EQ(PrivateUserDefault::getValue("absent", int64_t{-7}), -7);
    store()->setStringForKey("words", "not a number");
    EXPECT_EQ(PrivateUserDefault::getValue("words", int64_t{1LL << 40}), 1LL << 40);
    store()->setIntegerForKey("zero", 0);
    // A stored zero is a value and must not be taken for an absent key.
    EXPECT_EQ(PrivateUserDefault::getValue("zero", int64_t{4294967297LL}), 0);
    store()->setIntegerForKey("one", 1);
    // The low 32 bits of this default are 1, the same as the stored value. Telling an absent key
    // by comparing the result with a shortened default would wrongly return the wide default here.
    EXPECT_EQ(PrivateUserDefault::getValue("one", int64_t{4294967297LL}), 1);
}

TEST_F(PrivateUserDefaultTest, ModesAndRanksNeverShareAKey) {
    // All four are written before the first read, so two slots sharing a key would show the later
    // value in the earlier one. The other three each differ from the first in just one of mode,
    // rank and stage.
    PrivateUserDefault::setNormalStageBestScore(1, 1, 111);
    PrivateUserDefault::setPremiumStageBestScore(1, 1, 222);
    PrivateUserDefault::setNormalStageBestScore(1, 2, 333);
    PrivateUserDefault::setNormalStageBestScore(2, 1, 444);
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(1, 1), 111);
    EXPECT_EQ(PrivateUserDefault::getPremiumStageBestScore(1, 1), 222);
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(1, 2), 333);
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(2, 1), 444);
}

TEST_F(PrivateUserDefaultTest, EverySetterIsDurableWhenItReturns) {
    PrivateUserDefault::setPlayCount(3);
    PrivateUserDefault::setNormalStageBestScore(3, 2, 2500);
    PrivateUserDefault::setValue("Vornack_text", "hello");
    PrivateUserDefault::setValue("Vornack_rate", 0.5f);
    // No flush is called here; outside a group each setter has to commit by itself.
    reopen();  // unflushed writes would be gone now
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 3);
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(3, 2), 2500);
    EXPECT_EQ(PrivateUserDefault::getValue("Vornack_text", ""), "hello");
    EXPECT_FLOAT_EQ(PrivateUserDefault::getValue("Vornack_rate", 0.0f), 0.5f);
}

TEST_F(PrivateUserDefaultTest, AGroupCommitsItsWritesTogether) {
    // Written outside the group, so it is committed at once and is the old list that must survive.
    PrivateUserDefault::setNormalStageBestScore(1, 1, 9000);
    PrivateUserDefault::beginGroup();
    PrivateUserDefault::setNormalStageBestScore(1, 2, 9000);
    PrivateUserDefault::setNormalStageBestScore(1, 1, 9500);
    // Inside the group nothing is committed yet: a crash here keeps the old list whole.
    engine::UserDefault::destroyInstance();
    ASSERT_TRUE(engine::UserDefault::getInstance()->open(folder + "/store.sqlite"));
    // Both group writes are gone together: rank one still has 9000 and rank two was never stored.
    // Keeping only the first write would have left 9000 in both ranks.
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(1, 1), 9000);
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(1, 2), 0);

    // The unfinished group went with the closed store, so the whole group is opened and written
    // anew.
    PrivateUserDefault::beginGroup();
    PrivateUserDefault::setNormalStageBestScore(1, 2, 9000);
    PrivateUserDefault::setNormalStageBestScore(1, 1, 9500);
    // The result tells whether the commit worked; the reopen after it proves that both values
    // reached the file.
    EXPECT_TRUE(PrivateUserDefault::endGroup());
    reopen();
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(1, 1), 9500);
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(1, 2), 9000);
}

// --- the sound manager ------------------------------------------------------------------------

// Audio on SDL's dummy driver: sounds really play (into nothing) and take their real time.
class SoundManagerTest : public StoreTest {
protected:
    // The store must be open before a test first asks for the sound manager, which reads its
    // switches from it. The roots and search path let tests name a sound by its bare file name.
    void SetUp() override {
        StoreTest::SetUp();
        engine::FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("stage")});
        engine::FileUtils::getInstance()->setSearchPaths({"sounds"});
        engine::AudioEngine::setDeviceDisabled(false);
        // With a silent engine the checks on ids and playing sounds would mean nothing, so the
        // test stops here.
        ASSERT_FALSE(engine::AudioEngine::getInstance()->isSilent());
    }
    // The base class destroys the sound manager first, then the audio engine it plays through
    // goes, so each test starts with a new engine.
    void TearDown() override {
        StoreTest::TearDown();
        engine::AudioEngine::destroyInstance();
    }
    static bool playing(int id) {
        return engine::AudioEngine::getInstance()->isEffectPlaying(static_cast<unsigned>(id));
    }
};

TEST_F(SoundManagerTest, FreshStoreHasEverythingOn) {
    SoundManager* sound = SoundManager::getInstance();
    EXPECT_FALSE(sound->isSoundOff());
    EXPECT_FALSE(sound->isMusicOff());
    EXPECT_FALSE(sound->isVibrateOff());
}

TEST_F(SoundManagerTest, SwitchesAreStoredAndSurviveARestart) {
    SoundManager* sound = SoundManager::getInstance();
    sound->setSoundEnable(false);
    sound->setBackgroundMusicEnable(false);
    sound->setVibrateEnable(false);
    // The stored flags mean "off": disabling writes true, and an absent key leaves the sound on.
    // The default passed is the opposite of the expected value, so an absent key fails.
    EXPECT_TRUE(store()->getBoolForKey("sound_state", false));
    EXPECT_TRUE(store()->getBoolForKey("music_state", false));
    EXPECT_TRUE(store()->getBoolForKey("vibrate_state", false));
    reopen();
    // The reopen destroyed the old manager, so the pointer is fetched again.
    sound = SoundManager::getInstance();
    EXPECT_TRUE(sound->isSoundOff());
    EXPECT_TRUE(sound->isMusicOff());
    EXPECT_TRUE(sound->isVibrateOff());
    sound->setSoundEnable(true);
    EXPECT_FALSE(store()->getBoolForKey("sound_state", true));
}

TEST_F(SoundManagerTest, TheTableKeepsOnlyTheLatestPlaybackOfAFile) {
    SoundManager* sound = SoundManager::getInstance();
    const int first = sound->playSound("long_tone.wav");
    const int second = sound->playSound("long_tone.wav");
    ASSERT_NE(first, 0);
    ASSERT_NE(second, 0);
    EXPECT_NE(first, second);
    // The table has one id per file name, and the second play replaced the first. The stop by name
    // therefore reaches only the second, and the entry then goes to 0, not back to the first id.
    EXPECT_EQ(sound->getEffectId("long_tone.wav"), second);
    sound->stopSound("long_tone.wav");
    EXPECT_FALSE(playing(second));
    EXPECT_TRUE(playing(first));  // plays on to its end
    EXPECT_EQ(sound->getEffectId("long_tone.wav"), 0);
}

// While held nothing sounds; what would still be sounding is known, with how far into it, as
// the stops by name and the effects' own lengths would have left it.
TEST_F(SoundManagerTest, HeldEffectsAreNotedAsTheyWouldSoundAndPlayFromThere) {
    SoundManager* sound = SoundManager::getInstance();
    const float jet = engine::AudioEngine::getInstance()->getEffectSeconds("SE_Jet.mp3");
    const float tone = engine::AudioEngine::getInstance()->getEffectSeconds("long_tone.wav");
    ASSERT_GT(jet, 0.5f);
    // The older tone is held for 0.1 + 0.2 + jet / 2 seconds in all and must not end by itself
    // before that.
    ASSERT_GT(tone, 0.3f + jet);
    std::vector<std::string> played;
    // The observer writes to the local vector by reference, which is why it is removed at the end
    // of the test.
    sound->setEffectObserver([&](const std::string& file, int) { played.push_back(file); });
    sound->setEffectsHeld(true);
    // A held play starts nothing and returns 0, the id for no playback; it only leaves a note.
    EXPECT_EQ(sound->playSound("SE_Dead.mp3"), 0);
    sound->passHeldTime(10.0f);         // over by itself
    sound->playSound("long_tone.wav");  // an older play of the file: no stop by name reaches it
    sound->passHeldTime(0.1f);
    sound->playSound("long_tone.wav");
    sound->playSound("SE_Jump.mp3", true);
    sound->passHeldTime(0.2f);
    // Removes the note of the tone started at 0.1 seconds; the one started at 0 stays and goes on
    // counting.
    sound->stopSound("long_tone.wav");  // the latest one only
    sound->playSound("SE_Jet.mp3");
    sound->passHeldTime(jet / 2);
    // Ending the hold neither plays the notes nor drops them; they wait to be taken.
    sound->setEffectsHeld(false);
    EXPECT_TRUE(played.empty());

    const std::vector<SoundManager::HeldEffect> noted = sound->takeHeldEffects();
    struct Expected {
        const char* file;
        bool loop;
        float seconds;
    };
    // Each time is counted from the effect's own start. The tone passed 0.1, 0.2 and jet / 2, the
    // jump joined after the first 0.1, and the jet passed only the last half of its length. The
    // looped jump does not run out, whatever its length.
    const Expected expected[] = {{"long_tone.wav", false, 0.3f + jet / 2},
                                 {"SE_Jump.mp3", true, 0.2f + jet / 2},
                                 {"SE_Jet.mp3", false, jet / 2}};
    // An assertion and not an expectation, because the loop below indexes the expected array by
    // the noted size.
    ASSERT_EQ(noted.size(), std::size(expected));
    for (size_t i = 0; i < noted.size(); ++i) {
        EXPECT_EQ(noted[i].file, expected[i].file) << i;
        EXPECT_EQ(noted[i].loop, expected[i].loop) << i;
        EXPECT_NEAR(noted[i].seconds, expected[i].seconds, 1e-4f) << i;
    }
    // Taking the notes empties the list, so they cannot be played twice.
    EXPECT_TRUE(sound->takeHeldEffects().empty());

    // Played from there, each is its file's latest playback: a stop by name stops it.
    sound->playHeldEffects(noted);
    // The observer hears of the effects only now, in the order they were noted.
    EXPECT_EQ(played, (std::vector<std::string>{"long_tone.wav", "SE_Jump.mp3", "SE_Jet.mp3"}));
    const int id = sound->getEffectId("SE_Jet.mp3");
    EXPECT_TRUE(playing(id));
    sound->stopSound("SE_Jet.mp3");
    EXPECT_FALSE(playing(id));

    // A stop of everything forgets every note.
    sound->setEffectsHeld(true);
    sound->playSound("SE_Jet.mp3");
    sound->stopAllSound();
    sound->setEffectsHeld(false);
    EXPECT_TRUE(sound->takeHeldEffects().empty());
    sound->setEffectObserver(nullptr);
}

TEST_F(SoundManagerTest, SwitchingEffectsOffStopsThemAndRefusesNewOnes) {
    SoundManager* sound = SoundManager::getInstance();
    const int before = sound->playSound("long_tone.wav");
    ASSERT_TRUE(playing(before));
    sound->setSoundEnable(false);
    EXPECT_FALSE(playing(before));
    EXPECT_EQ(sound->playSound("long_tone.wav", true), 0);
    // Switching off stops the sound but leaves its id in the table, so an entry there does not
    // prove that the file is still playing.
    EXPECT_EQ(sound->getEffectId("long_tone.wav"), before);  // table unchanged
}

TEST_F(SoundManagerTest, WhileOffOnlyStopByIdActs) {
    SoundManager* sound = SoundManager::getInstance();
    const int id = sound->playSound("long_tone.wav");
    // Off from the store, without the stop of setSoundEnable, so the sound still plays.
    store()->setBoolForKey("sound_state", true);
    // init reads the switches from the store again, so the manager now counts as off while its
    // sound goes on.
    sound->init();
    // While effects are off a stop by name returns without touching the sound or its entry; the
    // stop by id below does both.
    sound->stopSound("long_tone.wav");
    EXPECT_TRUE(playing(id));
    EXPECT_EQ(sound->getEffectId("long_tone.wav"), id);
    sound->stopSound(id);
    EXPECT_FALSE(playing(id));
    EXPECT_EQ(sound->getEffectId("long_tone.wav"), 0);
}

TEST_F(SoundManagerTest, StopByIdForgetsOnlyThatPlayback) {
    SoundManager* sound = SoundManager::getInstance();
    const int tone = sound->playSound("long_tone.wav");
    const int jet = sound->playSound("SE_Jet.mp3");
    sound->stopSound(tone);
    EXPECT_FALSE(playing(tone));
    EXPECT_EQ(sound->getEffectId("long_tone.wav"), 0);
    EXPECT_EQ(sound->getEffectId("SE_Jet.mp3"), jet);
    EXPECT_TRUE(playing(jet));
}

TEST_F(SoundManagerTest, PauseAndResumeAllFollowTheSwitches) {
    SoundManager* sound = SoundManager::getInstance();
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    const int tone = sound->playSound("long_tone.wav");
    // The same file plays as an effect and as music, which are paused and resumed separately.
    sound->playBackgroundMusic("long_tone.wav");
    ASSERT_TRUE(sound->isBackgroundMusicPlaying());
    sound->pauseAll();
    EXPECT_TRUE(audio->isEffectPaused(static_cast<unsigned>(tone)));
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());

    // Effects switched off (without stopping the paused one), music on: only the music resumes.
    store()->setBoolForKey("sound_state", true);
    sound->init();
    sound->resumeAll();
    EXPECT_TRUE(audio->isEffectPaused(static_cast<unsigned>(tone)));
    EXPECT_TRUE(sound->isBackgroundMusicPlaying());

    // Also ends the effect that is still paused, although effects are switched off at this point.
    sound->stopAll();
    EXPECT_FALSE(playing(tone));
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());
}

TEST_F(SoundManagerTest, MusicSwitch) {
    SoundManager* sound = SoundManager::getInstance();
    // Switching on with nothing started starts nothing.
    sound->setBackgroundMusicEnable(true);
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());

    sound->playBackgroundMusic("long_tone.wav");
    ASSERT_TRUE(sound->isBackgroundMusicPlaying());
    sound->setBackgroundMusicEnable(false);
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());
    sound->setBackgroundMusicEnable(true);
    EXPECT_TRUE(sound->isBackgroundMusicPlaying());  // resumed where it was

    // Stopped first, so that no paused music is left for the last switch-on to resume.
    sound->stopBackgroundMusic();
    sound->setBackgroundMusicEnable(false);
    sound->playBackgroundMusic("long_tone.wav");
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());
    sound->setBackgroundMusicEnable(true);
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());  // the refused file is not started later
}

TEST_F(SoundManagerTest, CommonFunctionShortcutsForward) {
    const int id = CommonFunction::myEffectPlayWithFile("long_tone.wav");
    EXPECT_EQ(SoundManager::getInstance()->getEffectId("long_tone.wav"), id);
    // Stops the playback in the audio engine alone, unlike the manager's own stop by id, which
    // also clears the entry.
    CommonFunction::stopEffect(static_cast<unsigned>(id));
    EXPECT_FALSE(playing(id));
    EXPECT_EQ(SoundManager::getInstance()->getEffectId("long_tone.wav"), id);  // the table is not touched
    CommonFunction::myBackgroundMusicPlayWithFile("long_tone.wav", false);
    EXPECT_TRUE(SoundManager::getInstance()->isBackgroundMusicPlaying());
    CommonFunction::stopBackPlayMusic();
    EXPECT_FALSE(SoundManager::getInstance()->isBackgroundMusicPlaying());
}

// --- numbers in map text ------------------------------------------------------------------------

void expectWholeTextNumbers() {
    // The whole text must be a number, with only spaces around it, or the answer is 0.
    // Hexadecimal, inf and nan are refused although strtod takes them. An integer is not cut from
    // a fraction or an exponent: 1.5 and 1e2 give 0. One past the 32-bit range also gives 0 and is
    // not clamped, while the double form keeps it.
    const struct {
        const char* text;
        int32_t integer;
        double number;
    } cases[] = {
        {"12", 12, 12.0},
        {" -3 ", -3, -3.0},
        {"", 0, 0.0},
        {"abc", 0, 0.0},
        {"12abc", 0, 0.0},
        {"1.5", 0, 1.5},
        {"-2.5", 0, -2.5},
        {"0x10", 0, 0.0},
        {"inf", 0, 0.0},
        {"nan", 0, 0.0},
        {"1e999", 0, 0.0},
        {"2147483647", 2147483647, 2147483647.0},
        {"2147483648", 0, 2147483648.0},
        {"1e2", 0, 100.0},
        {".5", 0, 0.5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecimalText::toInteger(c.text), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(DecimalText::toNumber(c.text), c.number) << c.text;
    }
}

TEST(DecimalText, WholeTextNumbers) { expectWholeTextNumbers(); }

TEST(DecimalText, ACommaDecimalLocaleChangesNothing) {
    testsupport::CommaDecimalLocale locale;
    // If the locale did not take effect, the test would pass without proving anything.
    ASSERT_TRUE(locale.active());
    expectWholeTextNumbers();
    double value = -1;
    // A reader that followed the locale would stop at the point and give 2; here the comma ends
    // the number.
    EXPECT_TRUE(DecimalText::readLeadingNumber("2.25,5", value));
    EXPECT_DOUBLE_EQ(value, 2.25);
}

TEST(DecimalText, LeadingNumbersIgnoreWhatFollows) {
    double value = -1;
    EXPECT_TRUE(DecimalText::readLeadingNumber("  2.5xyz", value));
    EXPECT_DOUBLE_EQ(value, 2.5);
    // At least one digit is needed: empty text, a leading letter and a lone sign are failures, not
    // zero.
    EXPECT_FALSE(DecimalText::readLeadingNumber("", value));
    EXPECT_FALSE(DecimalText::readLeadingNumber("x1", value));
    EXPECT_FALSE(DecimalText::readLeadingNumber("-", value));
    int32_t integer = -1;
    EXPECT_TRUE(DecimalText::readLeadingInteger("-10,3", integer));
    EXPECT_EQ(integer, -10);
    // Above 2147483647 the read fails instead of giving a wrapped or clamped value.
    EXPECT_FALSE(DecimalText::readLeadingInteger("99999999999", integer));
}

// --- the release date ---------------------------------------------------------------------------

class TimeZone {
public:
    // Sets the process's time zone for the life of the object. The old value is copied into a
    // string because setenv may invalidate the pointer from getenv, and tzset makes the C time
    // functions take up the change.
    explicit TimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old, hadOld_ = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        // An unset TZ means the system's zone and an empty one means UTC, so the flag, not an
        // empty string, decides how to restore it.
        if (hadOld_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::string saved_;
    bool hadOld_ = false;
};

TEST(CommonFunction, ReleaseDateIsLocalMidnightOfTheNinthOfSeptember2013) {
    {
        // Each zone lives in its own block, so it is undone before the next is set. The date must
        // be computed on each call, as a kept result would fail in the second block.
        TimeZone zone("UTC0");
        EXPECT_EQ(CommonFunction::getEntryReleaseDate(), 1378684800);
    }
    {
        TimeZone zone("JST-9");
        // In a POSIX zone text the sign is reversed: -9 lies nine hours east of UTC, so local
        // midnight comes nine hours earlier, at 15:00 UTC on the 8th.
        EXPECT_EQ(CommonFunction::getEntryReleaseDate(), 1378684800 - 9 * 3600);
    }
    {
        // Central Europe keeps summer time in September: local midnight is 22:00 UTC the day before.
        TimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
        EXPECT_EQ(CommonFunction::getEntryReleaseDate(), 1378684800 - 2 * 3600);
    }
}

}  // namespace
