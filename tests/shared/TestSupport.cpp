/*
 * Resolves paths against folders fixed at compile time and manages temporary folders and a
 * process-wide locale. TempDir gets its folder from makeTempDir, and every CommaDecimalLocale
 * shares one static TempDir holding the compiled locale.
 */
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>

namespace testsupport {

std::string fixturePath(const std::string& relative) { return std::string(VORNACK_FIXTURE_DIR) + "/" + relative; }

bool isLibraryMapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        // Searching from the last slash ignores folder names: "SDL" does not match
        // /opt/SDL/libfoo.so. Anonymous mappings have no slash and are skipped.
        if (slash != std::string::npos && line.find(name, slash) != std::string::npos) return true;
    }
    return false;
}

std::string assetPath(const std::string& relative) { return std::string(VORNACK_ASSET_DIR) + "/" + relative; }

std::string makeTempDir(const std::string& tag) {
    namespace fs = std::filesystem;
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("vornack-" + tag + "-" + std::to_string(rd()));
    // Clears a leftover folder should the random number repeat, so the result starts empty.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

CommaDecimalLocale::CommaDecimalLocale() {
    // Debian ships the locale sources, not the compiled locales: compile one once per process.
    // The folder goes when the process ends.
    static const TempDir folder("locale");
    static const bool compiled = [] {
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder.path() + "/de_DE.UTF-8' >/dev/null 2>&1";
        return std::system(command.c_str()) != -1;
    }();
    if (!compiled) return;
    // glibc reads LOCPATH inside setlocale, so it must be set first.
    setenv("LOCPATH", folder.path().c_str(), 1);
    // A successful setlocale alone is not enough; the decimal point must really be a comma.
    active_ =
        std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0;
}

CommaDecimalLocale::~CommaDecimalLocale() { std::setlocale(LC_ALL, "C"); }

TempDir::TempDir(const std::string& tag) : path_(makeTempDir(tag)) {}

TempDir::~TempDir() {
    // A failed test keeps its files (the messages name them) for a look afterwards.
    if (::testing::Test::HasFailure()) {
        std::fprintf(stderr, "kept %s of the failed test\n", path_.c_str());
        return;
    }
    // The error_code overload does not throw on filesystem errors, which would terminate the
    // process from a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
