#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <random>

namespace testsupport {

std::string fixturePath(const std::string& relative) { return std::string(VORNACK_FIXTURE_DIR) + "/" + relative; }

std::string assetPath(const std::string& relative) { return std::string(VORNACK_ASSET_DIR) + "/" + relative; }

std::string makeTempDir(const std::string& tag) {
    namespace fs = std::filesystem;
    std::random_device rd;
    fs::path dir = fs::temp_directory_path() / ("vornack-" + tag + "-" + std::to_string(rd()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

}  // namespace testsupport
