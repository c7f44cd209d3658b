/*
 * Turns POSIX signal data into Windows exception codes, probes memory, walks a stack by frame
 * pointers and resolves an address to a module and symbol, and compares each result with a known
 * one. The first two tests feed in fixed numbers and hand-built frames, so they need no real
 * fault. The last one works on the running test program: it refreshes the module list, copies it,
 * finds the module of a known function and looks that function up by its offset from the module's
 * base. Each of those steps needs the result of the one before.
 */
#include "platform/symbols/FaultFilter.h"
#include "platform/symbols/LoadedModules.h"
#include "platform/symbols/StackWalk.h"
#include "platform/symbols/Symbols.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>

namespace {

TEST(FaultFilter, SignalsMapOntoExceptionCodes)
{
    struct Case {
        int signal;
        int code;
        // SIGSEGV with SEGV_MAPERR appears twice in the table: this flag alone turns an access
        // violation into a stack overflow.
        bool guard;
        DWORD expected;
    } cases[] = {
        {SIGSEGV, SEGV_MAPERR, false, EXCEPTION_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_ACCERR, false, EXCEPTION_ACCESS_VIOLATION},
        {SIGSEGV, SEGV_MAPERR, true, EXCEPTION_STACK_OVERFLOW},
        {SIGBUS, BUS_ADRALN, false, EXCEPTION_DATATYPE_MISALIGNMENT},
        {SIGBUS, BUS_ADRERR, false, EXCEPTION_IN_PAGE_ERROR},
        {SIGFPE, FPE_INTDIV, false, EXCEPTION_INT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_INTOVF, false, EXCEPTION_INT_OVERFLOW},
        {SIGFPE, FPE_FLTDIV, false, EXCEPTION_FLT_DIVIDE_BY_ZERO},
        {SIGFPE, FPE_FLTOVF, false, EXCEPTION_FLT_OVERFLOW},
        {SIGFPE, FPE_FLTUND, false, EXCEPTION_FLT_UNDERFLOW},
        {SIGFPE, FPE_FLTRES, false, EXCEPTION_FLT_INEXACT_RESULT},
        {SIGFPE, FPE_FLTINV, false, EXCEPTION_FLT_INVALID_OPERATION},
        {SIGFPE, FPE_FLTSUB, false, EXCEPTION_ARRAY_BOUNDS_EXCEEDED},
        {SIGILL, ILL_PRVOPC, false, EXCEPTION_PRIV_INSTRUCTION},
        {SIGILL, ILL_PRVREG, false, EXCEPTION_PRIV_INSTRUCTION},
        {SIGILL, ILL_ILLOPC, false, EXCEPTION_ILLEGAL_INSTRUCTION},
        {SIGTRAP, TRAP_BRKPT, false, EXCEPTION_BREAKPOINT},
        {SIGTRAP, TRAP_TRACE, false, EXCEPTION_SINGLE_STEP},
        {SIGABRT, SI_TKILL, false, EXCEPTION_PROGRAM_ABORT},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::ExceptionCodeForSignal(c.signal, c.code, c.guard), c.expected)
            << "signal " << c.signal << " code " << c.code;
    }
}

TEST(FaultFilter, ReadableProbeAndFramePointerWalk)
{
    int local = 5;
    EXPECT_TRUE(platform::FaultIsReadable(&local, sizeof(local)));
    // Address 16 lies in the first page, which is normally unmapped, so the probe has to answer
    // false instead of faulting.
    EXPECT_FALSE(platform::FaultIsReadable(reinterpret_cast<const void*>(16), 8));

    // An unreadable first frame gives the first line only.
    platform::StackFrame frames[8];
    EXPECT_EQ(platform::WalkStackByFramePointers(0x1234, 16, frames, 8), 1);
    EXPECT_EQ(frames[0].pc, 0x1234u);
    EXPECT_EQ(frames[0].frame, 16u);

    // A chain of two frames that ends at a frame pointing below itself.
    alignas(16) uint64_t outer[2] = {0, 0x2222};
    // Word 0 of a frame holds the caller's frame pointer and word 1 the return address, so inner
    // leads to outer.
    alignas(16) uint64_t inner[2] = {reinterpret_cast<uint64_t>(outer), 0x1111};
    // The compiler may place the two arrays in either order, so the expected result is chosen at
    // run time.
    const bool outerAbove = reinterpret_cast<uint64_t>(outer) > reinterpret_cast<uint64_t>(inner);
    // Entry 0 is the given pair; entry 1 takes 0x1111 from inner[1] and its frame from inner[0].
    // The 0 in outer[0] is not above outer, so 0x2222 is not reported.
    const int count = platform::WalkStackByFramePointers(0x1000, reinterpret_cast<uint64_t>(inner), frames, 8);
    if (outerAbove) {
        ASSERT_EQ(count, 2);
        EXPECT_EQ(frames[1].pc, 0x1111u);
        EXPECT_EQ(frames[1].frame, reinterpret_cast<uint64_t>(outer));
    } else {
        EXPECT_EQ(count, 1); // a next frame that is not above the current one ends the walk
    }
}

TEST(FaultFilter, ModulesAndSymbolsOfTheRunningProgram)
{
    platform::RefreshLoadedModules();
    static platform::LoadedModule modules[platform::kMaxModules];
    const int count = platform::CopyLoadedModules(modules, platform::kMaxModules);
    ASSERT_GT(count, 1);
    const uint64_t address = reinterpret_cast<uint64_t>(&platform::ExceptionCodeForSignal);
    uint32_t segment = 0;
    uint32_t offset = 0;
    // The result points into the array passed in, not to a copy.
    const platform::LoadedModule* module = platform::FindModuleForAddress(modules, count, address, &segment, &offset);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module, &modules[0]); // the program itself
    EXPECT_GE(segment, 1u);
    EXPECT_EQ(platform::FindModuleForAddress(modules, count, 16, &segment, &offset), nullptr);

    std::string name;
    // Starts at 99 so that the later check for 0 proves the lookup wrote it.
    uint64_t displacement = 99;
    ASSERT_TRUE(platform::LookupSymbol(module->path, address - module->base, &name, &displacement));
    EXPECT_EQ(displacement, 0u);
    char readable[256];
    ASSERT_GT(UnDecorateSymbolName(name.c_str(), readable, sizeof(readable), 0), 0u);
    EXPECT_STREQ(readable, "platform::ExceptionCodeForSignal(int, int, bool)");
    // A plain C name has no decoration to undo, and the function reports that with 0.
    EXPECT_EQ(UnDecorateSymbolName("main", readable, sizeof(readable), 0), 0u);
    EXPECT_EQ(UnDecorateSymbolName(name.c_str(), readable, 4, 0), 0u); // too small a buffer
}

} // namespace
