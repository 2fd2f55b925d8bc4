#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {

namespace fs = std::filesystem;

namespace {

FileUtils* g_instance = nullptr;

bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Absolute and lexically normal, without a trailing separator (except for "/").
fs::path normalAbsolute(const fs::path& path) {
    std::error_code ec;
    fs::path absolute = path.is_absolute() ? path : fs::absolute(path, ec);
    if (ec) absolute = path;
    fs::path normal = absolute.lexically_normal();
    if (normal.has_filename() || normal == normal.root_path()) return normal;
    return normal.parent_path();  // "a/b/" -> "a/b"
}

// True if `path` is `root` or lies below it; both normal and absolute. Compares whole components
// so that "/assets-old" is not inside "/assets".
bool isWithin(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing empty component of "dir/"
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

// Rooted here, or a drive-letter path as files written on Windows may carry ("C:\\x").
bool looksAbsolute(const std::string& name) {
    if (name.empty()) return false;
    if (isSeparator(name[0])) return true;
    return name.size() >= 2 && std::isalpha(static_cast<unsigned char>(name[0])) && name[1] == ':';
}

const char* refusalReason(const std::string& name) {
    if (name.empty()) return "empty file name";
    if (name.find('\0') != std::string::npos) return "file name contains a NUL byte";
    if (looksAbsolute(name)) return "refused: absolute file name";
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = start;
        while (end < name.size() && !isSeparator(name[end])) ++end;
        if (end - start == 2 && name[start] == '.' && name[start + 1] == '.') {
            return "refused: the name climbs out of the asset root with \"..\"";
        }
        start = end + 1;
    }
    return nullptr;
}

std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return (fs::path(xdg) / "vornack").string();
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return (fs::path(home) / ".local" / "share" / "vornack").string();
    std::error_code ec;
    fs::path temp = fs::temp_directory_path(ec);
    return ((ec ? fs::path("/tmp") : temp) / "vornack").string();
}

}  // namespace

FileUtils* FileUtils::getInstance() {
    if (!g_instance) g_instance = new FileUtils();
    return g_instance;
}

void FileUtils::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

void FileUtils::setAssetRoots(const std::vector<std::string>& roots) {
    roots_.clear();
    realRoots_.clear();
    foundPaths_.clear();
    realFolders_.clear();
    resolvedPaths_.clear();
    for (const std::string& root : roots) {
        if (root.empty()) {
            ENGINE_LOG_ERROR("FILE", "%s: empty asset root ignored", "(root)");
            continue;
        }
        roots_.push_back(normalAbsolute(root).string());
        std::error_code ec;
        fs::path real = fs::weakly_canonical(roots_.back(), ec);
        realRoots_.push_back(ec ? roots_.back() : real.string());
    }
}

void FileUtils::setSearchPaths(const std::vector<std::string>& folders) {
    searchPaths_.clear();
    foundPaths_.clear();
    for (const std::string& folder : folders) {
        // "" and "." stand for the root itself, which is searched last anyway.
        if (folder.empty() || folder == "." || folder == "./") continue;
        if (const char* reason = refusalReason(folder)) {
            ENGINE_LOG_ERROR("FILE", "%s: search folder %s", folder.c_str(), reason);
            continue;
        }
        std::string trimmed = folder;
        while (!trimmed.empty() && isSeparator(trimmed.back())) trimmed.pop_back();
        searchPaths_.push_back(trimmed);
    }
}

bool FileUtils::isSafeRelativeName(const std::string& name) { return refusalReason(name) == nullptr; }

std::string FileUtils::fullPathForFilename(const std::string& name, bool quiet, std::string* reason) const {
    // A file planted under the name (a FIFO, a link out of the roots) is reported even when the
    // caller asked for quiet, which is about names that are simply missing; a caller taking the
    // reason reports it itself.
    auto refuse = [&](const std::string& why, bool planted) {
        if (reason) {
            *reason = why;
        } else if (!quiet || planted) {
            ENGINE_LOG_ERROR("FILE", "%s: %s", name.c_str(), why.c_str());
        }
        return std::string();
    };
    if (const char* refusal = refusalReason(name)) return refuse(refusal, false);
    // A name found before is still that file while it is one (not replaced by a link, a folder
    // or a FIFO); anything else is searched afresh.
    auto known = foundPaths_.find(name);
    if (known != foundPaths_.end()) {
        struct stat info;
        if (::lstat(known->second.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return known->second;
        foundPaths_.erase(known);
    }
    // A root is searched whole (its folders, then its own top level) before the next one, so a
    // folder given on the command line holding just "map1_1.tmx" replaces the built-in map.
    for (const std::string& root : roots_) {
        std::vector<std::string> candidates;
        for (const std::string& folder : searchPaths_)
            candidates.push_back((fs::path(root) / folder / name).lexically_normal().string());
        candidates.push_back((fs::path(root) / name).lexically_normal().string());
        for (const std::string& candidate : candidates) {
            struct stat info;
            if (::stat(candidate.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) continue;
            // A FIFO, device or socket under an asset name is planted, not missing: opening it
            // could block, so the name is refused rather than searched further.
            if (!S_ISREG(info.st_mode)) return refuse("refused: " + candidate + " is not a regular file", true);
            if (!isInsideAssetRoots(candidate))
                return refuse("refused: " + candidate + " is a symbolic link leading outside the asset roots", true);
            return foundPaths_[name] = candidate;
        }
    }
    return refuse("not found under " + std::to_string(roots_.size()) + " asset root(s) and " +
                      std::to_string(searchPaths_.size()) + " search folder(s)",
                  false);
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name, true).empty(); }

bool FileUtils::isInsideAssetRoots(const std::string& fullPath) const {
    if (fullPath.empty() || fullPath.find('\0') != std::string::npos) return false;
    fs::path normal = normalAbsolute(fullPath);
    bool lexicallyInside = false;
    for (const std::string& root : roots_) lexicallyInside = lexicallyInside || isWithin(normal, root);
    if (!lexicallyInside) return false;
    // The real path counts, so a symbolic link inside a root cannot lead outside every root.
    // weakly_canonical resolves the existing part of a path that is (still) missing; a path it
    // cannot resolve (a link loop) is not proven inside.
    std::error_code ec;
    fs::path resolved;
    struct stat info;
    if (::lstat(normal.c_str(), &info) == 0 && !S_ISLNK(info.st_mode) && normal.has_parent_path() &&
        normal != normal.root_path()) {
        // Not a link itself: its real path is its folder's plus its name. Folders' real paths
        // are remembered, as maps and sheets of one folder are checked one after another.
        const std::string folder = normal.parent_path().string();
        auto known = realFolders_.find(folder);
        if (known == realFolders_.end()) {
            fs::path real = fs::canonical(folder, ec);
            if (ec) return false;
            known = realFolders_.emplace(folder, real.string()).first;
        }
        resolved = fs::path(known->second) / normal.filename();
    } else {
        resolved = fs::weakly_canonical(normal, ec);
        if (ec) return false;
    }
    for (const std::string& root : realRoots_) {
        if (isWithin(resolved, root)) return true;
    }
    return false;
}

std::string FileUtils::resolveRelative(const std::string& baseFullPath, const std::string& relative,
                                       bool* isRegularFile) const {
    if (isRegularFile) *isRegularFile = false;
    if (relative.empty() || relative.find('\0') != std::string::npos) {
        ENGINE_LOG_ERROR("FILE", "%s: empty or malformed relative path", baseFullPath.c_str());
        return "";
    }
    if (looksAbsolute(relative)) {
        ENGINE_LOG_ERROR("FILE", "%s: refused: absolute path \"%s\"", baseFullPath.c_str(), relative.c_str());
        return "";
    }
    // Every map of a folder names the same tileset and picture: a path resolved before is given
    // again while it is still no link (what it was checked as). The key is the base up to its
    // last separator, which fixes its folder without taking the path apart.
    const size_t slash = baseFullPath.find_last_of('/');
    std::string key = slash == std::string::npos ? std::string() : baseFullPath.substr(0, slash);
    key += '\n';
    key += relative;
    auto known = resolvedPaths_.find(key);
    if (known != resolvedPaths_.end()) {
        struct stat info;
        if (::lstat(known->second.c_str(), &info) == 0 && !S_ISLNK(info.st_mode)) {
            // Not a link, so what lstat saw is what the path names.
            if (isRegularFile) *isRegularFile = S_ISREG(info.st_mode);
            return known->second;
        }
        resolvedPaths_.erase(known);
    }
    std::string portable = relative;
    for (char& c : portable) {
        if (c == '\\') c = '/';  // files written on Windows name paths with backslashes
    }
    fs::path joined = normalAbsolute(fs::path(baseFullPath).parent_path() / portable);
    if (!isInsideAssetRoots(joined.string())) {
        ENGINE_LOG_ERROR("FILE", "%s: refused: \"%s\" leads outside the asset roots", baseFullPath.c_str(),
                         relative.c_str());
        return "";
    }
    if (isRegularFile) {
        struct stat info;
        *isRegularFile = ::stat(joined.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    return resolvedPaths_[key] = joined.string();
}

int FileUtils::openRegularFile(const std::string& fullPath, uint64_t* size, std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = reason;
        return -1;
    };
    // Without O_NONBLOCK, opening a FIFO waits for a writer for ever; a regular file reads the
    // same either way.
    int fd = ::open(fullPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return fail(std::strerror(errno));
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        std::string reason = std::strerror(errno);
        ::close(fd);
        return fail(reason);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(info.st_mode) ? "is a folder, not a file"
                                          : "not a regular file (a FIFO, device or socket)");
    }
    if (size) *size = static_cast<uint64_t>(info.st_size);
    return fd;
}

bool FileUtils::checkRegularFile(const std::string& fullPath, std::string* error) {
    int fd = openRegularFile(fullPath, nullptr, error);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool FileUtils::readFileAtPath(const std::string& fullPath, std::vector<uint8_t>& out, std::string* error,
                               uint64_t maxBytes) {
    out.clear();
    auto fail = [&](const std::string& reason) {
        if (error) {
            *error = reason;
        } else {
            ENGINE_LOG_ERROR("FILE", "%s: %s", fullPath.c_str(), reason.c_str());
        }
        return false;
    };
    uint64_t size = 0;
    std::string openError;
    int fd = openRegularFile(fullPath, &size, &openError);
    if (fd < 0) return fail(openError);
    if (size > maxBytes) {
        ::close(fd);
        return fail("file of " + std::to_string(size) + " bytes exceeds the limit of " + std::to_string(maxBytes));
    }
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    while (got < out.size()) {
        ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // an error, or the file shrank while being read
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    if (got != out.size()) {
        out.clear();
        return fail("read error");
    }
    return true;
}

bool FileUtils::readData(const std::string& name, std::vector<uint8_t>& out) const {
    out.clear();
    std::string path = fullPathForFilename(name);
    if (path.empty()) return false;
    std::string error;
    if (!readFileAtPath(path, out, &error)) {
        ENGINE_LOG_ERROR("FILE", "%s: %s", path.c_str(), error.c_str());
        return false;
    }
    return true;
}

bool FileUtils::readString(const std::string& name, std::string& out) const {
    out.clear();
    std::vector<uint8_t> data;
    if (!readData(name, data)) return false;
    out.assign(data.begin(), data.end());
    return true;
}

// The folder is created on each call, so a folder removed while the program runs comes back.
// Creation failures are left to the caller's open, which names the file it wanted.
std::string FileUtils::getWritablePath() const {
    std::string path = writablePath_.empty() ? defaultWritablePath() : writablePath_;
    std::error_code ec;
    fs::create_directories(path, ec);
    if (path.back() != '/') path += '/';
    return path;
}

void FileUtils::setWritablePath(const std::string& path) { writablePath_ = path; }

}  // namespace engine
