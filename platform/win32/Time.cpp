/*
 * Serves tick counts, the performance counter and sleeps from one nanosecond count, read through
 * ClockNowNs, which picks the monotonic system clock or a stored manual value. The state is three
 * atomics, so one thread can read the clock while another moves it. Sleeps follow the same switch:
 * on the manual clock they add to the stored value or just yield, and do not block.
 */
#include "platform/win32/Time.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <time.h>

namespace {
std::atomic<bool> gManual{false};
std::atomic<bool> gSleepAdvances{false};
std::atomic<uint64_t> gManualNs{0};

uint64_t RealNowNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}
} // namespace

namespace platform {

uint64_t ClockNowNs() { return gManual.load() ? gManualNs.load() : RealNowNs(); }

void UseManualClock(uint64_t startMs, bool sleepAdvances)
{
    gManualNs = startMs * 1000000ull;
    gSleepAdvances = sleepAdvances;
    // Set last, so a thread that sees the manual clock switched on also sees its start value.
    gManual = true;
}

void AdvanceManualClock(uint64_t milliseconds) { gManualNs += milliseconds * 1000000ull; }

void SleepToNextMillisecond()
{
    // The rest lies between 1 and 1000000: at 5300000 ns it is 700000, and exactly on a boundary
    // it is a whole millisecond.
    const uint64_t rest = 1000000ull - ClockNowNs() % 1000000ull;
    if (gManual.load()) {
        if (gSleepAdvances.load())
            gManualNs += rest;
        else
            std::this_thread::yield();
        return;
    }
    std::this_thread::sleep_for(std::chrono::nanoseconds(rest));
}
void UseRealClock() { gManual = false; }
bool IsManualClock() { return gManual.load(); }

} // namespace platform

// Milliseconds wrap at 32 bits, as the platform's do.
DWORD GetTickCount() { return static_cast<DWORD>(platform::ClockNowNs() / 1000000ull); }
DWORD timeGetTime() { return GetTickCount(); }

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    count->QuadPart = static_cast<LONGLONG>(platform::ClockNowNs());
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    // One tick is one nanosecond, matching the unscaled count above.
    frequency->QuadPart = 1000000000ll;
    return TRUE;
}

void Sleep(DWORD milliseconds)
{
    if (gManual.load()) {
        if (gSleepAdvances.load())
            platform::AdvanceManualClock(milliseconds);
        else
            std::this_thread::yield();
        return;
    }
    if (milliseconds == 0)
        std::this_thread::yield();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }
