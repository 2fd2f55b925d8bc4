// The vornack program: the game in a window, or headless for tests, scripts and play-testing.
// Run it with --help for the options.
#include "desktop/ProgramRunner.h"

// Installed, the assets are in ../share/vornack beside bin/; a program run from its build tree
// also looks in the source tree's assets.
int main(int argc, char** argv) {
    std::vector<std::string> roots{assetsBesideExecutable()};
    if (isInsideFolder(executablePath(), VORNACK_BUILD_DIR)) roots.push_back(VORNACK_ASSET_DIR);
    return runVornackProgram(argc, argv, roots);
}
