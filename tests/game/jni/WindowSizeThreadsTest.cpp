// The host's windowSizeX / windowSizeY natives called from another thread, as a phone's UI thread
// does, throughout a run: before launch, while a stage plays, across frame size changes and after
// the director has gone. Every value read must be one the game thread published, and the pair
// read in one call must belong to one size.
#include <engine/Director.h>
#include <engine/View.h>
#include <gtest/gtest.h>
#include <jni.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "AppWorld.h"
#include "play/GameScene.h"

extern "C" {
JNIEXPORT jfloat JNICALL Java_com_vornack_game_VornackHost_windowSizeX(JNIEnv*, jclass);
JNIEXPORT jfloat JNICALL Java_com_vornack_game_VornackHost_windowSizeY(JNIEnv*, jclass);
}

namespace {

using engine::Size;

// The win sizes the test makes the game thread publish, in order: none, the launch at 640 x 1136
// (the game's design width 320), then design widths and frames changed one at a time. A read that
// paired a width with another size's height would match none of them.
const std::array<Size, 6> SIZES = {{{0, 0}, {320, 568}, {480, 852}, {480, 222}, {320, 148}, {320, 694}}};

// Reads both natives and the published pair as fast as it can until stopped, counting the reads
// of each shape and keeping whatever matched none.
class Reader {
public:
    Reader() : thread_([this] { run(); }) {}
    ~Reader() { stop(); }

    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    // Waits until the reader has seen SIZES[index] (it runs concurrently with the game).
    bool waitFor(size_t index) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        const unsigned before = seen_[index];
        while (seen_[index] < before + 100) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::yield();
        }
        return true;
    }
    unsigned long reads() const { return reads_; }
    const std::vector<std::string>& strays() const { return strays_; }  // after stop()

private:
    void run() {
        while (!stop_) {
            const float x = Java_com_vornack_game_VornackHost_windowSizeX(nullptr, nullptr);
            const float y = Java_com_vornack_game_VornackHost_windowSizeY(nullptr, nullptr);
            const Size pair = engine::Director::getPublishedWinSize();
            ++reads_;
            const auto known = [](auto same) { return std::find_if(SIZES.begin(), SIZES.end(), same) != SIZES.end(); };
            if (!known([x](const Size& s) { return s.width == x; }) ||
                !known([y](const Size& s) { return s.height == y; }))
                remember("natives " + std::to_string(x) + " x " + std::to_string(y));
            const auto size = std::find(SIZES.begin(), SIZES.end(), pair);
            if (size == SIZES.end()) {
                remember("pair " + std::to_string(pair.width) + " x " + std::to_string(pair.height));
            } else {
                ++seen_[static_cast<size_t>(size - SIZES.begin())];
            }
        }
    }
    void remember(const std::string& what) {
        if (strays_.size() < 10) strays_.push_back(what);
    }

    std::atomic<bool> stop_{false};
    std::array<std::atomic<unsigned>, SIZES.size()> seen_{};
    std::atomic<unsigned long> reads_{0};
    std::vector<std::string> strays_;  // written by the reader only; read after the join
    std::thread thread_;
};

TEST(WindowSizeThreads, AnotherThreadReadsOnlyPublishedSizesThroughoutARun) {
    engine::Director::destroyInstance();
    Reader reader;
    ASSERT_TRUE(reader.waitFor(0)) << "nothing launched: 0 x 0";
    {
        GameApplication::setStartStage(1);
        apptest::AppWorld world({640, 1136});
        ASSERT_TRUE(world.launched());
        ASSERT_TRUE(reader.waitFor(1)) << "launched at 640 x 1136";
        world.step(30);
        world.tap({160, 300});
        world.step(240);
        GameScene* scene = GameScene::sharedGameScene();
        ASSERT_NE(scene, nullptr);
        EXPECT_TRUE(scene->getIsGameStart()) << "the reads overlapped a run";

        engine::View* view = engine::Director::getInstance()->getOpenGLView();
        ASSERT_NE(view, nullptr);
        const std::function<void()> changes[] = {
            [view] { view->setDesignResolutionSize(480, 320, engine::ResolutionPolicy::FixedWidth); },
            [view] {
                view->setFrameSize({2340, 1080});
            },
            [view] { view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth); },
            [view] {
                view->setFrameSize({1080, 2340});
            },
        };
        for (size_t i = 0; i < std::size(changes); ++i) {
            changes[i]();
            ASSERT_TRUE(reader.waitFor(i + 2)) << SIZES[i + 2].width << " x " << SIZES[i + 2].height;
            world.step(30);
        }
    }
    ASSERT_TRUE(reader.waitFor(0)) << "the director has gone: 0 x 0 again";
    reader.stop();
    EXPECT_EQ(reader.strays(), std::vector<std::string>{});
    EXPECT_GT(reader.reads(), 500u);
}

}  // namespace
