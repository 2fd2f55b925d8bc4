// The game's world for tests, benchmarks and tools, set up in one place: a fresh temporary folder
// for the store (and, when asked, the first asset root, for maps a test writes), the asset roots
// and search folders, the sprite sheets, silent or dummy-driver audio, a host, the game's scene
// makers, and a record of the effects played. When it goes it ends the engine and every
// singleton the game made, restores the host and removes the folder.
//
// An owner that makes a director, a platform or a renderer of its own declares the world before
// them, so they go first; one whose textures must go before its render backend calls endEngine()
// first.
#pragma once

#include <string>
#include <vector>

#include "host/RecordingHost.h"

class HostInterface;

namespace testsupport {

struct GameWorldOptions {
    // Part of the temporary folder's name.
    std::string tag = "game";
    // Searched in this order; with tempFolderFirst the temporary folder comes before them.
    std::vector<std::string> assetRoots;
    bool tempFolderFirst = false;
    // Search folders under every root; empty leaves them as they are.
    std::vector<std::string> searchPaths;
    // Sheets for the sprite-frame cache, added by loadSheets() (once the director's content
    // scale is set).
    std::vector<std::string> sheets;
    // Keeps the sprite-frame and texture caches when the world goes (sheets stay loaded from one
    // test to the next, as they do for the program).
    bool keepSheets = false;
    // No audio device at all, instead of SDL's (dummy) driver.
    bool silentAudio = false;
    // The host the game calls; null installs the world's own recording host.
    HostInterface* host = nullptr;
};

class GameWorld {
public:
    // The built-in assets folder.
    static std::string assetFolder();
    // The game's own search folders and launch sheets.
    static const std::vector<std::string>& gameSearchPaths();
    static const std::vector<std::string>& gameSheets();

    explicit GameWorld(const GameWorldOptions& options);
    ~GameWorld();
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    // Adds the sheets of the options to the sprite-frame cache.
    void loadSheets();
    // Ends the engine (scenes, the director), the sound facade, the caches (unless kept) and
    // audio now; the destructor does it otherwise. Does nothing the second time.
    void endEngine();
    // Closes and re-opens the store, as a restarted process would find it: writes that were not
    // flushed are gone.
    void reopenStore();
    const std::string& folder() const { return folder_; }
    // Effects played, in order.
    int soundCount(const std::string& file) const;

    RecordingHost host;
    std::vector<std::string> sounds;

private:
    GameWorldOptions options_;
    std::string folder_;
    std::string previousWritablePath_;
    HostInterface* previousHost_ = nullptr;
    bool engineEnded_ = false;
};

}  // namespace testsupport
