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
// True when a shared library whose file name contains `name` is mapped into this process.
bool isLibraryMapped(const std::string& name);

// A fresh temporary folder (as makeTempDir) that is removed with everything in it when the
// object goes, so that no test leaves folders behind; kept (and named on standard error) when
// the running test has failed.
class TempDir {
public:
    explicit TempDir(const std::string& tag);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // Full path of `relative` inside the folder.
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

private:
    std::string path_;
};

// Puts the process in a German locale (a comma as its decimal point) for its lifetime, built
// with localedef into a temporary folder, and back in the "C" locale afterwards. `active()` is
// false when the locale could not be made.
class CommaDecimalLocale {
public:
    CommaDecimalLocale();
    ~CommaDecimalLocale();
    bool active() const { return active_; }

    CommaDecimalLocale(const CommaDecimalLocale&) = delete;
    CommaDecimalLocale& operator=(const CommaDecimalLocale&) = delete;

private:
    bool active_ = false;
};

}  // namespace testsupport
