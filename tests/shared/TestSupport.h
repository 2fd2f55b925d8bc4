// Helpers shared by the tests, the benchmarks and the tools.
#pragma once

#include <string>

namespace testsupport {

// Path of a file under tests/fixtures.
std::string fixturePath(const std::string& relative);
// Path of a file under the built-in assets folder.
std::string assetPath(const std::string& relative);
// A fresh empty folder under the system's temporary folder, named after `tag`.
std::string makeTempDir(const std::string& tag);

}  // namespace testsupport
