// Finding asset files under the asset roots and search folders, and reading them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// A name is looked up root by root (roots in order: an extra root given on the command line
// first, then the built-in one): in each search folder of the root in order, then at the root
// itself. A path from the root ("fonts/x.ttf") works the same way. Names that are absolute
// or climb out of a root with ".." are refused with an error and never opened.
class FileUtils {
public:
    static FileUtils* getInstance();
    static void destroyInstance();

    // Replaces the folders names are looked up in, in order; an empty root is skipped with an
    // error line.
    void setAssetRoots(const std::vector<std::string>& roots);
    const std::vector<std::string>& getAssetRoots() const { return roots_; }
    // Replaces the sub-folders tried inside each root before the root itself; an absolute folder
    // or one that climbs out with ".." is skipped with an error line.
    void setSearchPaths(const std::vector<std::string>& folders);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // Full path of the first match, or "" (with an error line unless quiet) when missing or refused.
    std::string fullPathForFilename(const std::string& name, bool quiet = false) const;
    bool isFileExist(const std::string& name) const;
    // A path relative to the file at `baseFullPath` (as maps name their tilesets and images),
    // normalised and confined to the asset roots; "" with an error line when it escapes them.
    std::string resolveRelative(const std::string& baseFullPath, const std::string& relative) const;
    // True if the normalised full path lies inside one of the asset roots.
    bool isInsideAssetRoots(const std::string& fullPath) const;

    // Reads a whole file found by name; false (with an error line naming it) when it cannot.
    bool readData(const std::string& name, std::vector<uint8_t>& out) const;
    bool readString(const std::string& name, std::string& out) const;
    // Reads a file by full path without searching.
    static bool readFileAtPath(const std::string& fullPath, std::vector<uint8_t>& out, std::string* error = nullptr);

    // The folder for saved data (created if missing); set by the program's --data option.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // True if `name` is acceptable as a relative asset name: not absolute, no ".." step.
    static bool isSafeRelativeName(const std::string& name);

private:
    FileUtils() = default;
    std::vector<std::string> roots_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace engine
