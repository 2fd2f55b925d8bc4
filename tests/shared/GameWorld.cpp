/*
 * Puts the process-wide engine and game singletons into a known state for one test and takes them
 * down again afterwards. The constructor points files, store, host and sound at a fresh temporary
 * folder and at recorders, remembering the previous host and writable path. The destructor ends
 * the engine, restores those two and deletes the folder. Since this state is shared, worlds that
 * overlap must end in reverse order.
 */
#include "GameWorld.h"

#include <engine/AudioEngine.h>
#include <engine/EngineScope.h>
#include <engine/FileUtils.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>
#include <engine/UserDefault.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/GameApplication.h"
#include "app/GameScreens.h"
#include "host/HostInterface.h"
#include "play/RandomSource.h"
#include "services/SoundManager.h"
#include "ui/GameViewHelper.h"

namespace testsupport {

namespace {

std::string makeFolder(const std::string& tag) {
    std::string pattern = (std::filesystem::temp_directory_path() / ("vornack-" + tag + "-XXXXXX")).string();
    // mkdtemp writes the chosen name over the X's, so it needs the string's own writable buffer.
    if (!mkdtemp(pattern.data())) {
        std::perror("GameWorld: mkdtemp");
        std::abort();
    }
    return pattern;
}

}  // namespace

std::string GameWorld::assetFolder() { return VORNACK_ASSET_DIR; }

const std::vector<std::string>& GameWorld::gameSearchPaths() { return GameApplication::searchPaths(); }

const std::vector<std::string>& GameWorld::gameSheets() { return GameApplication::launchSheets(); }

GameWorld::GameWorld(const GameWorldOptions& options) : options_(options), folder_(makeFolder(options.tag)) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> roots = options.assetRoots;
    if (options.tempFolderFirst) roots.insert(roots.begin(), folder_);
    files->setAssetRoots(roots);
    if (!options.searchPaths.empty()) files->setSearchPaths(options.searchPaths);
    previousWritablePath_ = files->getWritablePath();
    files->setWritablePath(folder_);

    // Any store left open by earlier code is closed first, so that the new instance opens the file
    // in this world's folder.
    engine::UserDefault::destroyInstance();
    engine::UserDefault::getInstance()->open(folder_ + "/store.sqlite");
    if (options.silentAudio) engine::AudioEngine::setDeviceDisabled(true);
    GameViewHelper::clearCachedMetrics();

    registerGameScreens();
    previousHost_ = setHost(options.host ? options.host : &host);
    SoundManager::destroyInstance();
    // The observer captures this world; endEngine destroys the manager and the observer with it,
    // before sounds goes away.
    SoundManager::getInstance()->setEffectObserver([this](const std::string& file, int) { sounds.push_back(file); });
}

void GameWorld::loadSheets() {
    for (const std::string& sheet : options_.sheets)
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
}

void GameWorld::endEngine() {
    // A test may end the engine early; the destructor's call then does nothing.
    if (engineEnded_) return;
    engineEnded_ = true;
    engine::shutdown();
    SoundManager::destroyInstance();
    if (!options_.keepSheets) {
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
    }
    engine::AudioEngine::destroyInstance();
    if (options_.silentAudio) engine::AudioEngine::setDeviceDisabled(false);
}

GameWorld::~GameWorld() {
    endEngine();
    // The store has to close before its file is deleted with the folder.
    engine::UserDefault::destroyInstance();
    RandomSource::useSystem();
    GameViewHelper::clearCachedMetrics();
    GameApplication::setStartStage(0);
    setHost(previousHost_);
    engine::FileUtils::getInstance()->setWritablePath(previousWritablePath_);
    std::error_code ignored;
    // The error code form does not throw on a failed removal, which would be fatal in a
    // destructor.
    std::filesystem::remove_all(folder_, ignored);
}

// The same file is opened by a new instance, so a test sees what was really stored, as after a
// restart.
void GameWorld::reopenStore() {
    engine::UserDefault::destroyInstance();
    engine::UserDefault::getInstance()->open(folder_ + "/store.sqlite");
}

int GameWorld::soundCount(const std::string& file) const {
    int count = 0;
    for (const std::string& played : sounds) count += played == file ? 1 : 0;
    return count;
}

}  // namespace testsupport
