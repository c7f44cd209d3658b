#pragma once
// Symbol-library stand-in, the loaded objects of the process (the program and its shared
// libraries) with their load bases and loadable segments, kept in a fixed table that the
// fault handler can read without allocating. The table is built when the fault filter is
// installed and refreshed whenever the platform starts a thread (libraries opened later
// are then seen).
// Not provided: unloading notices (a library closed later keeps its row until a refresh).
#include <cstdint>

namespace platform {

constexpr int kMaxModuleSegments = 12;
constexpr int kMaxModules = 160;

struct ModuleSegment {
    uint64_t start = 0; // address in the object file's own numbering (p_vaddr)
    uint64_t size = 0;  // the larger of the file and memory sizes
};

struct LoadedModule {
    char path[512] = {};
    uint64_t base = 0; // load address: a file address plus base is a run-time address
    int segmentCount = 0;
    ModuleSegment segments[kMaxModuleSegments];
};

// Rebuilds the table (not async-signal-safe: it walks the loader's list).
void RefreshLoadedModules();
// The table as last built; async-signal-safe. Copies at most capacity rows.
int CopyLoadedModules(LoadedModule* modules, int capacity);

// The row that holds the run-time address, with the 1-based index of its segment and the
// offset inside it; null when no segment of any row holds it.
const LoadedModule* FindModuleForAddress(const LoadedModule* modules, int count, uint64_t address,
                                         uint32_t* segment, uint32_t* offset);

} // namespace platform
