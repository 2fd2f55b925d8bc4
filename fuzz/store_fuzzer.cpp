// Opening the store on arbitrary bytes: SQLite's reading of a damaged file, our checks of it
// (quick check, journal mode, table), setting a damaged file aside and starting afresh, then
// reading, writing and flushing values whichever store came out of it.
#include <engine/FileUtils.h>
#include <engine/UserDefault.h>

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// The store commits with fsync; in memory (/dev/shm) that costs nothing, so many more inputs
// run a second. Under the asset root where there is no /dev/shm.
std::string& storeFolderStorage() {
    static std::string folder;
    return folder;
}

const std::string& storeFolder() { return storeFolderStorage(); }

void removeStoreFolder() {
    std::error_code ignored;
    fs::remove_all(storeFolder(), ignored);
}

void makeStoreFolder() {
    char pattern[] = "/dev/shm/vornack-fuzz-store-XXXXXX";
    storeFolderStorage() = mkdtemp(pattern) ? pattern : fuzzsupport::rootPath("store");
    std::atexit(removeStoreFolder);
}

// Every input starts from an empty folder: no journal or set-aside file of the last one.
void clearStoreFolder() {
    std::error_code ignored;
    fs::remove_all(storeFolder(), ignored);
    fs::create_directories(storeFolder(), ignored);
}

void writeStoreFile(const uint8_t* data, size_t size) {
    std::ofstream out(storeFolder() + "/UserDefault.sqlite", std::ios::binary | std::ios::trunc);
    if (size > 0) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::setUpEngine();
    makeStoreFolder();
    // getInstance() opens "UserDefault.sqlite" in the writable folder.
    engine::FileUtils::getInstance()->setWritablePath(storeFolder());
    clearStoreFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clearStoreFolder();
    writeStoreFile(data, size);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // The game's kinds of reads on whatever the file held.
    (void)store->getIntegerForKey("bestScore1", 0);
    (void)store->getFloatForKey("volume", 1.0f);
    (void)store->getBoolForKey("sound", true);
    (void)store->getStringForKey("name", "");
    (void)store->hasKey("stage2");
    // A write must read back whether the store is on disk or in memory.
    store->setIntegerForKey("bestScore1", 4321);
    store->setStringForKey("name", "fuzz");
    store->flush();
    if (store->getIntegerForKey("bestScore1", 0) != 4321 || store->getStringForKey("name", "") != "fuzz")
        __builtin_trap();
    engine::UserDefault::destroyInstance();
    fuzzsupport::finishInput();
    return 0;
}
