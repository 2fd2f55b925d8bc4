// The persistent key-value store: a SQLite database in the user's data folder.
#pragma once

#include <memory>
#include <string>

namespace engine {

// Values written are read back at once; flush() makes every write since the last flush durable
// in one commit (a crash before it loses those writes, never older ones, and never leaves the
// store unreadable). A store file that is corrupt or not a database is moved aside (renamed with
// a timestamp), a fresh store is used, and one warning line names both files. If no store can be
// opened at all, values live in memory only and isPersistent() is false (one error line says so).
class UserDefault {
public:
    static UserDefault* getInstance();  // opens "UserDefault.sqlite" in the writable path on first use
    static void destroyInstance();      // closes it (unflushed writes are rolled back)

    // Opens (or re-opens) the store at a path; false when it had to fall back to memory.
    bool open(const std::string& path);
    // True when values go to a file on disk, false when they only live in memory.
    bool isPersistent() const;
    const std::string& getPath() const { return path_; }

    // The value stored under `key`; `defaultValue` when the key is missing or (for the number
    // readers) its value is not a number. Integer reads of a larger number saturate.
    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int getIntegerForKey(const std::string& key, int defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = "");
    // True when some value is stored under `key`.
    bool hasKey(const std::string& key);

    // Store or delete the value under `key` (kept until the next flush). A failed write logs one
    // "STORE" line and leaves the stored value as it was.
    void setBoolForKey(const std::string& key, bool value);
    void setIntegerForKey(const std::string& key, int value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void setStringForKey(const std::string& key, const std::string& value);
    void deleteValueForKey(const std::string& key);

    // Commits everything written since the last flush; false if the commit failed.
    bool flush();
    // Groups writes: flushes inside a group are deferred until the outermost endGroup(), which
    // performs one flush if any was asked for. The writes of a group commit together or not at all.
    void beginGroup();
    bool endGroup();

    UserDefault(const UserDefault&) = delete;
    UserDefault& operator=(const UserDefault&) = delete;
    ~UserDefault();

private:
    UserDefault();
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
};

}  // namespace engine
