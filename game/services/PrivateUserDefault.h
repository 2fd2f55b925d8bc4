// The game's saved records: best scores per stage, mode and rank, the play counter and the last
// visit of the other-apps page, over the engine's persistent key-value store.
//
// Every record key carries the prefix "Vornack_". Scores travel as 64-bit integers but the store
// keeps 32 bits: a score is truncated to its low 32 bits when written and sign-extended when read.
// Every setter writes and then flushes, so a value is durable once the call returns; a
// multi-key update can be made one transaction with beginGroup() / endGroup().
#pragma once

#include <cstdint>
#include <string>

class PrivateUserDefault {
public:
    static constexpr const char* KEY_PREFIX = "Vornack";

    // "Vornack_" + name.
    static std::string getKeyName(const std::string& name);
    // "Vornack_" + format with its one "%d" replaced by n in decimal.
    static std::string getKeyName(const std::string& format, int n);

    // Generic readers: the value under `key` exactly (no prefix added), or the default when absent.
    static std::string getValue(const std::string& key, const std::string& defaultValue);
    static std::string getValue(const std::string& key, const char* defaultValue);
    static bool getValue(const std::string& key, bool defaultValue);
    // Reads a 32-bit integer and sign-extends it.
    static int64_t getValue(const std::string& key, int64_t defaultValue);
    static int getValue(const std::string& key, int defaultValue);
    static float getValue(const std::string& key, float defaultValue);

    // Generic writers: write under `key` exactly, then flush the store.
    static void setValue(const std::string& key, const std::string& value);
    static void setValue(const std::string& key, const char* value);
    static void setValue(const std::string& key, bool value);
    // Writes the low 32 bits as a 32-bit integer.
    static void setValue(const std::string& key, int64_t value);
    static void setValue(const std::string& key, int value);
    static void setValue(const std::string& key, float value);

    // Finished plays ("playCount"); 0 when absent.
    static int getPlayCount();
    static void setPlayCount(int count);
    // Seconds since 1970 of the last visit of the other-apps page ("LastViewDateMoreApps"); 0 when absent.
    static int getLastViewDateMoreApps();
    static void setLastViewDateMoreApps(int seconds);
    // The sound record ("Sound"); true when absent.
    static bool getSound();
    static void setSound(bool on);

    // Overall best scores by index ("BestScore_Point_%d", "BestScore_Premium_Point_%d"); 0 when absent.
    static int64_t getNormalBestScore(int n);
    static void setNormalBestScore(int n, int64_t score);
    static int64_t getPremiumBestScore(int n);
    static void setPremiumBestScore(int n, int64_t score);

    // A stage's best scores by rank 1 to 3, per mode ("BestScore_StageNumber_%d" / "..._Premium_%d"
    // with the stage, then "_" and the rank); 0 when absent.
    static int64_t getNormalStageBestScore(int stage, int rank);
    static void setNormalStageBestScore(int stage, int rank, int64_t score);
    static int64_t getPremiumStageBestScore(int stage, int rank);
    static void setPremiumStageBestScore(int stage, int rank, int64_t score);
    static int64_t getSlowStageBestScore(int stage, int rank);
    static void setSlowStageBestScore(int stage, int rank, int64_t score);

    // Groups the writes up to the matching endGroup() into one store transaction: the setters'
    // flushes are deferred and endGroup() commits them together. Groups nest.
    static void beginGroup();
    // Ends a group; false when its commit failed.
    static bool endGroup();

private:
    static std::string stageKeyName(const char* format, int stage, int rank);
};
