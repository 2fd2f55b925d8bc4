#include <engine/Platform.h>

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <thread>

namespace {

// The kernel's struct sched_attr, as sched_getattr fills it.
struct SchedAttr {
    uint32_t size;
    uint32_t schedPolicy;
    uint64_t schedFlags;
    int32_t schedNice;
    uint32_t schedPriority;
    uint64_t schedRuntime;
    uint64_t schedDeadline;
    uint64_t schedPeriod;
};

SchedAttr currentAttributes() {
    SchedAttr attr{};
    EXPECT_EQ(0, syscall(SYS_sched_getattr, 0, &attr, sizeof attr, 0));
    return attr;
}

// Each case runs on a thread of its own: the test process's threads keep their attributes.
void onOwnThread(const std::function<void()>& body) { std::thread(body).join(); }

TEST(ShortTimeSlicesTest, KeepsTheThreadsNiceValueAndPolicy) {
    onOwnThread([] {
        ASSERT_EQ(0, setpriority(PRIO_PROCESS, 0, 7));
        EXPECT_TRUE(engine::requestShortTimeSlices());
        errno = 0;
        EXPECT_EQ(7, getpriority(PRIO_PROCESS, 0));
        EXPECT_EQ(0, errno);
        EXPECT_EQ(SCHED_OTHER, sched_getscheduler(0));
    });
}

TEST(ShortTimeSlicesTest, AsksForASliceTheKernelReportsBackOrIgnores) {
    onOwnThread([] {
        const uint64_t before = currentAttributes().schedRuntime;
        ASSERT_TRUE(engine::requestShortTimeSlices());
        const uint64_t after = currentAttributes().schedRuntime;
        // A kernel with custom slices reports the one asked for; an older one reports none.
        if (after == before) GTEST_SKIP() << "this kernel has no custom slices for normal threads";
        EXPECT_EQ(300000u, after);
        // Threads started afterwards inherit it.
        uint64_t inherited = 0;
        std::thread([&inherited] { inherited = currentAttributes().schedRuntime; }).join();
        EXPECT_EQ(after, inherited);
    });
}

TEST(ShortTimeSlicesTest, LeavesAThreadUnderAnotherPolicyAsItIs) {
    onOwnThread([] {
        const sched_param param{};
        ASSERT_EQ(0, sched_setscheduler(0, SCHED_BATCH, &param));
        const uint64_t before = currentAttributes().schedRuntime;
        EXPECT_FALSE(engine::requestShortTimeSlices());
        EXPECT_EQ(SCHED_BATCH, sched_getscheduler(0));
        EXPECT_EQ(before, currentAttributes().schedRuntime);
    });
}

}  // namespace
