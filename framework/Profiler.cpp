/*
 * Measures how long named sections run. ProfileEnter and ProfileLeave only append a stamped event
 * to a buffer; FlushProfileEvents later replays the buffer in order into one record per name.
 * StartProfiling clears the previous run, StopProfiling flushes and converts ticks to
 * milliseconds, and GetProfileReport is meaningful after that. Buffer and records are changed
 * under gProfilerLock.
 */
#include "framework/Profiler.h"

#include "framework/PerfTimer.h"
#include "framework/StringUtils.h"
#include "platform/win32/Runtime.h"

// Names are compared by text, ignoring case, so equal literals at different addresses share a
// record, and the report comes out in this order.
bool ProfilerNameLess::operator()(const char* a, const char* b) const { return _stricmp(a, b) < 0; }

CriticalSection gProfilerLock;
bool gProfiling = false;
uint64_t gProfileStartTicks = 0;
uint64_t gProfileOverheadTicks = 0;
double gProfileTotalMs = 0.0;
std::vector<ProfileEvent> gProfileEvents;
int32_t gProfileEventCount = 0;
std::map<const char*, ProfilerRecord, ProfilerNameLess> gProfileRecords;

bool IsProfiling() { return gProfiling; }

void StartProfiling()
{
    ScopedLock lock(gProfilerLock);
    gProfileRecords.clear();
    gProfileEventCount = 0;
    gProfileOverheadTicks = 0;
    gProfiling = true;
    // Read last, so that clearing the old records is not counted.
    gProfileStartTicks = ReadTimeStampCounter();
}

void ProcessProfileEvent(const ProfileEvent& event)
{
    if (event.enter) {
        ProfilerRecord& record = gProfileRecords[event.name];
        ++record.calls;
        // Only the outermost entry starts the clock, so recursion is not counted twice: enters at
        // 100 and 110 with leaves at 140 and 150 give 2 calls and 50 ticks.
        if (++record.depth == 1)
            record.startTicks = event.ticks;
        return;
    }
    auto it = gProfileRecords.find(event.name);
    // A leave without a record, such as for a section entered before profiling began, is dropped.
    if (it == gProfileRecords.end())
        return;
    ProfilerRecord& record = it->second;
    if (--record.depth == 0) {
        uint64_t d = event.ticks - record.startTicks;
        record.totalTicks += d;
        if (static_cast<double>(d) > record.longest)
            record.longest = static_cast<double>(d);
    }
}

void FlushProfileEvents()
{
    ScopedLock lock(gProfilerLock);
    uint64_t start = ReadTimeStampCounter();
    for (int32_t i = 0; i < gProfileEventCount; ++i)
        ProcessProfileEvent(gProfileEvents[static_cast<size_t>(i)]);
    gProfileEventCount = 0;
    gProfileOverheadTicks += ReadTimeStampCounter() - start;
}

void StopProfiling()
{
    ScopedLock lock(gProfilerLock);
    uint64_t stop = ReadTimeStampCounter();
    // This takes gProfilerLock again while it is held, so the lock must be re-entrant. A section
    // still open now keeps its call count but gains no time for the open span.
    FlushProfileEvents();
    gProfiling = false;
    double rate = static_cast<double>(GetTickRate());
    gProfileTotalMs = static_cast<double>(stop - gProfileOverheadTicks - gProfileStartTicks) * 1000.0 / rate;
    for (auto& [name, record] : gProfileRecords) {
        record.totalMs = static_cast<double>(record.totalTicks) * 1000.0 / rate;
        // Converted in place, so each start must be matched by a single stop.
        record.longest = record.longest * 1000.0 / rate;
    }
}

std::string GetProfileReport()
{
    std::string report = StrFormat("Total Time: %.2f\n", gProfileTotalMs);
    for (const auto& [name, record] : gProfileRecords) {
        // Nested sections each count their full time, so the shares can add up to more than 100.
        double share = gProfileTotalMs != 0.0 ? record.totalMs / gProfileTotalMs * 100.0 : 0.0;
        double average = record.calls != 0 ? record.totalMs / record.calls : 0.0;
        report += StrFormat("%s (%d calls, %%%.2f time): %.2f (%.2f avg, %.2f longest)\n", name,
                            record.calls, share, record.totalMs, average, record.longest);
    }
    return report;
}

namespace {
void AppendEvent(const char* name, bool enter)
{
    // Stamped before taking the lock, so a wait for it does not delay the recorded time.
    uint64_t ticks = ReadTimeStampCounter();
    ScopedLock lock(gProfilerLock);
    if (!gProfiling)
        return;
    // The vector's size is its room and gProfileEventCount its fill: 1024 slots at first, then
    // doubled. A flush resets only the count, so the room is reused.
    if (static_cast<size_t>(gProfileEventCount) >= gProfileEvents.size())
        gProfileEvents.resize(gProfileEvents.empty() ? 1024 : gProfileEvents.size() * 2);
    gProfileEvents[static_cast<size_t>(gProfileEventCount++)] = ProfileEvent{name, ticks, enter};
}
} // namespace

void ProfileEnter(const char* name) { AppendEvent(name, true); }
void ProfileLeave(const char* name) { AppendEvent(name, false); }
