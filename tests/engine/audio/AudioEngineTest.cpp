// The audio engine on SDL's dummy driver (the tests run with SDL_AUDIODRIVER=dummy): effect ids
// across channel reuse, pause / resume / stop of everything, the music track, bad files and the
// silent mode.
#include <engine/AudioEngine.h>
#include <engine/FileUtils.h>
#include <engine/Log.h>

#include "BoundedRun.h"
#include "TestSupport.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace engine;

namespace {

constexpr const char* MIXER_LIBRARY = "libSDL2_mixer";

// Read before any test runs: mapped then means linked into the program.
const bool mixerMappedAtStart = testsupport::isLibraryMapped(MIXER_LIBRARY);

class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("tmx/audio")});
        previousSink_ = setLogSink([this](LogLevel level, const std::string& line) {
            if (level == LogLevel::Error) errors_.push_back(line);
        });
    }
    void TearDown() override {
        AudioEngine::destroyInstance();
        AudioEngine::setDeviceDisabled(false);
        FileUtils::destroyInstance();
        setLogSink(previousSink_);
    }

    std::vector<std::string> errors_;
    LogSink previousSink_;
};

// The mixer plays in real time even on the dummy driver; wait (bounded) for a short sound to end.
bool waitUntilEnded(AudioEngine* audio, unsigned id) {
    for (int i = 0; i < 400 && audio->isEffectPlaying(id); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !audio->isEffectPlaying(id);
}

TEST_F(AudioEngineTest, StaleIdsNeverStopTheNewerSoundOnTheirChannel) {
    AudioEngine* audio = AudioEngine::getInstance();
    ASSERT_FALSE(audio->isSilent());
    EXPECT_EQ(audio->getDriverName(), "dummy");

    // Stopped by hand: the freed channel goes to the next sound.
    const unsigned first = audio->playEffect("blip.wav", true);
    ASSERT_NE(first, AudioEngine::INVALID_ID);
    EXPECT_TRUE(audio->isEffectPlaying(first));
    audio->stopEffect(first);
    EXPECT_FALSE(audio->isEffectPlaying(first));
    const unsigned second = audio->playEffect("blip.wav", true);
    ASSERT_NE(second, AudioEngine::INVALID_ID);
    EXPECT_NE(second, first);
    audio->stopEffect(first);
    audio->pauseEffect(first);
    EXPECT_TRUE(audio->isEffectPlaying(second));
    EXPECT_FALSE(audio->isEffectPaused(second));
    audio->stopEffect(second);

    // Ended by itself: its channel is taken again while the old id is still held.
    const unsigned shortOne = audio->playEffect("blip.wav", false);
    ASSERT_NE(shortOne, AudioEngine::INVALID_ID);
    ASSERT_TRUE(waitUntilEnded(audio, shortOne));
    const unsigned newer = audio->playEffect("blip.wav", true);
    ASSERT_NE(newer, AudioEngine::INVALID_ID);
    audio->stopEffect(shortOne);
    EXPECT_TRUE(audio->isEffectPlaying(newer));
    EXPECT_FALSE(audio->isEffectPlaying(shortOne));
}

TEST_F(AudioEngineTest, PauseResumeAndStopEverything) {
    AudioEngine* audio = AudioEngine::getInstance();
    const unsigned a = audio->playEffect("blip.wav", true, 1.0f, -0.5f, 0.8f);
    const unsigned b = audio->playEffect("tone.mp3", true, 1.0f, 1.0f, 1.0f);  // MP3 as an effect
    ASSERT_NE(a, AudioEngine::INVALID_ID);
    ASSERT_NE(b, AudioEngine::INVALID_ID);

    audio->pauseAllEffects();
    EXPECT_TRUE(audio->isEffectPaused(a));
    EXPECT_TRUE(audio->isEffectPaused(b));
    EXPECT_TRUE(audio->isEffectPlaying(a));  // a paused sound keeps its channel
    audio->resumeEffect(a);
    EXPECT_FALSE(audio->isEffectPaused(a));
    EXPECT_TRUE(audio->isEffectPaused(b));
    audio->resumeAllEffects();
    EXPECT_FALSE(audio->isEffectPaused(b));

    audio->stopAllEffects();
    EXPECT_FALSE(audio->isEffectPlaying(a));
    EXPECT_FALSE(audio->isEffectPlaying(b));
    // Ids stay dead even though the next sound takes the first channel again.
    const unsigned c = audio->playEffect("blip.wav", true);
    EXPECT_FALSE(audio->isEffectPlaying(a));
    audio->stopEffect(a);
    EXPECT_TRUE(audio->isEffectPlaying(c));
}

TEST_F(AudioEngineTest, BusyChannelsAreAddedRatherThanDroppingSounds) {
    AudioEngine* audio = AudioEngine::getInstance();
    const int initial = audio->getChannelCount();
    std::vector<unsigned> ids;
    for (int i = 0; i < initial + 8; ++i) ids.push_back(audio->playEffect("blip.wav", true));
    for (unsigned id : ids) {
        ASSERT_NE(id, AudioEngine::INVALID_ID);
        EXPECT_TRUE(audio->isEffectPlaying(id));
    }
    EXPECT_GE(audio->getChannelCount(), initial + 8);
    // Unloading a sound stops every playback of it before its data goes.
    audio->unloadEffect("blip.wav");
    for (unsigned id : ids) EXPECT_FALSE(audio->isEffectPlaying(id));
}

TEST_F(AudioEngineTest, MusicTrackState) {
    AudioEngine* audio = AudioEngine::getInstance();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();  // nothing to resume
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());

    ASSERT_TRUE(audio->preloadBackgroundMusic("tone.mp3"));
    audio->playBackgroundMusic("tone.mp3", true);
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();  // a stopped track does not come back by resuming
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("tone.mp3", true);  // still loaded: plays again at once
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->playBackgroundMusic("beep.ogg", true);  // replaces the track
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic(true);
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(AudioEngineTest, BadFilesGiveNoSoundAndOneLineNamingThem) {
    AudioEngine* audio = AudioEngine::getInstance();
    const struct {
        const char* file;
        const char* reason;
    } cases[] = {{"not_a_sound.mp3", "not a sound"}, {"missing.wav", "not found"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        errors_.clear();
        EXPECT_EQ(audio->playEffect(c.file), AudioEngine::INVALID_ID);
        EXPECT_EQ(audio->playEffect(c.file), AudioEngine::INVALID_ID);  // reported once only
        EXPECT_FALSE(audio->preloadEffect(c.file));
        ASSERT_EQ(errors_.size(), 1u);
        EXPECT_NE(errors_[0].find(c.file), std::string::npos) << errors_[0];
        EXPECT_NE(errors_[0].find(c.reason), std::string::npos) << errors_[0];
    }
    errors_.clear();
    EXPECT_FALSE(audio->preloadBackgroundMusic("not_a_sound.mp3"));
    audio->playBackgroundMusic("not_a_sound.mp3");
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("not_a_sound.mp3"), std::string::npos) << errors_[0];
    // A good sound still plays after the bad ones.
    EXPECT_NE(audio->playEffect("beep.ogg"), AudioEngine::INVALID_ID);
}

// A RIFF WAVE file of `seconds` of 8 kHz mono 8-bit silence.
std::string silentWave(double seconds) {
    const uint32_t samples = static_cast<uint32_t>(seconds * 8000);
    auto le32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    return "RIFF" + le32(36 + samples) + "WAVEfmt " + le32(16) + std::string("\x01\x00\x01\x00", 4) + le32(8000) +
           le32(8000) + std::string("\x01\x00\x08\x00", 4) + "data" + le32(samples) + std::string(samples, '\x80');
}

// Effects are decoded whole, so their length is told first and a long one is refused with one
// line (an hour of silence compresses to a few megabytes and decoded to over a gigabyte). An
// effect or a music file that is a FIFO is refused without waiting for a writer.
TEST_F(AudioEngineTest, LongEffectsAndFifosAreRefusedWithOneLine) {
    const testsupport::TempDir folder("audio");
    std::ofstream(folder / "eleven_seconds.wav", std::ios::binary) << silentWave(11);
    std::ofstream(folder / "two_seconds.wav", std::ios::binary) << silentWave(2);
    ASSERT_EQ(mkfifo((folder / "pipe.wav").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((folder / "pipe.mp3").c_str(), 0600), 0);
    FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("tmx/audio"), folder.path()});

    // In a child that is killed after a few seconds, so a FIFO that blocks fails the test.
    const testsupport::BoundedResult run = testsupport::runBounded(
        [&] {
            AudioEngine* audio = AudioEngine::getInstance();
            if (audio->isSilent()) return 10;
            if (!audio->preloadEffect("two_seconds.wav")) return 11;
            struct Case {
                const char* file;
                const char* reason;
            } cases[] = {{"silence_12s.mp3", "s is longer than the 10.0 s limit"},
                         // Its Xing header announces ten frames (half a second); the frames are counted.
                         {"silence_12s_xing_claims_10_frames.mp3", "s is longer than the 10.0 s limit"},
                         {"eleven_seconds.wav", "an effect of 11.0 s is longer than the 10.0 s limit"},
                         // Its last page announces half a second; its packets hold twelve.
                         {"silence_12s_claims_half_a_second.ogg", "s is longer than the 10.0 s limit"},
                         // A FLAC stream header may announce any length: not decoded whole.
                         {"one_second.flac", "effects are MP3, Ogg Vorbis or WAV files"},
                         {"pipe.wav", "not a regular file"}};
            int failed = 0;
            for (const Case& c : cases) {
                errors_.clear();
                const bool refused =
                    !audio->preloadEffect(c.file) && audio->playEffect(c.file) == AudioEngine::INVALID_ID;
                const bool oneLine = errors_.size() == 1 && errors_[0].find(c.file) != std::string::npos &&
                                     errors_[0].find(c.reason) != std::string::npos;
                if (!refused || !oneLine) {
                    std::fprintf(stderr, "%s: %s\n", c.file, errors_.empty() ? "no line" : errors_[0].c_str());
                    ++failed;
                }
            }
            // Music streams from the file, long or not; only the FIFO is refused.
            if (!audio->preloadBackgroundMusic("silence_12s.mp3")) ++failed;
            errors_.clear();
            if (audio->preloadBackgroundMusic("pipe.mp3") || errors_.size() != 1 ||
                errors_[0].find("not a regular file") == std::string::npos)
                ++failed;
            AudioEngine::destroyInstance();
            return failed;
        },
        10.0);
    EXPECT_TRUE(run.exited && run.status == 0) << run.describe();
}

// Sets SDL_AUDIODRIVER for its lifetime.
class AudioDriverVariable {
public:
    explicit AudioDriverVariable(const char* driver) {
        const char* previous = std::getenv("SDL_AUDIODRIVER");
        if (previous) previous_ = previous;
        had_ = previous != nullptr;
        setenv("SDL_AUDIODRIVER", driver, 1);
    }
    ~AudioDriverVariable() {
        if (had_)
            setenv("SDL_AUDIODRIVER", previous_.c_str(), 1);
        else
            unsetenv("SDL_AUDIODRIVER");
    }

private:
    bool had_ = false;
    std::string previous_;
};

// An effect played from a point inside it sounds its rest: nothing when the point lies past its
// end; its playback stops like any other and goes with its effect when that is unloaded.
TEST_F(AudioEngineTest, AnEffectPlayedFromInsideItSoundsItsRest) {
    const testsupport::TempDir folder("audio");
    std::ofstream(folder / "two_seconds.wav", std::ios::binary) << silentWave(2);
    std::ofstream(folder / "half_a_second.wav", std::ios::binary) << silentWave(0.5);
    FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("tmx/audio"), folder.path()});
    AudioEngine* audio = AudioEngine::getInstance();
    if (audio->isSilent()) GTEST_SKIP() << "no audio device, not even the dummy one";

    const struct {
        const char* file;
        float seconds;
    } lengths[] = {{"two_seconds.wav", 2.0f}, {"half_a_second.wav", 0.5f}, {"missing.wav", 0.0f}};
    for (const auto& c : lengths) EXPECT_NEAR(audio->getEffectSeconds(c.file), c.seconds, 0.01f) << c.file;

    EXPECT_EQ(audio->playEffectFrom("two_seconds.wav", 2.5f), AudioEngine::INVALID_ID);
    EXPECT_EQ(audio->playEffectFrom("missing.wav", 0.5f), AudioEngine::INVALID_ID);
    // The last twentieth of a second ends by itself, well before the whole effect could.
    const unsigned end = audio->playEffectFrom("two_seconds.wav", 1.95f);
    ASSERT_NE(end, AudioEngine::INVALID_ID);
    EXPECT_TRUE(waitUntilEnded(audio, end));
    const unsigned rest = audio->playEffectFrom("two_seconds.wav", 0.5f, 0.5f);
    ASSERT_NE(rest, AudioEngine::INVALID_ID);
    EXPECT_TRUE(audio->isEffectPlaying(rest));
    audio->stopEffect(rest);
    EXPECT_FALSE(audio->isEffectPlaying(rest));
    // Many in turn reuse their channels; unloading the effect halts the ones still sounding.
    std::vector<unsigned> ids;
    for (int i = 0; i < 40; ++i) ids.push_back(audio->playEffectFrom("two_seconds.wav", 0.1f * (i % 10)));
    for (unsigned id : ids) EXPECT_NE(id, AudioEngine::INVALID_ID);
    audio->unloadEffect("two_seconds.wav");
    for (unsigned id : ids) EXPECT_FALSE(audio->isEffectPlaying(id));
    EXPECT_NE(audio->playEffectFrom("two_seconds.wav", 1.0f), AudioEngine::INVALID_ID);
    EXPECT_TRUE(errors_.size() == 1 && errors_[0].find("missing.wav") != std::string::npos) << errors_.size();
}

TEST_F(AudioEngineTest, AnUnusableDriverFallsBackToTheDummyOne) {
    std::vector<std::string> lines;
    setLogSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    {
        AudioDriverVariable driver("no_such_audio_driver");
        AudioEngine* audio = AudioEngine::getInstance();
        EXPECT_FALSE(audio->isSilent());
        EXPECT_EQ(audio->getDriverName(), "dummy");
        EXPECT_NE(audio->playEffect("blip.wav", true), AudioEngine::INVALID_ID);
    }
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("no sound device"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("the game plays silently"), std::string::npos) << lines[0];
    // The dummy driver was for that engine only: the next one tries the device again.
    AudioEngine::destroyInstance();
    lines.clear();
    {
        AudioDriverVariable driver("no_such_audio_driver");
        AudioEngine::getInstance();
    }
    EXPECT_EQ(lines.size(), 1u);
}

// On a machine without a sound card (as the test machines are) ALSA cannot open its default
// device: alsa-lib's own error lines stay off standard error and the one line above says why.
TEST_F(AudioEngineTest, ASoundCardMissingMakesNoAlsaNoise) {
    std::vector<std::string> lines;
    setLogSink([&](LogLevel, const std::string& line) { lines.push_back(line); });
    const std::string errPath = testsupport::makeTempDir("alsa") + "/stderr.txt";
    std::string driverName;
    {
        AudioDriverVariable driver("alsa");
        std::fflush(stderr);
        const int saved = dup(2);
        const int file = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(file, 0);
        dup2(file, 2);
        driverName = AudioEngine::getInstance()->getDriverName();
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        close(file);
    }
    if (driverName == "alsa") GTEST_SKIP() << "this machine has a sound card";
    std::ifstream in(errPath);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(err, "");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the game plays silently"), std::string::npos) << lines[0];
}

// The mixer and its codec libraries are mapped by the first device opened, not at start: a
// silent engine that plays, preloads and streams maps none of it.
TEST_F(AudioEngineTest, TheMixerLibraryIsLoadedOnlyWhenADeviceOpens) {
    EXPECT_FALSE(mixerMappedAtStart) << "mapped before any test ran: linked rather than loaded";
    // ctest runs each test in its own process; a run of the whole binary shares one.
    if (testsupport::isLibraryMapped(MIXER_LIBRARY)) GTEST_SKIP() << "an earlier test of this process opened a device";
    AudioEngine::setDeviceDisabled(true);
    AudioEngine* audio = AudioEngine::getInstance();
    ASSERT_TRUE(audio->isSilent());
    EXPECT_TRUE(audio->preloadEffect("blip.wav"));
    audio->stopEffect(audio->playEffect("blip.wav"));
    audio->playBackgroundMusic("tone.mp3");
    audio->stopBackgroundMusic();
    AudioEngine::destroyInstance();
    EXPECT_FALSE(testsupport::isLibraryMapped(MIXER_LIBRARY));

    AudioEngine::setDeviceDisabled(false);
    audio = AudioEngine::getInstance();
    ASSERT_FALSE(audio->isSilent());
    EXPECT_TRUE(testsupport::isLibraryMapped(MIXER_LIBRARY));
    const unsigned id = audio->playEffect("blip.wav");
    EXPECT_NE(id, AudioEngine::INVALID_ID);
    EXPECT_TRUE(waitUntilEnded(audio, id));
}

TEST_F(AudioEngineTest, SilentModeAnswersEveryCallAndPlaysNothing) {
    AudioEngine::setDeviceDisabled(true);
    AudioEngine* audio = AudioEngine::getInstance();
    ASSERT_TRUE(audio->isSilent());
    EXPECT_EQ(audio->getDriverName(), "");
    const unsigned id = audio->playEffect("blip.wav", true);
    EXPECT_NE(id, AudioEngine::INVALID_ID);
    EXPECT_FALSE(audio->isEffectPlaying(id));
    audio->pauseAllEffects();
    audio->resumeAllEffects();
    audio->stopEffect(id);
    audio->stopAllEffects();
    EXPECT_TRUE(audio->preloadEffect("blip.wav"));
    audio->unloadAllEffects();
    EXPECT_EQ(audio->playEffect("missing.wav"), AudioEngine::INVALID_ID);

    // The music keeps its state so the game's switches behave as with sound.
    audio->playBackgroundMusic("tone.mp3");
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->pauseBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
    audio->resumeBackgroundMusic();
    EXPECT_TRUE(audio->isBackgroundMusicPlaying());
    audio->stopBackgroundMusic();
    audio->resumeBackgroundMusic();
    EXPECT_FALSE(audio->isBackgroundMusicPlaying());
}

}  // namespace
