/*
 * Checks the lock, the timers and the profiler. Timer tests replace the clock with a manual one,
 * and the nesting test feeds hand-made events with fixed ticks, so their results are exact; the
 * others run on real time and check limits or text. Profiler records and the clock choice are
 * global, so tests clear or restore them where it matters.
 */
#include "framework/CriticalSection.h"
#include "framework/PerfTimer.h"
#include "framework/Profiler.h"

#include "platform/win32/Time.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <thread>

TEST(Locks, CriticalSectionIsReentrantAndExcludesOthers)
{
    CriticalSection cs;
    {
        ScopedLock outer(cs);
        ScopedLock inner(cs);
        // Starts at the opposite of the expected result, so the check cannot pass unless the
        // thread really stored its answer. A second thread is needed because the owner could
        // simply enter again.
        std::atomic<bool> otherGot{true};
        std::thread t([&] {
            otherGot = cs.TryEnter();
            if (otherGot)
                cs.Leave();
        });
        // Joining inside the block keeps both locks held during the attempt and makes the result
        // ready to read.
        t.join();
        EXPECT_FALSE(otherGot);
    }
    std::atomic<bool> otherGot{false};
    std::thread t([&] {
        otherGot = cs.TryEnter();
        if (otherGot)
            cs.Leave();
    });
    t.join();
    EXPECT_TRUE(otherGot);
}

TEST(Timers, TickRateIsNeverZero)
{
    EXPECT_GT(GetTickRate(), 0);
    EXPECT_EQ(GetTickRate(), gTickRate);
}

TEST(Timers, PerfTimerFreezesAtStop)
{
    platform::UseManualClock(1000);
    PerfTimer timer;
    EXPECT_EQ(timer.GetDuration(), 0.0);
    timer.Start();
    platform::AdvanceManualClock(25);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 25.0);
    timer.Stop();
    platform::AdvanceManualClock(100);
    EXPECT_DOUBLE_EQ(timer.GetDuration(), 25.0);
    // The manual clock is process-wide, so leaving it on would freeze time for later tests.
    platform::UseRealClock();
}

TEST(Profiler, StopWithoutEventsReportsOnlyTheTotal)
{
    StartProfiling();
    EXPECT_TRUE(IsProfiling());
    StopProfiling();
    EXPECT_FALSE(IsProfiling());
    std::string report = GetProfileReport();
    EXPECT_EQ(report.rfind("Total Time: ", 0), 0u);
    // The sole newline is the last character, so the report is a single line.
    EXPECT_EQ(report.find('\n'), report.size() - 1);
    EXPECT_GE(gProfileTotalMs, 0.0);
    EXPECT_LT(gProfileTotalMs, 1000.0);
}

TEST(Profiler, NestedEntriesCountCallsAndOneInterval)
{
    gProfileRecords.clear();
    // The depth goes 1, 2, 1, 0 over these events. Time is added when the outermost entry leaves,
    // 400 - 100 = 300, and the inner 150 to 170 is not counted twice, though both entries count as
    // calls.
    ProcessProfileEvent({"Draw", 100, true});
    ProcessProfileEvent({"draw", 150, true}); // names compare without case
    ProcessProfileEvent({"Draw", 170, false});
    ProcessProfileEvent({"Draw", 400, false});
    ProcessProfileEvent({"Unknown", 500, false}); // a leave without a record is ignored
    ASSERT_EQ(gProfileRecords.size(), 1u);
    const ProfilerRecord& r = gProfileRecords.begin()->second;
    EXPECT_EQ(r.calls, 2);
    EXPECT_EQ(r.depth, 0);
    EXPECT_EQ(r.totalTicks, 300u);
    EXPECT_DOUBLE_EQ(r.longest, 300.0);
}

TEST(Profiler, RecordedSectionsAppearInTheReport)
{
    StartProfiling();
    ProfileEnter("Update");
    ProfileLeave("Update");
    ProfileEnter("Update");
    ProfileLeave("Update");
    StopProfiling();
    ProfileEnter("Ignored"); // not profiling any more
    std::string report = GetProfileReport();
    // Matches just up to the percent sign, since the figures after it depend on real time.
    EXPECT_NE(report.find("Update (2 calls, %"), std::string::npos) << report;
    EXPECT_EQ(report.find("Ignored"), std::string::npos);
}
