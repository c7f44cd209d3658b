/*
 * Declares the profiler's event and record types, its shared state and its entry points; a pair of
 * events per section is folded into one record per name.
 */
#pragma once
#include "framework/CriticalSection.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct ProfileEvent {
    // Only the pointer is kept, and it also becomes the map key, so the text must outlive the
    // records.
    const char* name;
    uint64_t ticks;
    bool enter;
};

struct ProfilerRecord {
    uint64_t startTicks = 0;
    uint64_t totalTicks = 0;
    double totalMs = 0.0;
    double longest = 0.0; // ticks while profiling, milliseconds after the stop
    // Enters not yet left; time is added when this returns to 0.
    int32_t depth = 0;
    int32_t calls = 0;
};

struct ProfilerNameLess {
    bool operator()(const char* a, const char* b) const;
};

extern CriticalSection gProfilerLock;
extern bool gProfiling;
extern uint64_t gProfileStartTicks;
extern uint64_t gProfileOverheadTicks;
extern double gProfileTotalMs;
extern std::vector<ProfileEvent> gProfileEvents;
// Slots in use in gProfileEvents; entries beyond it are stale.
extern int32_t gProfileEventCount;
extern std::map<const char*, ProfilerRecord, ProfilerNameLess> gProfileRecords;

bool IsProfiling();
void StartProfiling();
void StopProfiling();
std::string GetProfileReport();
void ProcessProfileEvent(const ProfileEvent& event);
void FlushProfileEvents();
// Record a section's entry and exit while profiling; name must have static lifetime.
void ProfileEnter(const char* name);
void ProfileLeave(const char* name);
