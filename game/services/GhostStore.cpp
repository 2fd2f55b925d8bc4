/*
 * Keeps one ghost record per mode and stage in the store and hands it out only while it still fits
 * the game's state. Loading decodes the text, then compares its score with the rank 1 best and its
 * course with the caller's. A refused record is logged but stays stored.
 */
#include "services/GhostStore.h"

#include <engine/Log.h>
#include <engine/UserDefault.h>

#include <string>

#include "services/BestScores.h"
#include "services/PrivateUserDefault.h"

std::string GhostStore::keyFor(GameMode mode, int stage) {
    // The mode fills the pattern and the stage is appended: slow mode (3) on stage 4 ends in
    // "Ghost_3_4".
    return PrivateUserDefault::getKeyName("Ghost_%d_", static_cast<int>(mode)) + std::to_string(stage);
}

std::optional<GhostRecord> GhostStore::load(GameMode mode, int stage, uint32_t course) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const std::string key = keyFor(mode, stage);
    if (!store->hasKey(key)) return std::nullopt;
    GhostRecord record;
    std::string error;
    if (!GhostRecord::decode(store->getStringForKey(key), record, error)) {
        ENGINE_LOG_ERROR("GHOST", "%s: %s: %s", store->getPath().c_str(), key.c_str(), error.c_str());
        return std::nullopt;
    }
    // The best is read at load time, so a new best makes the old record unusable until its own
    // record is saved.
    const int64_t best = BestScores::get(mode, stage, 1);
    if (record.score != best) {
        ENGINE_LOG_ERROR("GHOST", "%s: %s: the record is of a run of %lld, the stage's best is %lld",
                         store->getPath().c_str(), key.c_str(), static_cast<long long>(record.score),
                         static_cast<long long>(best));
        return std::nullopt;
    }
    if (record.course != course) {
        ENGINE_LOG_ERROR("GHOST", "%s: %s: the record is of a run on other maps of the stage", store->getPath().c_str(),
                         key.c_str());
        return std::nullopt;
    }
    return record;
}

void GhostStore::save(GameMode mode, int stage, const GhostRecord* record) {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    const std::string key = keyFor(mode, stage);
    if (record) {
        PrivateUserDefault::setValue(key, record->encode());
    } else if (store->hasKey(key)) {
        store->deleteValueForKey(key);
        store->flush();
    }
}
