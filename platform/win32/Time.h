#pragma once
// Win32 stand-in, time: GetTickCount, timeGetTime, the performance counter and Sleep all read
// one monotonic clock, which tests can replace with a manual clock.
// Not provided: wall-clock calls (the runtime's time functions are used for those).
#include "platform/win32/WinTypes.h"

typedef UINT MMRESULT;
#define TIMERR_NOERROR 0

DWORD GetTickCount();
DWORD timeGetTime();
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency); // ticks per second
void Sleep(DWORD milliseconds);
MMRESULT timeBeginPeriod(UINT period);
MMRESULT timeEndPeriod(UINT period);

namespace platform {

// Nanoseconds on the active clock (monotonic; the manual clock when one is installed).
uint64_t ClockNowNs();

// Sleeps until the milliseconds of timeGetTime move on (the manual clock, when Sleep advances
// it, is moved there), for a wait shorter than Sleep can name.
void SleepToNextMillisecond();

// Test hooks. With the manual clock, time moves only through AdvanceManualClock, or through
// Sleep when sleepAdvances is set (Sleep then returns at once).
void UseManualClock(uint64_t startMs, bool sleepAdvances = false);
void AdvanceManualClock(uint64_t milliseconds);
void UseRealClock();
bool IsManualClock();

} // namespace platform
