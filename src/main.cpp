// The vornack program: the game in a window, or headless for tests, scripts and play-testing.
// Run it with --help for the options.
#include "app/ProgramRunner.h"

int main(int argc, char** argv) { return runVornackProgram(argc, argv, VORNACK_ASSET_DIR); }
