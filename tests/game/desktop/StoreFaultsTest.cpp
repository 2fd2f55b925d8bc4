// The real program against a damaged or unusable saved store: a truncated or zero-filled file, a
// store locked by another process, and a store the program may read but not write. Each time the
// program must start, play a run through to the result screen and exit normally; where nothing
// can be saved it says so in one line on standard error; and a good store is never replaced by
// defaults (its bytes and values are the same afterwards).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr const char* STORE_FILE = "UserDefault.sqlite";
constexpr const char* NOTHING_SAVED = "nothing is being saved";
constexpr uid_t NOBODY = 65534;

// The records of a player who has played before; the run in each test scores less than this best.
const std::map<std::string, int> GOOD_RECORDS = {
    {"Vornack_playCount", 7},
    {"Vornack_BestScore_StageNumber_1_1", 9321},
    {"Vornack_BestScore_StageNumber_1_2", 4100},
    {"Vornack_BestScore_StageNumber_2_1", 2500},
    {"sound_state", 1},
};

std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> linesWith(const std::string& text, const std::string& needle) {
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.find(needle) != std::string::npos) found.push_back(line);
    return found;
}

// Writes a store the way the engine keeps it (a WAL-mode SQLite file with one table), closed and
// checkpointed, so the file alone holds everything.
void writeGoodStore(const std::string& path, const std::map<std::string, int>& records) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql = "PRAGMA journal_mode = WAL; CREATE TABLE store (key TEXT PRIMARY KEY NOT NULL, value);";
    for (const auto& [key, value] : records)
        sql += "INSERT INTO store VALUES ('" + key + "', " + std::to_string(value) + ");";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_FALSE(fs::exists(path + "-wal"));
}

// The integer records of a store file, read without changing it; empty when it cannot be read.
std::map<std::string, long long> readRecords(const std::string& path) {
    std::map<std::string, long long> records;
    sqlite3* db = nullptr;
    const std::string uri = "file:" + path + "?mode=ro";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* rows = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT key, value FROM store", -1, &rows, nullptr) == SQLITE_OK) {
            while (sqlite3_step(rows) == SQLITE_ROW)
                records[reinterpret_cast<const char*>(sqlite3_column_text(rows, 0))] = sqlite3_column_int64(rows, 1);
        }
        sqlite3_finalize(rows);
    }
    sqlite3_close(db);
    return records;
}

// Whether `uid` (with its own group) may run the program and read the built-in assets: a checkout
// under a private folder keeps an unprivileged user out.
bool canRunAs(uid_t uid) {
    if (uid == getuid()) return true;
    const pid_t child = fork();
    if (child == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0) _exit(1);
        const bool ok = access(VORNACK_PROGRAM, X_OK) == 0 && access(VORNACK_ASSET_DIR, R_OK | X_OK) == 0;
        _exit(ok ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct RunResult {
    int status = -1;      // exit status, -1 when the program did not exit normally
    std::string err;      // standard error
    std::string hostLog;  // the host calls, one JSON object a line
};

class StoreFaults : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vornack-store-faults-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base_ = pattern;
        data_ = base_ + "/data";
        out_ = base_ + "/out";
        fs::create_directories(data_);
        fs::create_directories(out_);
        // Reachable and writable for an unprivileged run too; `data_` gets its own mode per case.
        fs::permissions(base_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(out_, fs::perms::all);
        writeBytes(out_ + "/run.script", "30 tap 160 240\n");
    }

    void TearDown() override {
        std::error_code ignored;
        fs::permissions(data_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(base_, ignored);
    }

    std::string store() const { return data_ + "/" + STORE_FILE; }

    // Runs the program on stage 1 with a tap to start: the run ends on its own (nothing jumps)
    // and the result screen saves the play. As `uid` (with its own group) when it is not ours.
    RunResult runGame(uid_t uid = getuid()) {
        const std::string err = out_ + "/err.txt";
        const std::string hostLog = out_ + "/host.jsonl";
        const pid_t child = fork();
        if (child == 0) {
            const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            const int nullFile = open("/dev/null", O_WRONLY);
            if (errFile < 0 || nullFile < 0 || dup2(errFile, 2) < 0 || dup2(nullFile, 1) < 0) _exit(120);
            if (uid != getuid() && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0)) _exit(121);
            if (chdir(out_.c_str()) != 0) _exit(122);
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            const char* argv[] = {VORNACK_PROGRAM, "--headless",    "--stage",     "1",        "--frames",
                                  "400",           "--data",        data_.c_str(), "--script", "run.script",
                                  "--host-log",    hostLog.c_str(), nullptr};
            execv(VORNACK_PROGRAM, const_cast<char* const*>(argv));
            _exit(123);
        }
        RunResult result;
        int raw = 0;
        if (child > 0 && waitpid(child, &raw, 0) == child && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
        result.err = readBytes(err);
        result.hostLog = readBytes(hostLog);
        return result;
    }

    // The run got through to the result screen (screen code 2), so the game tried to save it.
    static void expectPlayedToResult(const RunResult& run) {
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.hostLog.find("\"call\":\"onSceneEnter\",\"args\":[2]"), std::string::npos)
            << "no result screen; host log:\n"
            << run.hostLog << "\nstandard error:\n"
            << run.err;
    }

    std::string base_, data_, out_;
};

// A damaged store is not a good one: it is moved aside as it was (a warning names both files),
// a fresh store takes its place, and the run's play is saved into it.
TEST_F(StoreFaults, DamagedStoreIsSetAsideAndAFreshOneSaves) {
    struct Case {
        const char* name;
        std::string (*damage)(const std::string& good);
    };
    const Case cases[] = {
        {"truncated to half", [](const std::string& good) { return good.substr(0, good.size() / 2); }},
        {"truncated inside the header", [](const std::string& good) { return good.substr(0, 60); }},
        {"zero-filled", [](const std::string& good) { return std::string(good.size(), '\0'); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& entry : fs::directory_iterator(data_)) fs::remove(entry.path());
        writeGoodStore(store(), GOOD_RECORDS);
        const std::string damaged = c.damage(readBytes(store()));
        writeBytes(store(), damaged);

        const RunResult run = runGame();
        expectPlayedToResult(run);
        EXPECT_TRUE(linesWith(run.err, NOTHING_SAVED).empty()) << run.err;
        const auto warnings = linesWith(run.err, "moved it aside");
        ASSERT_EQ(warnings.size(), 1u) << run.err;
        EXPECT_NE(warnings[0].find(store()), std::string::npos) << warnings[0];

        std::vector<fs::path> aside;
        for (const auto& entry : fs::directory_iterator(data_))
            if (entry.path().filename().string().rfind(std::string(STORE_FILE) + ".corrupt-", 0) == 0)
                aside.push_back(entry.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(warnings[0].find(aside[0].string()), std::string::npos) << warnings[0];
        EXPECT_EQ(readBytes(aside[0].string()), damaged) << "the damaged file was changed";
        const auto fresh = readRecords(store());
        ASSERT_EQ(fresh.count("Vornack_playCount"), 1u) << "the fresh store did not save the play";
        EXPECT_EQ(fresh.at("Vornack_playCount"), 1);
    }
}

// Another process holds the store's write lock for the whole session: the game plays on values
// held in memory, says once that nothing is being saved, and the store is untouched.
TEST_F(StoreFaults, StoreLockedByAnotherProcessIsLeftAlone) {
    writeGoodStore(store(), GOOD_RECORDS);
    const std::string before = readBytes(store());

    int ready[2], release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        close(ready[0]);
        close(release[1]);
        sqlite3* db = nullptr;
        const bool locked = sqlite3_open(store().c_str(), &db) == SQLITE_OK &&
                            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        const char answer = locked ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1) _exit(1);
        char ignored;
        while (read(release[0], &ignored, 1) > 0) {
        }
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        _exit(locked ? 0 : 1);
    }
    ASSERT_GT(holder, 0);
    close(ready[1]);
    close(release[0]);
    char answer = 'n';
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    ASSERT_EQ(answer, 'y') << "the holder could not lock the store";

    const RunResult run = runGame();
    close(release[1]);
    int holderStatus = -1;
    waitpid(holder, &holderStatus, 0);
    close(ready[0]);

    expectPlayedToResult(run);
    const auto notices = linesWith(run.err, NOTHING_SAVED);
    ASSERT_EQ(notices.size(), 1u) << run.err;
    EXPECT_NE(notices[0].find(store()), std::string::npos) << notices[0];
    EXPECT_EQ(readBytes(store()), before) << "the locked store was written";
    const auto after = readRecords(store());
    for (const auto& [key, value] : GOOD_RECORDS) EXPECT_EQ(after.count(key) ? after.at(key) : -1, value) << key;
}

// A store the program may read but not write (a read-only folder, or a read-only file in a
// writable one): same as locked. Root may write anywhere, so a root test run plays as nobody.
TEST_F(StoreFaults, ReadOnlyStoreIsLeftAlone) {
    const uid_t player = getuid() == 0 ? NOBODY : getuid();
    if (!canRunAs(player)) GTEST_SKIP() << "an unprivileged user cannot run the program from this checkout";
    struct Case {
        const char* name;
        fs::perms folder;
        fs::perms file;
    };
    const fs::perms readOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const fs::perms readOnlyFolder = readOnly | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    const Case cases[] = {
        {"read-only folder", readOnlyFolder, readOnly | fs::perms::owner_write},
        {"read-only file", fs::perms::all, readOnly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(data_, fs::perms::owner_all);
        for (const auto& entry : fs::directory_iterator(data_)) fs::remove(entry.path());
        writeGoodStore(store(), GOOD_RECORDS);
        const std::string before = readBytes(store());
        fs::permissions(store(), c.file);
        fs::permissions(data_, c.folder);
        if (getuid() != 0 && access(data_.c_str(), W_OK) == 0 && c.folder == readOnlyFolder)
            GTEST_SKIP() << "this user may write to a read-only folder";

        const RunResult run = runGame(player);
        expectPlayedToResult(run);
        const auto notices = linesWith(run.err, NOTHING_SAVED);
        ASSERT_EQ(notices.size(), 1u) << run.err;
        EXPECT_NE(notices[0].find(store()), std::string::npos) << notices[0];

        fs::permissions(data_, fs::perms::owner_all);
        EXPECT_EQ(readBytes(store()), before) << "the read-only store was written";
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(data_)) files.push_back(entry.path().filename().string());
        EXPECT_EQ(files, std::vector<std::string>{STORE_FILE}) << "files were left next to the store";
        const auto after = readRecords(store());
        for (const auto& [key, value] : GOOD_RECORDS) EXPECT_EQ(after.count(key) ? after.at(key) : -1, value) << key;
    }
}

}  // namespace
