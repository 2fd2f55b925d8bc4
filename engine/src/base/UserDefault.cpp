#include <engine/FileUtils.h>
#include <engine/Log.h>
#include <engine/NumberText.h>
#include <engine/UserDefault.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace engine {

namespace {

constexpr const char* STORE_FILE_NAME = "UserDefault.sqlite";
// Long enough to ride out another connection's commit, short enough that a store held by a
// running copy of the program does not stall start-up noticeably.
constexpr int BUSY_TIMEOUT_MS = 500;

UserDefault* g_instance = nullptr;

// Why a store file could not be used; only Corrupt allows touching the file.
enum class OpenFailure { None, Corrupt, Locked, Unusable };

OpenFailure classify(int code) {
    switch (code & 0xff) {
        case SQLITE_OK:
        case SQLITE_ROW:
        case SQLITE_DONE:
            return OpenFailure::None;
        case SQLITE_NOTADB:
        case SQLITE_CORRUPT:
            return OpenFailure::Corrupt;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return OpenFailure::Locked;
        default:
            return OpenFailure::Unusable;
    }
}

bool fileExists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Why the store at `file` cannot be written by this process, or null when it can (as far as
// permissions tell; locks and damage show only when SQLite opens it).
// True when something other than a regular file (a FIFO, device, socket or folder) is there:
// opening it could block or read what is no store, so it is never handed to SQLite.
bool isNonRegular(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

const char* unwritableReason(const std::string& file) {
    if (access(folderOf(file).c_str(), W_OK | X_OK) != 0) return "the folder is missing or read-only";
    if (isNonRegular(file)) return "it is not a regular file";
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        if (isNonRegular(file + suffix)) return "one of its journal files is not a regular file";
    }
    if (fileExists(file) && access(file.c_str(), R_OK | W_OK) != 0) return "the file is not readable and writable";
    for (const char* suffix : {"-wal", "-shm"}) {
        std::string side = file + suffix;
        if (fileExists(side) && access(side.c_str(), R_OK | W_OK) != 0) {
            return "its journal files are not readable and writable";
        }
    }
    return nullptr;
}

// A file name as an SQLite URI path: '%', '?' and '#' and control bytes are escaped.
std::string uriPath(const std::string& path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x20 || c == 0x7f) {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string timestampNow() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Parses the whole of `text` as a number; false when anything but a number is there.
bool parseNumber(const std::string& text, double& out) {
    double value = 0.0;
    if (scanReal(text, value).length != text.size() || text.empty()) return false;
    out = value;
    return true;
}

}  // namespace

struct UserDefault::Impl {
    sqlite3* db = nullptr;
    sqlite3_stmt* selectValue = nullptr;
    sqlite3_stmt* upsertValue = nullptr;
    sqlite3_stmt* deleteValue = nullptr;
    bool persistent = false;
    bool inTransaction = false;
    int groupDepth = 0;
    bool flushRequestedInGroup = false;
    bool writeErrorReported = false;
    std::string lastError;  // sqlite's text of the last failed open step
    std::string path;

    ~Impl() { close(); }

    void close() {
        sqlite3_finalize(selectValue);
        sqlite3_finalize(upsertValue);
        sqlite3_finalize(deleteValue);
        selectValue = upsertValue = deleteValue = nullptr;
        if (db) {
            // Unflushed writes are not kept: rolling back is what a crash would have done.
            if (inTransaction) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
        }
        db = nullptr;
        persistent = false;
        inTransaction = false;
        groupDepth = 0;
        flushRequestedInGroup = false;
        writeErrorReported = false;
    }

    // Runs one statement, keeping sqlite's error text; returns its result code.
    int exec(const char* sql) {
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
        if (rc != SQLITE_OK) lastError = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        return rc;
    }

    // Runs a pragma or query returning one text value.
    int queryText(const char* sql, std::string& out) {
        sqlite3_stmt* statement = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
        if (rc == SQLITE_OK) {
            rc = sqlite3_step(statement);
            if (rc == SQLITE_ROW) {
                const unsigned char* text = sqlite3_column_text(statement, 0);
                out = text ? reinterpret_cast<const char*>(text) : "";
                rc = SQLITE_OK;
            }
        }
        if (rc != SQLITE_OK && rc != SQLITE_DONE) lastError = sqlite3_errmsg(db);
        sqlite3_finalize(statement);
        return rc == SQLITE_DONE ? SQLITE_OK : rc;
    }

    OpenFailure prepareStatements() {
        const char* sqlSelect = "SELECT value FROM store WHERE key = ?1";
        const char* sqlUpsert =
            "INSERT INTO store (key, value) VALUES (?1, ?2) ON CONFLICT (key) DO UPDATE SET value = excluded.value";
        const char* sqlDelete = "DELETE FROM store WHERE key = ?1";
        for (auto [sql, statement] : {std::pair{sqlSelect, &selectValue}, std::pair{sqlUpsert, &upsertValue},
                                      std::pair{sqlDelete, &deleteValue}}) {
            int rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
            if (rc != SQLITE_OK) {
                lastError = sqlite3_errmsg(db);
                return classify(rc) == OpenFailure::None ? OpenFailure::Unusable : classify(rc);
            }
        }
        return OpenFailure::None;
    }

    // Opens the file and proves it is a usable store: a database that passes a quick check, in
    // WAL mode, with our table, and writable by us now.
    OpenFailure openFile(const std::string& file) {
        // SQLite would open such a file read-only and leave journal files behind with the
        // file's own permissions, which would keep the store unwritable after the user fixed
        // the file. So it is not handed to SQLite at all.
        if (const char* reason = unwritableReason(file)) {
            lastError = reason;
            return OpenFailure::Unusable;
        }
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            lastError = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
            return classify(rc) == OpenFailure::Corrupt ? OpenFailure::Corrupt : OpenFailure::Unusable;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        // Until the file has proved sound, closing must not checkpoint: that would copy a
        // leftover journal into a file about to be set aside, which must be kept as it was.
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
        if (sqlite3_db_readonly(db, "main") == 1) {
            lastError = "the file is read-only";
            return OpenFailure::Unusable;
        }
        std::string check;
        rc = queryText("PRAGMA quick_check", check);
        if (rc != SQLITE_OK) return classify(rc) == OpenFailure::None ? OpenFailure::Unusable : classify(rc);
        if (check != "ok") {
            lastError = "integrity check failed: " + check;
            return OpenFailure::Corrupt;
        }
        std::string mode;
        rc = queryText("PRAGMA journal_mode = WAL", mode);
        if (rc != SQLITE_OK) return classify(rc) == OpenFailure::None ? OpenFailure::Unusable : classify(rc);
        if (mode != "wal") {
            lastError = "cannot switch to the WAL journal (journal mode stays \"" + mode + "\")";
            return OpenFailure::Unusable;
        }
        // FULL: a commit is on the disk when COMMIT returns, so a flush survives power loss.
        rc = exec("PRAGMA synchronous = FULL");
        if (rc == SQLITE_OK) rc = exec("CREATE TABLE IF NOT EXISTS store (key TEXT PRIMARY KEY NOT NULL, value)");
        // Taking the write lock once proves that no other process holds the store and that the
        // folder lets us write the journal. Rewriting the header's user version, then rolling
        // it back, proves that SQLite writes this file at all: a header naming a newer file
        // format makes it read-only whatever the permissions, and every save would then fail.
        std::string version;
        if (rc == SQLITE_OK) rc = queryText("PRAGMA user_version", version);
        if (rc == SQLITE_OK) rc = exec("BEGIN IMMEDIATE");
        if (rc == SQLITE_OK) {
            rc = exec(("PRAGMA user_version = " + version).c_str());
            const std::string reason = lastError;
            exec("ROLLBACK");
            lastError = reason;
        }
        if (rc != SQLITE_OK) return classify(rc) == OpenFailure::None ? OpenFailure::Unusable : classify(rc);
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
        return prepareStatements();
    }

    void openMemory() {
        close();
        if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MEMORY,
                            nullptr) != SQLITE_OK) {
            sqlite3_close_v2(db);  // every call then finds no database and returns its default
            db = nullptr;
            return;
        }
        exec("CREATE TABLE IF NOT EXISTS store (key TEXT PRIMARY KEY NOT NULL, value)");
        prepareStatements();
        persistent = false;
    }

    // Brings the values of a store we may read but not write into memory, so the session still
    // sees the saved records. Quietly does nothing when the file cannot be read either. A store
    // held by another process is read through its journal like any reader does; any other is
    // read as immutable, which creates no journal files next to it.
    void copyReadableValues(const std::string& file, bool lockedByOther) {
        if (!db || !fileExists(file) || isNonRegular(file) || access(file.c_str(), R_OK) != 0) return;
        sqlite3* source = nullptr;
        const std::string uri = "file:" + uriPath(file) + (lockedByOther ? "" : "?immutable=1");
        if (sqlite3_open_v2(uri.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(source, BUSY_TIMEOUT_MS);
            sqlite3_stmt* rows = nullptr;
            if (sqlite3_prepare_v2(source, "SELECT key, value FROM store", -1, &rows, nullptr) == SQLITE_OK) {
                while (sqlite3_step(rows) == SQLITE_ROW) {
                    sqlite3_bind_value(upsertValue, 1, sqlite3_column_value(rows, 0));
                    sqlite3_bind_value(upsertValue, 2, sqlite3_column_value(rows, 1));
                    sqlite3_step(upsertValue);
                    sqlite3_reset(upsertValue);
                }
            }
            sqlite3_finalize(rows);
            sqlite3_clear_bindings(upsertValue);
        }
        sqlite3_close_v2(source);
    }

    // Renames the corrupt file (and its journal, so the fresh store starts clean) to
    // "<file>.corrupt-<timestamp>"; returns the new name, or "" on failure.
    std::string moveAside(const std::string& file) {
        std::string base = file + ".corrupt-" + timestampNow();
        std::string target = base;
        for (int n = 2; fileExists(target) && n < 1000; ++n) target = base + "-" + std::to_string(n);
        if (std::rename(file.c_str(), target.c_str()) != 0) {
            lastError = std::string("cannot rename it: ") + std::strerror(errno);
            return "";
        }
        // Journals with content hold the newest commits and go along; an empty journal and the
        // shared-memory index (rebuilt from the journal on every open) carry nothing.
        for (const char* suffix : {"-wal", "-journal"}) {
            std::string side = file + suffix;
            struct stat info;
            if (::stat(side.c_str(), &info) != 0) continue;
            if (info.st_size > 0) {
                std::rename(side.c_str(), (target + suffix).c_str());
            } else {
                std::remove(side.c_str());
            }
        }
        std::remove((file + "-shm").c_str());
        return target;
    }

    void reportWriteError(const char* what, const std::string& key, const char* reason) {
        if (writeErrorReported) return;  // once until a write succeeds again, not every frame
        writeErrorReported = true;
        ENGINE_LOG_ERROR("STORE", "%s: cannot %s \"%s\": %s", path.c_str(), what, key.c_str(), reason);
    }

    bool beginWrite(const std::string& key) {
        if (inTransaction) return true;
        if (exec("BEGIN IMMEDIATE") != SQLITE_OK) {
            reportWriteError("begin writing", key, lastError.c_str());
            return false;
        }
        inTransaction = true;
        return true;
    }

    // Binds, steps and resets one write statement; a value that failed to bind is never written
    // (it would otherwise go in as NULL).
    template <typename Bind>
    void runWrite(sqlite3_stmt* statement, const char* what, const std::string& key, Bind bindRest) {
        if (!db || !beginWrite(key)) return;
        int rc = sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (rc == SQLITE_OK) rc = bindRest(statement);
        if (rc == SQLITE_OK) rc = sqlite3_step(statement);
        const char* reason = rc == SQLITE_DONE ? nullptr : sqlite3_errmsg(db);
        std::string reasonText = reason ? reason : "";
        if (rc != SQLITE_DONE && reasonText == "not an error") reasonText = sqlite3_errstr(rc);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        if (rc != SQLITE_DONE) {
            reportWriteError(what, key, reasonText.c_str());
            // A failed statement may have ended the transaction (disk full, I/O error).
            if (sqlite3_get_autocommit(db)) inTransaction = false;
            return;
        }
        writeErrorReported = false;
    }

    // Steps the lookup of `key`; true with the statement on the row when found. The caller must
    // call endRead().
    bool read(const std::string& key) {
        if (!db) return false;
        if (sqlite3_bind_text64(selectValue, 1, key.data(), key.size(), SQLITE_TRANSIENT, SQLITE_UTF8) != SQLITE_OK) {
            return false;
        }
        return sqlite3_step(selectValue) == SQLITE_ROW;
    }
    void endRead() {
        if (!selectValue) return;
        sqlite3_reset(selectValue);
        sqlite3_clear_bindings(selectValue);
    }

    // The stored value as a number; false for a missing key, NULL, a blob or non-numeric text.
    bool readNumber(const std::string& key, double& asDouble, sqlite3_int64& asInteger, bool& isInteger) {
        bool found = false;
        if (read(key)) {
            switch (sqlite3_column_type(selectValue, 0)) {
                case SQLITE_INTEGER:
                    asInteger = sqlite3_column_int64(selectValue, 0);
                    asDouble = static_cast<double>(asInteger);
                    isInteger = true;
                    found = true;
                    break;
                case SQLITE_FLOAT:
                    asDouble = sqlite3_column_double(selectValue, 0);
                    isInteger = false;
                    found = true;
                    break;
                case SQLITE_TEXT: {
                    const unsigned char* text = sqlite3_column_text(selectValue, 0);
                    std::string value = text ? reinterpret_cast<const char*>(text) : "";
                    found = parseNumber(value, asDouble);
                    isInteger = false;
                    break;
                }
                default:
                    break;
            }
        }
        endRead();
        return found;
    }

    bool commit() {
        if (!inTransaction) return true;
        if (exec("COMMIT") != SQLITE_OK) {
            ENGINE_LOG_ERROR("STORE", "%s: flush failed: %s", path.c_str(), lastError.c_str());
            // A commit that failed for good has rolled back; a busy one keeps the writes for a retry.
            if (sqlite3_get_autocommit(db)) inTransaction = false;
            return false;
        }
        inTransaction = false;
        return true;
    }
};

UserDefault::UserDefault() : impl_(std::make_unique<Impl>()) {}

UserDefault::~UserDefault() = default;

UserDefault* UserDefault::getInstance() {
    if (!g_instance) {
        g_instance = new UserDefault();
        g_instance->open(FileUtils::getInstance()->getWritablePath() + STORE_FILE_NAME);
    }
    return g_instance;
}

void UserDefault::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

bool UserDefault::open(const std::string& path) {
    Impl& impl = *impl_;
    impl.close();
    path_ = path;
    impl.path = path;
    impl.lastError.clear();

    OpenFailure failure = impl.openFile(path);
    if (failure == OpenFailure::Corrupt) {
        std::string reason = impl.lastError;
        impl.close();
        std::string aside = impl.moveAside(path);
        if (!aside.empty()) {
            failure = impl.openFile(path);
            if (failure == OpenFailure::None) {
                impl.persistent = true;
                ENGINE_LOG_WARNING("STORE",
                                   "%s: the store is corrupt (%s); moved it aside to %s and started a fresh store",
                                   path.c_str(), reason.c_str(), aside.c_str());
                return true;
            }
            // The warning about the move would be lost in the fallback's error below.
            impl.lastError =
                "moved the corrupt store aside to " + aside + ", but a fresh one failed: " + impl.lastError;
        } else {
            impl.lastError = "the store is corrupt (" + reason + ") and " + impl.lastError;
        }
    }
    if (failure == OpenFailure::None) {
        impl.persistent = true;
        return true;
    }

    // A locked, unreadable or read-only store is kept exactly as it is.
    std::string reason = impl.lastError;
    impl.openMemory();
    if (failure != OpenFailure::Corrupt) impl.copyReadableValues(path, failure == OpenFailure::Locked);
    ENGINE_LOG_ERROR("STORE", "%s: cannot open the store (%s); values are kept in memory and nothing is being saved",
                     path.c_str(), reason.c_str());
    return false;
}

bool UserDefault::isPersistent() const { return impl_->persistent; }

bool UserDefault::getBoolForKey(const std::string& key, bool defaultValue) {
    double asDouble = 0;
    sqlite3_int64 asInteger = 0;
    bool isInteger = false;
    if (!impl_->readNumber(key, asDouble, asInteger, isInteger)) return defaultValue;
    return isInteger ? asInteger != 0 : asDouble != 0.0;
}

int UserDefault::getIntegerForKey(const std::string& key, int defaultValue) {
    double asDouble = 0;
    sqlite3_int64 asInteger = 0;
    bool isInteger = false;
    if (!impl_->readNumber(key, asDouble, asInteger, isInteger)) return defaultValue;
    if (!isInteger) {
        if (std::isnan(asDouble)) return defaultValue;
        // Saturate instead of the undefined conversion of an out-of-range double.
        if (asDouble >= static_cast<double>(INT_MAX)) return INT_MAX;
        if (asDouble <= static_cast<double>(INT_MIN)) return INT_MIN;
        return static_cast<int>(asDouble);
    }
    if (asInteger > INT_MAX) return INT_MAX;
    if (asInteger < INT_MIN) return INT_MIN;
    return static_cast<int>(asInteger);
}

float UserDefault::getFloatForKey(const std::string& key, float defaultValue) {
    return static_cast<float>(getDoubleForKey(key, static_cast<double>(defaultValue)));
}

double UserDefault::getDoubleForKey(const std::string& key, double defaultValue) {
    double asDouble = 0;
    sqlite3_int64 asInteger = 0;
    bool isInteger = false;
    if (!impl_->readNumber(key, asDouble, asInteger, isInteger)) return defaultValue;
    return asDouble;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::string value = defaultValue;
    if (impl_->read(key) && sqlite3_column_type(impl_->selectValue, 0) != SQLITE_NULL) {
        const unsigned char* text = sqlite3_column_text(impl_->selectValue, 0);
        int bytes = sqlite3_column_bytes(impl_->selectValue, 0);
        value.assign(text ? reinterpret_cast<const char*>(text) : "", static_cast<size_t>(bytes));
    }
    impl_->endRead();
    return value;
}

bool UserDefault::hasKey(const std::string& key) {
    bool found = impl_->read(key);
    impl_->endRead();
    return found;
}

void UserDefault::setBoolForKey(const std::string& key, bool value) { setIntegerForKey(key, value ? 1 : 0); }

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    impl_->runWrite(impl_->upsertValue, "write", key,
                    [value](sqlite3_stmt* statement) { return sqlite3_bind_int(statement, 2, value); });
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    setDoubleForKey(key, static_cast<double>(value));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    impl_->runWrite(impl_->upsertValue, "write", key, [value](sqlite3_stmt* statement) {
        // SQLite turns a NaN into NULL; text keeps it ("nan" parses back to NaN).
        if (std::isnan(value)) return sqlite3_bind_text(statement, 2, "nan", 3, SQLITE_STATIC);
        return sqlite3_bind_double(statement, 2, value);
    });
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    impl_->runWrite(impl_->upsertValue, "write", key, [&value](sqlite3_stmt* statement) {
        return sqlite3_bind_text64(statement, 2, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    });
}

void UserDefault::deleteValueForKey(const std::string& key) {
    impl_->runWrite(impl_->deleteValue, "delete", key, [](sqlite3_stmt*) { return SQLITE_OK; });
}

bool UserDefault::flush() {
    if (impl_->groupDepth > 0) {
        impl_->flushRequestedInGroup = true;
        return true;
    }
    return impl_->commit();
}

void UserDefault::beginGroup() { ++impl_->groupDepth; }

bool UserDefault::endGroup() {
    assert(impl_->groupDepth > 0 && "endGroup without beginGroup");
    if (impl_->groupDepth <= 0) return false;
    if (--impl_->groupDepth > 0 || !impl_->flushRequestedInGroup) return true;
    impl_->flushRequestedInGroup = false;
    return impl_->commit();
}

}  // namespace engine
