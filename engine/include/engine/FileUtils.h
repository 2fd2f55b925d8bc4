// Finding asset files under the asset roots and search folders, and reading them.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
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

    // Full path of the first match, or "" when missing or refused. A match that is not a regular
    // file, or whose real path lies outside the roots, is refused. One error line says why, except
    // for a name simply missing when `quiet`; when `reason` is given it gets the text instead and
    // nothing is logged (the caller reports it).
    std::string fullPathForFilename(const std::string& name, bool quiet = false, std::string* reason = nullptr) const;
    bool isFileExist(const std::string& name) const;
    // A path relative to the file at `baseFullPath` (as maps name their tilesets and images),
    // normalised and confined to the asset roots; "" with an error line when it escapes them.
    // `isRegularFile`, when given, tells whether the path names a regular file (links followed).
    std::string resolveRelative(const std::string& baseFullPath, const std::string& relative,
                                bool* isRegularFile = nullptr) const;
    // True if the normalised full path lies inside one of the asset roots and its real path
    // (symbolic links resolved) does too. Every path found or resolved is checked with it.
    bool isInsideAssetRoots(const std::string& fullPath) const;

    // Reads a whole file found by name; false (with an error line naming it) when it cannot.
    bool readData(const std::string& name, std::vector<uint8_t>& out) const;
    bool readString(const std::string& name, std::string& out) const;
    // Reads a file by full path without searching. Only a regular file of at most `maxBytes` is
    // read; a FIFO, device or socket is refused without waiting on it.
    static bool readFileAtPath(const std::string& fullPath, std::vector<uint8_t>& out, std::string* error = nullptr,
                               uint64_t maxBytes = MAX_FILE_BYTES);
    // Opens a file for reading without blocking and returns its descriptor (the caller closes
    // it) with its size, or -1 with *error set when it cannot be opened or is not a regular file.
    static int openRegularFile(const std::string& fullPath, uint64_t* size, std::string* error);
    // True when `fullPath` opens as a regular file (for libraries that open files themselves).
    static bool checkRegularFile(const std::string& fullPath, std::string* error);

    // Largest file read whole. Texts parsed into trees (maps, tilesets, property lists) have
    // their own, smaller limit: their trees take many times the file's size.
    static constexpr uint64_t MAX_FILE_BYTES = 64ull * 1024 * 1024;
    static constexpr uint64_t MAX_DOCUMENT_BYTES = 8ull * 1024 * 1024;

    // The folder for saved data (created if missing); set by the program's --data option.
    std::string getWritablePath() const;
    void setWritablePath(const std::string& path);

    // True if `name` is acceptable as a relative asset name: not absolute, no ".." step.
    static bool isSafeRelativeName(const std::string& name);

private:
    FileUtils() = default;
    std::vector<std::string> roots_;
    std::vector<std::string> realRoots_;  // the roots with symbolic links resolved
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
    // Names already found, by name: a search stats every root and folder and resolves links, and
    // sounds and fonts are looked up on every use. Cleared when the roots or folders change.
    mutable std::unordered_map<std::string, std::string> foundPaths_;
    // Real paths (links resolved) of folders checked to lie inside the roots, by normal path;
    // cleared when the roots change.
    mutable std::unordered_map<std::string, std::string> realFolders_;
    // Paths resolveRelative gave, by the base's folder and the relative path; cleared with the roots.
    mutable std::unordered_map<std::string, std::string> resolvedPaths_;
};

}  // namespace engine
