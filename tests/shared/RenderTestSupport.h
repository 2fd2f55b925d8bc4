// Helpers of the render tests: captured log lines, the fixture folder as the asset root, and a
// clean slate of caches and director between tests.
#pragma once

#include <engine/Log.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace rendertest {

// Collects every log line while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    const std::vector<std::string>& lines() const { return lines_; }
    // Error lines only.
    std::vector<std::string> errors() const;
    // True when some error line contains every one of the given pieces.
    bool hasError(std::initializer_list<std::string> pieces) const;

private:
    std::vector<std::string> lines_;
    std::vector<engine::LogLevel> levels_;
    engine::LogSink previous_;
};

// Points FileUtils at tests/fixtures/render, sets the content scale factor to 2 and empties the
// texture and sprite-frame caches before and after each test.
class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace rendertest
