// A test with a store of its own: opened in a fresh temporary folder before the test, closed
// after it and removed with the folder (kept when the test failed).
#pragma once

#include <engine/UserDefault.h>
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"

namespace testsupport {

class TempStoreTest : public ::testing::Test {
protected:
    explicit TempStoreTest(const std::string& tag) : dir(tag), folder(dir.path()) {}
    void SetUp() override { engine::UserDefault::getInstance()->open(folder + "/store.sqlite"); }
    void TearDown() override { engine::UserDefault::destroyInstance(); }
    // What the next launch finds: only flushed values.
    void reopen() {
        engine::UserDefault::destroyInstance();
        engine::UserDefault::getInstance()->open(folder + "/store.sqlite");
    }

    TempDir dir;
    const std::string folder;
};

}  // namespace testsupport
