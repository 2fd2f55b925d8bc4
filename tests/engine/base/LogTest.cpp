/*
 * Captures log output through a replaceable sink and compares the exact text and level of each
 * line. The sink and the debug switch are global to the process, so each test puts back what it
 * changed.
 */
#include <engine/Log.h>
#include <gtest/gtest.h>

#include <string>

#include "LogCapture.h"

using engine::LogLevel;
using platformtest::LogCapture;

namespace {

TEST(LogTest, WritesOneTaggedLinePerMessage) {
    LogCapture log;
    ENGINE_LOG_ERROR("MAP", "%s: layer '%s' has %d tiles", "map1_3.tmx", "ground", 1200);
    ENGINE_LOG_WARNING("STORE", "two\nlines\n");
    // Long enough to overflow a modest fixed formatting buffer; the closing bar shows that the end
    // of the text survives.
    std::string longText(3000, 'x');
    ENGINE_LOG_INFO("BIG", "%s|", longText.c_str());
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "MAP: map1_3.tmx: layer 'ground' has 1200 tiles");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[1].text, "STORE: two lines");
    EXPECT_EQ(log.lines()[2].text, "BIG: " + longText + "|");
}

TEST(LogTest, DebugLinesOnlyWhenEnabled) {
    LogCapture log;
    engine::setDebugLogEnabled(false);
    ENGINE_LOG_DEBUG("main", "hidden %d", 1);
    engine::setDebugLogEnabled(true);
    ENGINE_LOG_DEBUG("main", "shown %d", 2);
    engine::setDebugLogEnabled(false);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "main: shown 2");
    EXPECT_EQ(log.lines()[0].level, LogLevel::Debug);
}

TEST(LogTest, RestoringTheSinkStopsTheCapture) {
    std::vector<std::string> outer;
    // The outer sink is installed first, so the inner capture has to restore the sink it found,
    // not some default.
    engine::LogSink previous =
        engine::setLogSink([&outer](LogLevel, const std::string& line) { outer.push_back(line); });
    {
        LogCapture inner;
        ENGINE_LOG_ERROR("A", "inner");
        EXPECT_EQ(inner.lines().size(), 1u);
    }
    ENGINE_LOG_ERROR("A", "outer");
    // The sink holds a reference to the local vector, so it must be removed before the function
    // returns.
    engine::setLogSink(previous);
    EXPECT_EQ(outer, std::vector<std::string>{"A: outer"});
}

}  // namespace
