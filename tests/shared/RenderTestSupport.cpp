/*
 * Gives render tests a log recorder and a fixture that starts and ends each test with no caches
 * and no director. The recorder keeps texts and levels in two parallel vectors, and the error
 * queries walk them together by index.
 */
#include "RenderTestSupport.h"

#include "TestSupport.h"

#include <engine/Director.h>
#include <engine/EngineScope.h>
#include <engine/FileUtils.h>
#include <engine/Ref.h>
#include <engine/SpriteFrameCache.h>
#include <engine/TextureCache.h>

namespace rendertest {

LogCapture::LogCapture() {
    // The sink captures `this`, so it must be put back before the object dies. Nested captures
    // have to end in reverse order, or an older sink would be restored too early.
    previous_ = engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
        lines_.push_back(line);
        levels_.push_back(level);
    });
}

LogCapture::~LogCapture() { engine::setLogSink(previous_); }

std::vector<std::string> LogCapture::errors() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < lines_.size(); ++i)
        if (levels_[i] == engine::LogLevel::Error) out.push_back(lines_[i]);
    return out;
}

// The pieces may stand in any order but must share one line. An empty list matches as soon as
// there is any error line.
bool LogCapture::hasError(std::initializer_list<std::string> pieces) const {
    for (const std::string& line : errors()) {
        bool all = true;
        for (const std::string& piece : pieces) all = all && line.find(piece) != std::string::npos;
        if (all) return true;
    }
    return false;
}

static void resetEngine() {
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::shutdown();
}

void RenderFixture::SetUp() {
    resetEngine();
    engine::FileUtils::getInstance()->setAssetRoots({testsupport::fixturePath("render")});
    engine::FileUtils::getInstance()->setSearchPaths({});
    // This follows resetEngine() because the scale belongs to the director, and shutdown discards
    // the old one.
    engine::Director::getInstance()->setContentScaleFactor(2.0f);
}

void RenderFixture::TearDown() { resetEngine(); }

}  // namespace rendertest
