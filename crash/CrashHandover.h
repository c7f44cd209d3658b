#pragma once
// What the fault handler hands to the crash-window process: one plain record, written to a
// private file in one piece and read back whole. It holds only fixed-size fields, so the
// handler fills it without allocating.
#include "platform/symbols/FaultFilter.h"
#include "platform/symbols/LoadedModules.h"
#include "platform/symbols/StackWalk.h"

#include <cstdint>
#include <string>

constexpr int kHandoverFrames = 96;

struct CrashHandover {
    char magic[8];
    uint32_t size; // sizeof(CrashHandover): a record of another build is refused
    uint32_t exceptionCode;
    uint64_t exceptionAddress;
    uint64_t dataAddress;
    uint32_t threadId;
    CONTEXT context;

    int unwoundCount;
    platform::StackFrame unwound[kHandoverFrames];
    int framePointerCount;
    platform::StackFrame framePointers[kHandoverFrames];

    int moduleCount;
    platform::LoadedModule modules[platform::kMaxModules];

    // The application's report lines, when an application object existed.
    uint8_t hasApp;
    uint8_t windowed;
    uint32_t secondsLoaded;
    uint32_t mainThreadId;
    char productName[256];
    char productVersion[128];
};

extern const char kHandoverMagic[8];

// Fills the record from the fault (async-signal-safe).
void FillCrashHandover(const EXCEPTION_POINTERS* pointers, CrashHandover* handover);

// Reads a record written by FillCrashHandover's caller; false for a missing, short or
// foreign file, or one that is not a plain file.
bool ReadCrashHandover(const std::string& path, CrashHandover* handover);
