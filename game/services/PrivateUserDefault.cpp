/*
 * Maps record names to flat string keys and reads or writes them in the engine's key-value store.
 * The named getters and setters build their key through getKeyName or stageKeyName, then call
 * getValue or setValue, where the type of the second argument picks the store call. A getter and
 * its setter repeat the same key text, so both must change together or the record is no longer
 * found. The class holds no data of its own; each access goes through the store singleton.
 */
#include "services/PrivateUserDefault.h"

#include <engine/UserDefault.h>

namespace {

engine::UserDefault* store() { return engine::UserDefault::getInstance(); }

// The store keeps 32-bit integers: keep the low 32 bits, as two's complement.
int32_t lowBits(int64_t value) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))); }

}  // namespace

std::string PrivateUserDefault::getKeyName(const std::string& name) { return std::string(KEY_PREFIX) + "_" + name; }

std::string PrivateUserDefault::getKeyName(const std::string& format, int n) {
    // Only the first "%d" is a placeholder; the rest of the format is taken as it is, so no
    // text can make the formatting read arguments that are not there.
    std::string name = format;
    // With "BestScore_Point_%d" and n = 3 the result is "Vornack_BestScore_Point_3". A format
    // without a "%d" passes through unchanged, so n is then ignored and every index shares one
    // key.
    const size_t at = name.find("%d");
    if (at != std::string::npos) name.replace(at, 2, std::to_string(n));
    return getKeyName(name);
}

// Stage 12 with rank 2 gives "Vornack_BestScore_StageNumber_12_2". The "_" before the rank keeps
// pairs apart: without it, stage 1 rank 12 and stage 11 rank 2 would both end in "112". Neither
// number is range-checked.
std::string PrivateUserDefault::stageKeyName(const char* format, int stage, int rank) {
    return getKeyName(format, stage) + "_" + std::to_string(rank);
}

std::string PrivateUserDefault::getValue(const std::string& key, const std::string& defaultValue) {
    return store()->getStringForKey(key, defaultValue);
}

// Needed because C++ prefers converting a pointer to bool over building a std::string, so a
// literal default would otherwise select the bool overload. A null default counts as an empty
// string.
std::string PrivateUserDefault::getValue(const std::string& key, const char* defaultValue) {
    return getValue(key, std::string(defaultValue ? defaultValue : ""));
}

bool PrivateUserDefault::getValue(const std::string& key, bool defaultValue) {
    return store()->getBoolForKey(key, defaultValue);
}

int64_t PrivateUserDefault::getValue(const std::string& key, int64_t defaultValue) {
    // Only stored values are 32-bit: an absent (or unreadable) one answers the default whole.
    // The store answers its default for both, so a 0 is read again with another default.
    const int stored = store()->getIntegerForKey(key, 0);
    // A stored 0 answers 0 to both reads and is returned as 0; an absent key answers 0 and then 1,
    // so the default is returned. A stored 1 fails the first test and is not mistaken for an
    // absent key.
    if (stored == 0 && store()->getIntegerForKey(key, 1) == 1) return defaultValue;
    return stored;
}

int PrivateUserDefault::getValue(const std::string& key, int defaultValue) {
    return store()->getIntegerForKey(key, defaultValue);
}

float PrivateUserDefault::getValue(const std::string& key, float defaultValue) {
    return store()->getFloatForKey(key, defaultValue);
}

void PrivateUserDefault::setValue(const std::string& key, const std::string& value) {
    store()->setStringForKey(key, value);
    store()->flush();
}

// Keeps string literals away from the bool overload, as in the matching reader. Null is stored as
// an empty string.
void PrivateUserDefault::setValue(const std::string& key, const char* value) {
    setValue(key, std::string(value ? value : ""));
}

void PrivateUserDefault::setValue(const std::string& key, bool value) {
    store()->setBoolForKey(key, value);
    store()->flush();
}

void PrivateUserDefault::setValue(const std::string& key, int64_t value) {
    // Values from -2147483648 to 2147483647 survive the round trip. Beyond that they wrap:
    // 3000000000 reads back as -1294967296.
    store()->setIntegerForKey(key, lowBits(value));
    store()->flush();
}

void PrivateUserDefault::setValue(const std::string& key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
}

void PrivateUserDefault::setValue(const std::string& key, float value) {
    store()->setFloatForKey(key, value);
    store()->flush();
}

int PrivateUserDefault::getPlayCount() { return getValue(getKeyName("playCount"), 0); }
void PrivateUserDefault::setPlayCount(int count) { setValue(getKeyName("playCount"), count); }

int PrivateUserDefault::getLastViewDateMoreApps() { return getValue(getKeyName("LastViewDateMoreApps"), 0); }
void PrivateUserDefault::setLastViewDateMoreApps(int seconds) { setValue(getKeyName("LastViewDateMoreApps"), seconds); }

// This is the record "Vornack_Sound", where true means on. SoundManager keeps its own
// "sound_state" with the opposite sense and does not consult this one.
bool PrivateUserDefault::getSound() { return getValue(getKeyName("Sound"), true); }
void PrivateUserDefault::setSound(bool on) { setValue(getKeyName("Sound"), on); }

int64_t PrivateUserDefault::getNormalBestScore(int n) {
    // The typed zero selects the 64-bit overload; a plain 0 would select the int one.
    return getValue(getKeyName("BestScore_Point_%d", n), int64_t{0});
}
void PrivateUserDefault::setNormalBestScore(int n, int64_t score) {
    setValue(getKeyName("BestScore_Point_%d", n), score);
}

int64_t PrivateUserDefault::getPremiumBestScore(int n) {
    return getValue(getKeyName("BestScore_Premium_Point_%d", n), int64_t{0});
}
void PrivateUserDefault::setPremiumBestScore(int n, int64_t score) {
    setValue(getKeyName("BestScore_Premium_Point_%d", n), score);
}

int64_t PrivateUserDefault::getNormalStageBestScore(int stage, int rank) {
    return getValue(stageKeyName("BestScore_StageNumber_%d", stage, rank), int64_t{0});
}
void PrivateUserDefault::setNormalStageBestScore(int stage, int rank, int64_t score) {
    setValue(stageKeyName("BestScore_StageNumber_%d", stage, rank), score);
}

int64_t PrivateUserDefault::getPremiumStageBestScore(int stage, int rank) {
    return getValue(stageKeyName("BestScore_StageNumber_Premium_%d", stage, rank), int64_t{0});
}
void PrivateUserDefault::setPremiumStageBestScore(int stage, int rank, int64_t score) {
    setValue(stageKeyName("BestScore_StageNumber_Premium_%d", stage, rank), score);
}

int64_t PrivateUserDefault::getSlowStageBestScore(int stage, int rank) {
    return getValue(stageKeyName("BestScore_StageNumber_Slow_%d", stage, rank), int64_t{0});
}
void PrivateUserDefault::setSlowStageBestScore(int stage, int rank, int64_t score) {
    setValue(stageKeyName("BestScore_StageNumber_Slow_%d", stage, rank), score);
}

void PrivateUserDefault::beginGroup() { store()->beginGroup(); }

// The setters return nothing, so a failed group commit shows only in this result.
bool PrivateUserDefault::endGroup() { return store()->endGroup(); }
