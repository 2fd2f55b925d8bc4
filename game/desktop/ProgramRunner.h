// The vornack program: reads the command line, sets up the asset roots, the saved store's
// folder, the host, the trace and the script, and runs the game in a window or headless.
#pragma once

#include <string>
#include <vector>

class HostInterface;

// Runs the program and returns its exit status: 0 after a normal end, 1 when the start-up
// failed, 2 (with a one-line message on standard error) for a bad argument or script, or when no
// folder holds the game's assets, 3 when the trace or host log could not be written.
// `builtinAssetRoots` are the places the assets may be, in order (empty ones are skipped): the
// first that holds them is searched after the one given with --assets. `platformHost`, when
// given, receives every bridge call too, after the desktop host has written it (the JVM host
// passes its JNI host here).
int runVornackProgram(int argc, const char* const* argv, const std::vector<std::string>& builtinAssetRoots,
                      HostInterface* platformHost = nullptr);

// The running executable's path, or "" when it cannot be read.
std::string executablePath();
// Where an installed program's assets are: "share/vornack" beside the folder of the running
// executable (bin/), or "" when the executable's path cannot be read.
std::string assetsBesideExecutable();
// Whether `path` is `folder` or inside it (both made absolute, without resolving links).
bool isInsideFolder(const std::string& path, const std::string& folder);

// The version the program reports with --version.
const char* vornackVersion();
