// The vornack program: reads the command line, sets up the asset roots, the saved store's
// folder, the host, the trace and the script, and runs the game in a window or headless.
#pragma once

#include <string>

class HostInterface;

// Runs the program and returns its exit status: 0 after a normal end, 1 when the start-up
// failed, 2 (with a one-line message on standard error) for a bad argument, script or asset
// root. `builtinAssetRoot` is the asset folder searched after the one given with --assets.
// `platformHost`, when given, receives every bridge call too, after the desktop host has
// written it (the JVM host passes its JNI host here).
int runVornackProgram(int argc, const char* const* argv, const std::string& builtinAssetRoot,
                      HostInterface* platformHost = nullptr);
