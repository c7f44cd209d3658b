/*
 * Provides two clocks: a raw tick counter with its measured rate, and a stopwatch over the
 * performance counter. Raw ticks have no fixed unit, so a difference of two readings becomes
 * seconds only when divided by GetTickRate.
 */
#include "framework/PerfTimer.h"

#include "platform/win32/Threads.h"
#include "platform/win32/Time.h"

int64_t gTickRate = 0;
PerfTimer gPerfTimer;

uint64_t ReadTimeStampCounter()
{
#if defined(__x86_64__) || defined(__i386__)
    return __builtin_ia32_rdtsc();
#else
    return platform::ClockNowNs();
#endif
}

// Spins for a hundredth of a second and scales up: 30,000,000 ticks in that time give a rate of
// 3,000,000,000 per second.
int64_t MeasureTickRate()
{
    HANDLE thread = GetCurrentThread();
    int oldPriority = GetThreadPriority(thread);
    SetThreadPriority(thread, THREAD_PRIORITY_HIGHEST);

    LARGE_INTEGER frequency;
    // A manual test clock never advances while this thread spins: treat it as no counter.
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0 || platform::IsManualClock()) {
        SetThreadPriority(thread, oldPriority);
        return 0;
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const int64_t target = now.QuadPart + frequency.QuadPart / 100;

    uint64_t before = ReadTimeStampCounter();
    do {
        QueryPerformanceCounter(&now);
    } while (now.QuadPart < target);
    uint64_t after = ReadTimeStampCounter();

    SetThreadPriority(thread, oldPriority);
    return static_cast<int64_t>(after - before) * 100;
}

int64_t GetTickRate()
{
    if (gTickRate == 0) {
        gTickRate = MeasureTickRate();
        // A failed measurement is stored as 1, which keeps divisions by the rate valid and avoids
        // measuring again.
        if (gTickRate <= 0)
            gTickRate = 1;
    }
    return gTickRate;
}

void PerfTimer::Start()
{
    running = true;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    startCount = now.QuadPart;
}

void PerfTimer::Update()
{
    LARGE_INTEGER now;
    LARGE_INTEGER frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    durationMs = static_cast<double>((now.QuadPart - startCount) * 1000) /
                 static_cast<double>(frequency.QuadPart);
}

void PerfTimer::Stop()
{
    // A second Stop leaves the duration as it was.
    if (running) {
        Update();
        running = false;
    }
}

double PerfTimer::GetDuration()
{
    // While running, each call measures afresh from startCount; afterwards the stored value is
    // returned.
    if (running)
        Update();
    return durationMs;
}
