/*
 * Checks how asset names and paths turn into files, on a small tree built in a temporary folder.
 * The fixture fills two roots and hands them with the search folders to the shared FileUtils
 * instance; the tests then add files, links or a FIFO of their own, ask for names, and compare the
 * content or path they get and the errors logged. Lookups by name refuse a ".." step outright,
 * while relative paths may climb as long as the result stays inside a root. Log captures have to
 * be alive before the calls whose lines they count. The last test swaps environment variables
 * through a guard that puts them back.
 */
#include <engine/FileUtils.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BoundedRun.h"
#include "LogCapture.h"
#include "TestSupport.h"

namespace fs = std::filesystem;
using engine::FileUtils;
using engine::LogLevel;
using platformtest::LogCapture;

namespace {

// Creates the parent folders first, because an ofstream does not make them. Binary mode keeps the
// bytes as given, and the temporary stream closes at the end of the statement, so the content can
// be read back on the next line.
void writeFile(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Two roots as the program has them (an extra root first, the built-in one second) and a file
// outside both that a name escaping a root would reach.
class FileUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testsupport::makeTempDir("files");
        extra_ = base_ / "extra";
        builtin_ = base_ / "builtin";
        writeFile(base_ / "outside.txt", "secret");
        // Files sharing a name hold different text, so the content read back tells which root or
        // folder won the search.
        writeFile(extra_ / "images" / "both.png", "extra images");
        writeFile(builtin_ / "images" / "both.png", "builtin images");
        writeFile(builtin_ / "images" / "only_builtin.png", "builtin only");
        writeFile(builtin_ / "images" / "z.dat", "images z");
        writeFile(builtin_ / "fonts" / "z.dat", "fonts z");
        writeFile(builtin_ / "fonts" / "face.ttf", "font");
        writeFile(builtin_ / "images" / "stage" / "map1_1.tmx", "map");
        writeFile(extra_ / "at_root.txt", "extra root");
        writeFile(builtin_ / "images" / "at_root.txt", "builtin folder");
        writeFile(builtin_ / "readme.txt", "builtin root");
        // A directory with an image's name, for the lookups that must not take it for a file.
        fs::create_directories(builtin_ / "images" / "folder.png");
        files_ = FileUtils::getInstance();
        files_->setAssetRoots({extra_.string(), builtin_.string()});
        files_->setSearchPaths({"images", "fonts", "images/stage"});
    }
    // Drops the instance that SetUp configured before deleting the tree its roots point into. The
    // error_code form of remove_all does not throw on a file system error, and it deletes symbolic
    // links themselves without following them, which matters for the tests that link back to
    // base_.
    void TearDown() override {
        FileUtils::destroyInstance();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // Ignores the result of readString, so a missing or refused name gives "", just as an empty
    // file would. Tests that must tell these apart check the return value instead.
    std::string contentOf(const std::string& name) {
        std::string text;
        files_->readString(name, text);
        return text;
    }

    // Both roots lie directly in base_, so one ".." step out of either root reaches outside.txt.
    fs::path base_, extra_, builtin_;
    FileUtils* files_ = nullptr;
};

TEST_F(FileUtilsTest, FindsNamesInRootAndFolderOrder) {
    struct Case {
        const char* name;
        const char* expectedContent;
    };
    const Case cases[] = {
        {"both.png", "extra images"},             // the extra root comes first
        {"only_builtin.png", "builtin only"},     // then the built-in one
        {"z.dat", "images z"},                    // search folders in their order
        {"fonts/face.ttf", "font"},               // a path from the root
        {"face.ttf", "font"},                     // the same file by bare name
        {"map1_1.tmx", "map"},                    // a nested search folder
        {"images/stage/map1_1.tmx", "map"},       // ... and its path from the root
        {"readme.txt", "builtin root"},           // the roots themselves
        {"at_root.txt", "extra root"},            // a whole root before the next one
        {"./images/./both.png", "extra images"},  // harmless "." steps
    };
    // Covers the whole loop: a name found in the built-in root must not log the miss in the extra
    // root that came before it.
    LogCapture log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(contentOf(c.name), c.expectedContent);
        EXPECT_TRUE(files_->isFileExist(c.name));
    }
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(files_->fullPathForFilename("both.png"), (extra_ / "images" / "both.png").string());
}

TEST_F(FileUtilsTest, MissingNamesAndFoldersAreNotFiles) {
    LogCapture log;
    EXPECT_EQ(files_->fullPathForFilename("nothing.png"), "");
    std::string line = log.only(LogLevel::Error);
    EXPECT_NE(line.find("FILE: nothing.png"), std::string::npos) << line;

    // Without this the error of the first lookup would still be there when the quiet calls are
    // checked for silence.
    log.clear();
    EXPECT_EQ(files_->fullPathForFilename("folder.png", true), "");  // a directory of that name
    EXPECT_FALSE(files_->isFileExist("nothing.png"));
    EXPECT_TRUE(log.lines().empty()) << "quiet lookups and existence checks log nothing";

    // Starts with bytes in it to show that a failed read empties the output instead of leaving old
    // data. The failure logs one line in all, not one for the lookup and another for the read.
    std::vector<uint8_t> data{1, 2, 3};
    EXPECT_FALSE(files_->readData("nothing.png", data));
    EXPECT_TRUE(data.empty());
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
}

TEST_F(FileUtilsTest, RefusesAbsoluteAndClimbingNamesEvenWhenTheFileExists) {
    // Each of these reaches an existing file if joined naively to a root or search folder.
    const std::string outside = (base_ / "outside.txt").string();
    const char* names[] = {"/etc/passwd",
                           "../outside.txt",
                           "images/../../outside.txt",
                           "a/../../outside.txt",
                           "..",
                           "images\\..\\..\\outside.txt",
                           "fonts/../face.ttf"};
    // The absolute path depends on the temporary folder, so it joins the fixed names at run time.
    // Note "fonts/../face.ttf": it never climbs above the root, yet it is refused, because a ".."
    // step is enough whatever the net result.
    std::vector<std::string> all(std::begin(names), std::end(names));
    all.push_back(outside);
    for (const std::string& name : all) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileUtils::isSafeRelativeName(name));
        LogCapture log;
        EXPECT_EQ(files_->fullPathForFilename(name), "");
        // Taken before the read below, which is free to log lines of its own.
        std::string line = log.only(LogLevel::Error);
        EXPECT_NE(line.find("refused"), std::string::npos) << line;
        EXPECT_NE(line.find(name), std::string::npos) << "the error names the file: " << line;

        std::string text = "stale";
        EXPECT_FALSE(files_->readString(name, text));
        EXPECT_EQ(text, "");
        EXPECT_FALSE(files_->isFileExist(name));
    }
    // Two dots are a step only when they are the whole component; as part of a longer name, at its
    // start, middle or end, they are ordinary characters.
    for (const char* fine : {"a..b.png", "..hidden", "dir/x..", "fonts/face.ttf"}) {
        EXPECT_TRUE(FileUtils::isSafeRelativeName(fine)) << fine;
    }
}

// The relative path starts from the folder holding the map, not from a root. For a map in
// builtin/images/stage, "../tiles.png" gives builtin/images/tiles.png, while
// "../../../outside.txt" goes through images and builtin up to base_ and is refused. The file need
// not exist: no tiles.png is written in stage, yet that case still resolves.
TEST_F(FileUtilsTest, ResolvesRelativePathsInsideTheRootsOnly) {
    writeFile(builtin_ / "images" / "tiles.png", "tiles");
    const std::string map = (builtin_ / "images" / "stage" / "map1_1.tmx").string();
    struct Case {
        const char* relative;
        std::string expected;  // "" = refused
    };
    const Case cases[] = {
        {"tiles.png", (builtin_ / "images" / "stage" / "tiles.png").string()},
        {"../tiles.png", (builtin_ / "images" / "tiles.png").string()},
        {"./sub/./x.png", (builtin_ / "images" / "stage" / "sub" / "x.png").string()},
        {"..\\tiles.png", (builtin_ / "images" / "tiles.png").string()},
        {"../../../outside.txt", ""},
        {"../../../builtin-old/x.png", ""},  // a sibling whose name starts like the root
        {"/etc/passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        LogCapture log;
        EXPECT_EQ(files_->resolveRelative(map, c.relative), c.expected);
        // A refusal logs one error; a path that resolves logs none, even if nothing is there.
        EXPECT_EQ(log.count(LogLevel::Error), c.expected.empty() ? 1u : 0u);
    }
    // Comparing the path with the root as plain text would accept this one, since "builtin-old"
    // begins with "builtin"; the match has to end at a folder boundary.
    EXPECT_FALSE(files_->isInsideAssetRoots((base_ / "builtin-old" / "x.png").string()));
    EXPECT_TRUE(files_->isInsideAssetRoots((extra_ / "images" / ".." / "a.png").string()));
}

// Whether a resolved path names a regular file comes out the same the first time and from the
// paths resolved before, and follows the file as it changes.
TEST_F(FileUtilsTest, ResolvingTellsWhetherThePathIsARegularFile) {
    writeFile(builtin_ / "images" / "tiles.png", "tiles");
    const std::string map = (builtin_ / "images" / "stage" / "map1_1.tmx").string();
    struct Case {
        const char* relative;
        bool isRegularFile;
    };
    const Case cases[] = {{"../tiles.png", true}, {"../folder.png", false}, {"../missing.png", false}};
    for (int round = 0; round < 2; ++round) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.relative) + (round == 0 ? " (first)" : " (again)"));
            // Starts as the opposite of the expected answer, so a call that leaves the flag
            // untouched fails. A directory or a missing file still resolves to a path; only the
            // flag tells them from a regular file.
            bool isRegularFile = !c.isRegularFile;
            EXPECT_FALSE(files_->resolveRelative(map, c.relative, &isRegularFile).empty());
            EXPECT_EQ(isRegularFile, c.isRegularFile);
        }
    }
    // This path was resolved twice as a regular file, so a remembered "true" would show up here.
    fs::remove(builtin_ / "images" / "tiles.png");
    bool isRegularFile = true;
    EXPECT_FALSE(files_->resolveRelative(map, "../tiles.png", &isRegularFile).empty());
    EXPECT_FALSE(isRegularFile);
    // A link to a file inside the roots is followed.
    std::error_code ec;
    fs::create_symlink(builtin_ / "images" / "both.png", builtin_ / "images" / "linked.png", ec);
    ASSERT_FALSE(ec) << ec.message();
    for (int round = 0; round < 2; ++round) {
        isRegularFile = false;
        EXPECT_FALSE(files_->resolveRelative(map, "../linked.png", &isRegularFile).empty());
        EXPECT_TRUE(isRegularFile);
    }
    // A refused path must also clear the flag, so a caller that looks at the flag alone does not
    // go on to open something.
    isRegularFile = true;
    EXPECT_EQ(files_->resolveRelative(map, "../../../outside.txt", &isRegularFile), "");
    EXPECT_FALSE(isRegularFile);
}

TEST_F(FileUtilsTest, ASymbolicLinkOutOfARootIsRefused) {
    std::error_code ec;
    // The name "escape/outside.txt" has no ".." in it and looks as if it stays in the root;
    // following the link is what shows that it ends in base_. The map named below is never
    // created, as its folder is all that counts.
    fs::create_directory_symlink(base_, builtin_ / "images" / "escape", ec);
    ASSERT_FALSE(ec) << ec.message();
    const std::string map = (builtin_ / "images" / "map.tmx").string();
    LogCapture log;
    EXPECT_EQ(files_->resolveRelative(map, "escape/outside.txt"), "");
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_FALSE(files_->isInsideAssetRoots((builtin_ / "images" / "escape" / "outside.txt").string()));
}

// Names found through the search folders get the same real-path check as relative paths: a
// file, or a folder on the way, linked out of the roots is refused with one line; links that
// stay inside the roots work.
TEST_F(FileUtilsTest, NamesFoundThroughTheSearchFoldersMustResolveInsideTheRoots) {
    std::error_code ec;
    // Two ways out: here the file itself is the link, and below it is a folder on the way, reached
    // as "sub/outside.txt" through the fonts search folder.
    fs::create_symlink(base_ / "outside.txt", builtin_ / "images" / "map1_9.tmx", ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::create_directory_symlink(base_, builtin_ / "fonts" / "sub", ec);
    ASSERT_FALSE(ec) << ec.message();
    fs::create_symlink(builtin_ / "images" / "only_builtin.png", extra_ / "linked.png", ec);
    ASSERT_FALSE(ec) << ec.message();
    for (const char* name : {"map1_9.tmx", "sub/outside.txt"}) {
        SCOPED_TRACE(name);
        LogCapture log;
        EXPECT_EQ(files_->fullPathForFilename(name, true), "") << "refused even when asked to be quiet";
        EXPECT_EQ(contentOf(name), "");
        // Two calls ran under this capture and the second may log too, so the count is a minimum
        // and the text is checked on the first line.
        ASSERT_GE(log.count(LogLevel::Error), 1u);
        EXPECT_NE(log.lines().front().text.find("outside the asset roots"), std::string::npos)
            << log.lines().front().text;
    }
    EXPECT_EQ(contentOf("linked.png"), "builtin only") << "a link from one root into another stays inside";
}

// A FIFO (or any file that is not a regular one) is never opened in a way that waits: the
// search skips it, and a read by path refuses it at once.
TEST_F(FileUtilsTest, AFifoIsRefusedWithoutBlocking) {
    const std::string fifo = (builtin_ / "images" / "pipe.png").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits until a writer opens it, and none ever does here,
    // so the calls run under a time limit and a regression fails the test instead of hanging the
    // suite. The outcome comes back as the status, 0 when all the checks hold.
    const testsupport::BoundedResult run = testsupport::runBounded(
        [&] {
            std::vector<uint8_t> data;
            std::string error;
            // The chain stops at the first check that fails. The error text is examined before
            // checkRegularFile gets the same string, and the last check looks the FIFO up by a
            // name that lies in a search folder.
            const bool refused = !FileUtils::readFileAtPath(fifo, data, &error) &&
                                 error.find("not a regular file") != std::string::npos &&
                                 !FileUtils::checkRegularFile(fifo, &error) &&
                                 FileUtils::getInstance()->fullPathForFilename("pipe.png", true).empty();
            return refused ? 0 : 1;
        },
        5.0);
    EXPECT_TRUE(run.exited && run.status == 0) << run.describe();
}

TEST_F(FileUtilsTest, ReadsWholeFilesByteForByte) {
    // The length is passed explicitly because the content begins with a NUL byte; without it the
    // string would come out empty.
    const std::string binary("\x00\x01\xff\n\r\x00end", 9);
    writeFile(builtin_ / "data" / "blob.bin", binary);
    writeFile(builtin_ / "data" / "empty.txt", "");
    std::vector<uint8_t> data;
    ASSERT_TRUE(files_->readData("data/blob.bin", data));
    EXPECT_EQ(std::string(data.begin(), data.end()), binary);
    // Reading an empty file succeeds and still replaces the old text, so the return value is what
    // separates it from a missing file.
    std::string text = "stale";
    EXPECT_TRUE(files_->readString("data/empty.txt", text));
    EXPECT_EQ(text, "");

    std::string error;
    // readFileAtPath takes the path as it stands, without the search through roots and folders.
    EXPECT_FALSE(FileUtils::readFileAtPath((base_ / "missing").string(), data, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(FileUtils::readFileAtPath(builtin_.string(), data, &error)) << "a directory is not a file";
}

// Sets a variable, or unsets it when the value is null, and restores the earlier state at the end
// of the scope. The name is kept as a pointer, so it must outlive the object, as the string
// literals used here do.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        // Copied before the change below, since setenv and unsetenv may invalidate the pointer
        // that getenv returned.
        if (had_) old_ = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~EnvironmentVariable() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    // Kept apart from old_ because a variable set to an empty string is not the same as one that
    // is unset.
    bool had_ = false;
    std::string old_;
};

// The data home comes first, then .local/share under HOME when it is unset, and a path given by
// setWritablePath wins over both. Each answer ends in "/" and its folder exists afterwards,
// missing parents included. The answer changes between the blocks on the same instance, so one
// taken from the environment must not be kept for later calls.
TEST_F(FileUtilsTest, WritablePathFollowsTheDataHomeAndIsCreated) {
    const fs::path xdg = base_ / "xdg";
    const fs::path home = base_ / "home";
    {
        EnvironmentVariable data("XDG_DATA_HOME", xdg.c_str());
        EXPECT_EQ(files_->getWritablePath(), (xdg / "vornack").string() + "/");
        EXPECT_TRUE(fs::is_directory(xdg / "vornack"));
    }
    {
        EnvironmentVariable data("XDG_DATA_HOME", nullptr);
        EnvironmentVariable homeDir("HOME", home.c_str());
        EXPECT_EQ(files_->getWritablePath(), (home / ".local" / "share" / "vornack").string() + "/");
        EXPECT_TRUE(fs::is_directory(home / ".local" / "share" / "vornack"));

        // HOME is still set to the test's folder here, so this shows the given path taking
        // precedence; it is used as it is, with no application folder added.
        files_->setWritablePath((base_ / "given").string());
        EXPECT_EQ(files_->getWritablePath(), (base_ / "given").string() + "/");
        EXPECT_TRUE(fs::is_directory(base_ / "given"));
    }
}

}  // namespace
