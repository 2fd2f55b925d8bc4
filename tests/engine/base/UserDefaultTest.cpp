/*
 * Drives the UserDefault key-value store against real SQLite files and checks what survives a
 * flush, a plain close, a killed process, a damaged file and a file that cannot be opened. The
 * fixture gives a test its own folder and points FileUtils at it, so the next
 * UserDefault::getInstance() opens the store there. UserDefault is one shared instance: the tests
 * destroy it to close the connection and fetch it again to see what the disk holds. Tests
 * therefore follow one path: prepare or spoil the file, open it through getInstance(), then
 * compare values, log lines and the folder's contents.
 */
#include <engine/FileUtils.h>
#include <engine/UserDefault.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "BoundedRun.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using engine::LogLevel;
using engine::UserDefault;
using platformtest::LogCapture;

namespace {

// Binary mode and raw buffer iterators keep NUL bytes and line ends, so two results can be
// compared byte for byte. A file that cannot be opened gives an empty string.
std::string readBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the bytes
// are in the file before the caller goes on to open it.
void writeBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Compares the stored bits because == calls 0.0f and -0.0f equal, which would hide a lost sign.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Files in the store's folder whose names start with "UserDefault.sqlite.corrupt-".
std::vector<fs::path> setAside(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // rfind with position 0 is a prefix test. The -wal and -shm companions are skipped so that
        // one store moved aside counts as one entry even when its journal moved with it.
        if (name.rfind("UserDefault.sqlite.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Sorted because directory iteration has no fixed order; two listings of an unchanged folder then
// compare equal.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every test gets its own data folder; the store opens "UserDefault.sqlite" there.
class UserDefaultTest : public ::testing::Test {
public:
    // The old instance goes first: it may still hold a connection to another folder, and a new
    // path matters to the store at the next getInstance().
    void SetUp() override {
        folder_ = testsupport::makeTempDir("store");
        storePath_ = (folder_ / "UserDefault.sqlite").string();
        UserDefault::destroyInstance();
        engine::FileUtils::getInstance()->setWritablePath(folder_.string());
    }
    // Closes the store before its folder is deleted. Owner permissions are added back because a
    // test that stopped early may have left the folder read-only, and its entries could not be
    // removed then. The error_code forms keep a failed cleanup from throwing.
    void TearDown() override {
        UserDefault::destroyInstance();
        engine::FileUtils::destroyInstance();
        std::error_code ec;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(folder_, ec);
    }

    // A fresh connection to the store, as the next run of the program makes.
    UserDefault* reopen() {
        // Unflushed changes are lost here, and pointers from earlier getInstance() calls must not
        // be used afterwards; callers take the returned one.
        UserDefault::destroyInstance();
        return UserDefault::getInstance();
    }

    // Runs `body` in a child process on a store of its own, which then dies by SIGKILL (no
    // destructors, no clean close); returns once the child is gone.
    void inKilledChild(const std::function<void(UserDefault&)>& body) {
        // The parent judges the child by how it died, so expectations about the data belong after
        // this call, in the parent. The ASSERT macros return from this helper alone, not from the
        // test that called it.
        UserDefault::destroyInstance();  // no open connection may cross the fork
        pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            // The child opens its own connection to the same file, using the folder set by SetUp
            // and inherited through the fork.
            body(*UserDefault::getInstance());
            raise(SIGKILL);
            _exit(3);  // not reached
        }
        int status = 0;
        // Waiting also ensures the child's file locks are released before the parent opens the
        // store.
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A crash inside the body or an exit with status 3 fails here instead of passing for the
        // intended kill.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "child status " << status;
    }

    // Makes key0 to key(n-1) with 200-byte values, so 200 keys hold 40000 bytes of text and the
    // file spans many pages. The instance is destroyed at the end, which lets callers cut or lock
    // the file with no connection of ours open.
    void writeSampleStore(int keys) {
        UserDefault* store = UserDefault::getInstance();
        for (int i = 0; i < keys; ++i) store->setStringForKey("key" + std::to_string(i), std::string(200, 'v'));
        ASSERT_TRUE(store->flush());
        UserDefault::destroyInstance();
    }

    // Public because the case tables pass the fixture to lambdas as a UserDefaultTest&; protected
    // members could not be reached that way from a derived test class.
    fs::path folder_;
    std::string storePath_;
};

TEST_F(UserDefaultTest, EveryTypeRoundTripsAtOnceAndAfterReopening) {
    // Values that a trip through short decimal text or a narrower type would damage: negative
    // zero, the largest float, a subnormal (FLT_MIN / 4) and infinity.
    const float floats[] = {0.0f, -0.0f, 0.1f, -3.5e-3f, FLT_MAX, FLT_MIN / 4, std::numeric_limits<float>::infinity()};
    const double doubles[] = {0.1, -1e308, DBL_MIN / 8, 1.0 / 3.0, -std::numeric_limits<double>::infinity()};
    const int ints[] = {0, -1, 1, INT_MIN, INT_MAX, 10000};
    // The length 10 is needed for the string with a NUL inside: built from the literal alone it
    // would stop after "nul". The empty string must come back as a stored value and not as a
    // missing one.
    const std::string strings[] = {"",
                                   "plain",
                                   "日本語のテキスト",
                                   std::string("nul\0inside", 10),
                                   std::string(100000, 'x'),
                                   "it's \"quoted\"); DROP TABLE store; --"};
    // Keys are data too: quotes and SQL in a key must not change the statement.
    const std::string oddKey = "k'); DELETE FROM store; --";

    // Keys are a type letter plus the array index, so f1 is -0.0f and i5 is 10000; checkAll
    // rebuilds the same names.
    auto writeAll = [&](UserDefault& store) {
        for (size_t i = 0; i < std::size(floats); ++i) store.setFloatForKey("f" + std::to_string(i), floats[i]);
        for (size_t i = 0; i < std::size(doubles); ++i) store.setDoubleForKey("d" + std::to_string(i), doubles[i]);
        for (size_t i = 0; i < std::size(ints); ++i) store.setIntegerForKey("i" + std::to_string(i), ints[i]);
        for (size_t i = 0; i < std::size(strings); ++i) store.setStringForKey("s" + std::to_string(i), strings[i]);
        store.setBoolForKey("yes", true);
        store.setBoolForKey("no", false);
        // NaN is kept out of the bit-compared array and tested with isnan, so its exact bit
        // pattern does not matter.
        store.setFloatForKey("nan", std::nanf(""));
        store.setIntegerForKey(oddKey, 7);
        store.setStringForKey("", "empty key");
    };
    auto checkAll = [&](UserDefault& store) {
        for (size_t i = 0; i < std::size(floats); ++i) {
            // The defaults 99, "default" and the opposite bool differ from the values written, so
            // a key that was not stored shows up as a failure.
            EXPECT_TRUE(sameBits(store.getFloatForKey("f" + std::to_string(i), 99.0f), floats[i])) << "float " << i;
        }
        for (size_t i = 0; i < std::size(doubles); ++i) {
            EXPECT_TRUE(sameBits(store.getDoubleForKey("d" + std::to_string(i), 99.0), doubles[i])) << "double " << i;
        }
        for (size_t i = 0; i < std::size(ints); ++i) {
            EXPECT_EQ(store.getIntegerForKey("i" + std::to_string(i), 99), ints[i]) << "int " << i;
        }
        for (size_t i = 0; i < std::size(strings); ++i) {
            EXPECT_EQ(store.getStringForKey("s" + std::to_string(i), "default"), strings[i]) << "string " << i;
        }
        EXPECT_TRUE(store.getBoolForKey("yes", false));
        EXPECT_FALSE(store.getBoolForKey("no", true));
        EXPECT_TRUE(std::isnan(store.getFloatForKey("nan", 1.0f)));
        EXPECT_EQ(store.getIntegerForKey(oddKey), 7);
        EXPECT_EQ(store.getStringForKey(""), "empty key");
        EXPECT_EQ(store.getIntegerForKey("i5"), 10000) << "the odd key deleted nothing";
    };

    // Starts before the store is opened, so the later check for no lines covers opening, writing,
    // flushing and reopening.
    LogCapture log;
    UserDefault* store = UserDefault::getInstance();
    ASSERT_TRUE(store->isPersistent());
    EXPECT_EQ(store->getPath(), storePath_);
    writeAll(*store);
    checkAll(*store);  // before any flush
    ASSERT_TRUE(store->flush());
    // The first connection is gone by now, so these values come from the file and not from the
    // state of the object that wrote them.
    checkAll(*reopen());
    EXPECT_TRUE(log.lines().empty());

    // WAL journal: the database header's read and write versions are 2.
    std::string header = readBytes(storePath_).substr(0, 20);
    // Guards the two index reads below against a short or unreadable file.
    ASSERT_EQ(header.size(), 20u);
    EXPECT_EQ(header[18], 2);
    EXPECT_EQ(header[19], 2);
}

TEST_F(UserDefaultTest, MissingKeysGiveDefaultsAndDeletedKeysAreGone) {
    UserDefault* store = UserDefault::getInstance();
    EXPECT_FALSE(store->hasKey("none"));
    // Defaults differ from the zero value of their type; a getter that ignored its default and
    // returned zero would be caught.
    EXPECT_TRUE(store->getBoolForKey("none", true));
    EXPECT_EQ(store->getIntegerForKey("none", -5), -5);
    EXPECT_EQ(store->getFloatForKey("none", 2.5f), 2.5f);
    EXPECT_EQ(store->getDoubleForKey("none", 4.25), 4.25);
    EXPECT_EQ(store->getStringForKey("none", "dflt"), "dflt");

    // The key is flushed before it is deleted, so the delete has to undo a committed value: first
    // within the connection, then, after a second flush, in the file.
    store->setIntegerForKey("gone", 3);
    store->flush();
    store->deleteValueForKey("gone");
    EXPECT_FALSE(store->hasKey("gone"));
    store->flush();
    EXPECT_FALSE(reopen()->hasKey("gone"));

    // A key rewritten with another type reads back as the newest value.
    store = UserDefault::getInstance();
    store->setIntegerForKey("k", 5);
    store->setStringForKey("k", "text");
    EXPECT_EQ(store->getStringForKey("k"), "text");
    EXPECT_EQ(store->getIntegerForKey("k", -1), -1) << "text that is no number gives the default";
    // Text converts when it is a number: "42" reads as 42, while "text" above gave the default -1.
    store->setStringForKey("k", "42");
    EXPECT_EQ(store->getIntegerForKey("k"), 42);
    // 1e12 is far beyond INT_MAX (2147483647), so the integer getter has to clamp.
    store->setDoubleForKey("big", 1e12);
    EXPECT_EQ(store->getIntegerForKey("big"), INT_MAX) << "saturates instead of overflowing";
}

// Closing does not flush. With a=1 committed, the later a=2 and b=2 are visible to the same
// connection, yet after reopening a is 1 again and b does not exist.
TEST_F(UserDefaultTest, UnflushedWritesAreRolledBackOnClose) {
    UserDefault* store = UserDefault::getInstance();
    store->setIntegerForKey("a", 1);
    ASSERT_TRUE(store->flush());
    store->setIntegerForKey("a", 2);
    store->setIntegerForKey("b", 2);
    EXPECT_EQ(store->getIntegerForKey("a"), 2);
    store = reopen();
    EXPECT_EQ(store->getIntegerForKey("a"), 1);
    EXPECT_FALSE(store->hasKey("b"));
}

TEST_F(UserDefaultTest, KilledProcessKeepsExactlyWhatWasFlushed) {
    // Values of three types are flushed together, then one of those keys is changed and a new one
    // is added without a flush. The kill leaves no chance to commit on the way out, so 4321 must
    // win over 9999.
    inKilledChild([](UserDefault& store) {
        store.setIntegerForKey("best_1", 4321);
        store.setStringForKey("name", "flushed");
        store.setBoolForKey("sound_state", true);
        store.flush();
        store.setIntegerForKey("best_1", 9999);  // unflushed change of a flushed key
        store.setIntegerForKey("unflushed", 1);  // unflushed new key
    });
    UserDefault* store = UserDefault::getInstance();
    ASSERT_TRUE(store->isPersistent());
    EXPECT_EQ(store->getIntegerForKey("best_1"), 4321);
    EXPECT_EQ(store->getStringForKey("name"), "flushed");
    EXPECT_TRUE(store->getBoolForKey("sound_state"));
    EXPECT_FALSE(store->hasKey("unflushed"));
}

// Between beginGroup() and the outermost endGroup() a flush is put off, so related keys change
// together on disk. The three cases kill the process at different points around that rule.
TEST_F(UserDefaultTest, AGroupCommitsWhollyOrNotAtAll) {
    struct Case {
        const char* what;
        // Runs in the child once a=1 and b=1 are committed; the kill follows straight after it.
        std::function<void(UserDefault&)> afterOldValues;
        int expected;  // value of both keys after the kill: 1 old, 2 new
    };
    const Case cases[] = {
        {"killed inside the group, after a deferred flush",
         [](UserDefault& s) {
             s.beginGroup();
             s.setIntegerForKey("a", 2);
             // If this flush committed at once, the kill would leave a=2 beside b=1, the mixed
             // state that groups exist to prevent.
             s.flush();
             s.setIntegerForKey("b", 2);
         },
         1},
        {"killed after an inner group ended with a flush",
         [](UserDefault& s) {
             s.beginGroup();
             s.beginGroup();
             s.setIntegerForKey("a", 2);
             s.setIntegerForKey("b", 2);
             s.flush();
             // Ends the inner group while the outer one is still open, so the flush stays pending
             // and both keys keep their old value 1.
             s.endGroup();
         },
         1},
        {"killed after the group ended",
         [](UserDefault& s) {
             s.beginGroup();
             s.setIntegerForKey("a", 2);
             s.flush();
             s.setIntegerForKey("b", 2);
             // Closing the outermost group carries out the flush requested earlier. It also
             // commits b, which was written after that request, so both keys read 2 with no
             // further flush.
             s.endGroup();
         },
         2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inKilledChild([&c](UserDefault& store) {
            // Puts both keys back to 1 and commits them, so the result of the previous case cannot
            // decide this one.
            store.setIntegerForKey("a", 1);
            store.setIntegerForKey("b", 1);
            store.flush();
            c.afterOldValues(store);
        });
        UserDefault* store = UserDefault::getInstance();
        EXPECT_EQ(store->getIntegerForKey("a"), c.expected);
        EXPECT_EQ(store->getIntegerForKey("b"), c.expected);
    }
}

TEST_F(UserDefaultTest, ACorruptStoreIsSetAsideAndAFreshOneUsed) {
    struct Case {
        const char* what;
        // Damages the store at storePath_; it gets the fixture so that it can use the path and the
        // helpers.
        std::function<void(UserDefaultTest&)> spoil;
    };
    const Case cases[] = {
        {"text that is no database", [](UserDefaultTest& t) { writeBytes(t.storePath_, "not a database\n"); }},
        {"a zero-filled file", [](UserDefaultTest& t) { writeBytes(t.storePath_, std::string(8192, '\0')); }},
        {"a store cut to half",
         [](UserDefaultTest& t) {
             // Half of the pages are missing while the header at the front is still intact, so the
             // damage lies behind a valid-looking start.
             t.writeSampleStore(200);
             fs::resize_file(t.storePath_, fs::file_size(t.storePath_) / 2);
         }},
        {"a store cut inside its header",
         [](UserDefaultTest& t) {
             // SQLite's file header is 100 bytes long, so 60 bytes end inside it.
             t.writeSampleStore(10);
             fs::resize_file(t.storePath_, 60);
         }},
        // The journal holds the newest commits of the lost store: it is set aside with it.
        {"garbage over a store whose journal holds commits",
         [](UserDefaultTest& t) {
             // The child has to die by a kill: a clean close of the last connection would copy the
             // journal into the store and delete the -wal file that this case needs.
             t.inKilledChild([](UserDefault& store) {
                 store.setIntegerForKey("old", 1);
                 store.flush();
             });
             ASSERT_TRUE(fs::exists(t.storePath_ + "-wal"));
             writeBytes(t.storePath_, std::string(4096, 'G'));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the store set aside by the previous case, so that the count of exactly one below
        // belongs to this case.
        for (const fs::path& old : setAside(folder_)) fs::remove(old);
        c.spoil(*this);
        UserDefault::destroyInstance();
        // The bytes and the presence of a journal are recorded before opening, because opening
        // moves the files away and puts a new store under the same name.
        const std::string spoiled = readBytes(storePath_);
        const bool hadJournal = fs::exists(storePath_ + "-wal");

        // Begins after the damage is done, so lines logged while preparing the case are not
        // counted.
        LogCapture log;
        UserDefault* store = UserDefault::getInstance();
        EXPECT_TRUE(store->isPersistent());
        // "old" comes from the journal case and key0 from the sample stores; neither may leak into
        // the fresh store.
        EXPECT_EQ(store->getIntegerForKey("old", -1), -1);
        EXPECT_FALSE(store->hasKey("key0"));

        std::vector<fs::path> aside = setAside(folder_);
        ASSERT_EQ(aside.size(), 1u);
        // Eight digits, six digits and an optional number at the end; the full match also rejects
        // leftovers such as a -wal suffix.
        EXPECT_TRUE(std::regex_match(aside[0].filename().string(),
                                     std::regex(R"(UserDefault\.sqlite\.corrupt-\d{8}-\d{6}(-\d+)?)")))
            << aside[0];
        // A plain comparison inside EXPECT_TRUE keeps a failure from printing thousands of raw
        // bytes, as EXPECT_EQ would.
        EXPECT_TRUE(readBytes(aside[0]) == spoiled) << "the bad file is kept as it was";
        EXPECT_EQ(fs::exists(aside[0].string() + "-wal"), hadJournal);

        // One line in total, a warning naming both the store's path and the new place of the bad
        // file, so a reader of the log can find the old data.
        EXPECT_EQ(log.lines().size(), 1u);
        std::string warning = log.only(LogLevel::Warning);
        EXPECT_EQ(warning.rfind("STORE: ", 0), 0u) << warning;
        EXPECT_NE(warning.find(storePath_), std::string::npos) << warning;
        EXPECT_NE(warning.find(aside[0].string()), std::string::npos) << warning;

        // The fresh store works like any other.
        store->setIntegerForKey("fresh", 5);
        ASSERT_TRUE(store->flush());
        EXPECT_EQ(reopen()->getIntegerForKey("fresh"), 5);
        UserDefault::destroyInstance();
    }
}

// Opening must leave these stores exactly as they are and fall back to memory.
TEST_F(UserDefaultTest, AStoreThatCannotBeOpenedIsLeftAloneAndValuesLiveInMemory) {
    writeSampleStore(3);
    // Reference copy of the closed store with key0 to key2; each case must leave exactly these
    // bytes.
    const std::string good = readBytes(storePath_);

    struct Case {
        const char* what;
        // block takes access away before opening, and unblock must undo it before the files are
        // compared or the next case starts.
        std::function<void()> block;
        std::function<void()> unblock;
        bool needsPermissions;  // root ignores permissions, so those cases cannot block it
        bool keepsOldValues;    // the store was readable, so the session still sees its values
    };
    const Case cases[] = {
        {"a read-only folder", [&] { fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec); },
         [&] { fs::permissions(folder_, fs::perms::owner_all); }, true, true},
        {"a read-only store file", [&] { fs::permissions(storePath_, fs::perms::owner_read); },
         [&] { fs::permissions(storePath_, fs::perms::owner_read | fs::perms::owner_write); }, true, true},
        {"a store file nobody may read", [&] { fs::permissions(storePath_, fs::perms::none); },
         [&] { fs::permissions(storePath_, fs::perms::owner_read | fs::perms::owner_write); }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.block();
        // If both the file and the folder still pass access(), the block had no effect. For an
        // ordinary user one of the two fails: the folder in the first case, the file in the
        // others. unblock runs first because GTEST_SKIP leaves the test.
        if (c.needsPermissions && access(storePath_.c_str(), R_OK | W_OK) == 0 && access(folder_.c_str(), W_OK) == 0) {
            c.unblock();
            GTEST_SKIP() << "running as a user that permissions do not stop (root): " << c.what;
        }
        // Listed after blocking, which works because the read-only folder keeps its read and
        // execute bits.
        const std::vector<std::string> filesBefore = namesIn(folder_);
        LogCapture log;
        UserDefault* store = UserDefault::getInstance();
        EXPECT_FALSE(store->isPersistent());
        std::string error = log.only(LogLevel::Error);
        EXPECT_NE(error.find(storePath_), std::string::npos) << error;
        EXPECT_NE(error.find("nothing is being saved"), std::string::npos) << error;
        EXPECT_EQ(log.lines().size(), 1u);
        // With a read-only folder or file the old keys are still visible; with no read permission
        // the session starts without them.
        EXPECT_EQ(store->hasKey("key0"), c.keepsOldValues);

        store->setIntegerForKey("session", 8);
        EXPECT_EQ(store->getIntegerForKey("session"), 8) << "memory still holds values";
        // Must not reach the disk: the byte comparison and the missing "session" key after
        // reopening both depend on it.
        store->flush();
        UserDefault::destroyInstance();
        // Has to come before readBytes(), which could not read a file whose permissions are none.
        c.unblock();

        EXPECT_EQ(namesIn(folder_), filesBefore) << "nothing was renamed or created beside the store";
        EXPECT_TRUE(readBytes(storePath_) == good) << "the store file is untouched";
        // Captures the second opening so that its first log line can be shown if the store is
        // still not persistent.
        LogCapture reopenLog;
        store = UserDefault::getInstance();
        EXPECT_TRUE(store->isPersistent()) << (reopenLog.lines().empty() ? "" : reopenLog.lines()[0].text);
        EXPECT_TRUE(store->hasKey("key2"));
        EXPECT_FALSE(store->hasKey("session"));
        UserDefault::destroyInstance();
    }
}

TEST_F(UserDefaultTest, AStoreLockedByAnotherProgramIsNotTouched) {
    writeSampleStore(3);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(storePath_.c_str(), &other), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once and the insert stays uncommitted. In WAL mode
    // readers are not blocked by this, so the store can be read but not written.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE; INSERT INTO store VALUES ('other', 1)", nullptr, nullptr, nullptr),
              SQLITE_OK);
    {
        LogCapture log;
        UserDefault* store = UserDefault::getInstance();
        EXPECT_FALSE(store->isPersistent());
        EXPECT_NE(log.only(LogLevel::Error).find("nothing is being saved"), std::string::npos);
        EXPECT_TRUE(store->hasKey("key1")) << "the committed values are still read";
        // A lock is no sign of damage, so the file must stay under its own name.
        EXPECT_TRUE(setAside(folder_).empty());
        UserDefault::destroyInstance();
    }
    // The other program's row is committed after our instance came and went; finding "other" next
    // to key0 below shows that its transaction was not disturbed.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    UserDefault* store = UserDefault::getInstance();
    EXPECT_TRUE(store->isPersistent());
    EXPECT_TRUE(store->hasKey("other"));
    EXPECT_TRUE(store->hasKey("key0"));
}

TEST_F(UserDefaultTest, AFolderThatCannotExistFallsBackToMemory) {
    // A regular file stands where the path below needs a folder, so that folder can be neither
    // opened nor created.
    writeBytes(folder_ / "file", "x");
    LogCapture log;
    // This first opens the normal store in the test folder; open() then moves the same object to
    // the bad path.
    UserDefault* store = UserDefault::getInstance();
    EXPECT_FALSE(store->open((folder_ / "file" / "UserDefault.sqlite").string()));
    EXPECT_FALSE(store->isPersistent());
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    store->setStringForKey("k", "v");
    EXPECT_EQ(store->getStringForKey("k"), "v");
    EXPECT_TRUE(store->open(storePath_)) << "the same object can open a good path afterwards";
    // Values held in memory are not carried over into the store opened next.
    EXPECT_FALSE(store->hasKey("k"));
}

// A FIFO, a folder or a device where the store or its journal should be: SQLite would block or
// misread it, so it is never opened. One line, values in memory, and the thing left as it was.
TEST_F(UserDefaultTest, ANonRegularStoreFileIsRefusedWithoutBlockingAndLeftAlone) {
    struct Case {
        const char* label;
        std::string fifo;  // made a FIFO before opening
    };
    const Case cases[] = {{"the store", storePath_}, {"its journal", storePath_ + "-wal"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case left, so the FIFO is the sole entry in the folder when the
        // store is opened.
        fs::remove(storePath_);
        fs::remove(storePath_ + "-wal");
        ASSERT_EQ(mkfifo(c.fifo.c_str(), 0600), 0);
        UserDefault::destroyInstance();
        // Opening a FIFO can wait forever for the other end. The time limit turns such a hang into
        // a failed result, and the body reports success as 0.
        const testsupport::BoundedResult run = testsupport::runBounded(
            [&] {
                LogCapture log;
                UserDefault* store = UserDefault::getInstance();
                store->setIntegerForKey("k", 7);
                // The order of the conditions matters: the count of one error is checked before
                // front() is called, which needs at least one line.
                const bool ok = !store->isPersistent() && store->getIntegerForKey("k") == 7 &&
                                log.count(LogLevel::Error) == 1 &&
                                log.lines().front().text.find("not a regular file") != std::string::npos;
                if (!ok && !log.lines().empty()) std::fprintf(stderr, "%s\n", log.lines().front().text.c_str());
                return ok ? 0 : 1;
            },
            5.0);
        EXPECT_TRUE(run.exited && run.status == 0) << run.describe();
        EXPECT_TRUE(fs::is_fifo(c.fifo)) << "left where it was";
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        // The one name is the FIFO itself. In the journal case this also shows that no store file
        // was created beside it.
        EXPECT_EQ(names.size(), 1u) << "nothing moved aside or created next to it";
    }
}

}  // namespace
