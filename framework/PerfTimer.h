#pragma once
#include <cstdint>

extern int64_t gTickRate;

// The time-stamp counter: rdtsc on x86-64, the monotonic clock in nanoseconds elsewhere.
uint64_t ReadTimeStampCounter();
int64_t MeasureTickRate();
int64_t GetTickRate(); // never 0

// A millisecond stopwatch over the performance counter.
class PerfTimer {
public:
    int64_t startCount = 0;
    double durationMs = 0.0;
    bool running = false;

    void Start();
    void Update();
    void Stop();
    double GetDuration();
};

extern PerfTimer gPerfTimer;
