/*
 * Fills one fixed-size record from a fault and, in the crash-window process, reads it back.
 * Filling takes the registers, two separate stack walks, the module list and a few application
 * fields, all written into the caller's record. Reading accepts a record only when it is whole and
 * has the right magic and size; it then bounds the counts and ends the strings, because the report
 * code uses them as loop limits and C strings.
 */
#include "crash/CrashHandover.h"

#include "framework/ZarnAppBase.h"
#include "platform/win32/PathMap.h"

#include <cstdio>
#include <cstring>

const char kHandoverMagic[8] = {'O', 'V', 'L', 'C', 'R', 'A', 'S', 'H'};

void FillCrashHandover(const EXCEPTION_POINTERS* pointers, CrashHandover* handover)
{
    // Zeroing first leaves hasApp at 0 and both names empty when no application exists, and keeps
    // stale memory out of unused array slots.
    std::memset(static_cast<void*>(handover), 0, sizeof(*handover));
    std::memcpy(handover->magic, kHandoverMagic, sizeof(kHandoverMagic));
    handover->size = sizeof(CrashHandover);
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    handover->exceptionCode = record.ExceptionCode;
    handover->exceptionAddress = reinterpret_cast<uint64_t>(record.ExceptionAddress);
    handover->dataAddress = record.ExceptionInformation[1];
    handover->threadId = platform::FaultThreadId();
    handover->context = *pointers->ContextRecord;

    const CONTEXT& context = handover->context;
    if (handover->exceptionCode == EXCEPTION_UNCAUGHT_CPP) {
        // Not in a signal handler: the walk starts above this record's makers.
        handover->unwoundCount = platform::WalkStackByUnwinder(0, 2, handover->unwound, kHandoverFrames);
    } else {
        handover->unwoundCount = platform::WalkStackByUnwinder(context.Rip, 0, handover->unwound, kHandoverFrames);
    }
    handover->framePointerCount =
        platform::WalkStackByFramePointers(context.Rip, context.Rbp, handover->framePointers, kHandoverFrames);
    handover->moduleCount = platform::CopyLoadedModules(handover->modules, platform::kMaxModules);

    // Plain reads of fields fixed after start-up: nothing here allocates or locks.
    if (ZarnAppBase* app = gCrashApp.load()) {
        handover->hasApp = 1;
        handover->windowed = app->windowed;
        // The tick difference is cut to whole seconds: 12999 gives 12.
        handover->secondsLoaded = (platform::FaultTickCount() - app->startTick) / 1000;
        handover->mainThreadId = app->mainThreadId;
        platform::FaultCopyText(handover->productName, sizeof(handover->productName), app->productName.data(),
                                app->productName.size());
        platform::FaultCopyText(handover->productVersion, sizeof(handover->productVersion),
                                app->productVersion.data(), app->productVersion.size());
    }
}

bool ReadCrashHandover(const std::string& path, CrashHandover* handover)
{
    FILE* file = platform::OpenStream(path, "rb"); // a plain file only: a FIFO would never end
    if (!file)
        return false;
    const size_t read = std::fread(handover, 1, sizeof(*handover), file);
    std::fclose(file);
    // The length is tested first, since after a short read the fields may still hold whatever the
    // caller's memory held.
    if (read != sizeof(*handover) || std::memcmp(handover->magic, kHandoverMagic, sizeof(kHandoverMagic)) != 0 ||
        handover->size != sizeof(CrashHandover))
        return false;
    // Counts come from another process: keep them inside the arrays.
    auto clamp = [](int value, int limit) { return value < 0 ? 0 : value > limit ? limit : value; };
    // A count of 500 becomes 96 here, and -1 becomes 0.
    handover->unwoundCount = clamp(handover->unwoundCount, kHandoverFrames);
    handover->framePointerCount = clamp(handover->framePointerCount, kHandoverFrames);
    handover->moduleCount = clamp(handover->moduleCount, platform::kMaxModules);
    for (int i = 0; i < handover->moduleCount; ++i) {
        platform::LoadedModule& module = handover->modules[i];
        // Without a forced end, a path that fills its array would let the strlen in
        // GetLogicalAddress run on into the next field.
        module.path[sizeof(module.path) - 1] = 0;
        module.segmentCount = clamp(module.segmentCount, platform::kMaxModuleSegments);
    }
    handover->productName[sizeof(handover->productName) - 1] = 0;
    handover->productVersion[sizeof(handover->productVersion) - 1] = 0;
    return true;
}
