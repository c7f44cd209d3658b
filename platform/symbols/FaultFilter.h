#pragma once
// Win32 stand-in, the unhandled-exception filter: SetUnhandledExceptionFilter over the fault
// signals SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP and SIGABRT and the C++ terminate handler.
// The filter runs inside the signal handler, on the faulting thread's alternate signal stack,
// so it may only do async-signal-safe work (every helper below is). One fault is reported per
// process: a second faulting thread blocks for good. When the filter returns, the signal
// disposition found at installation is put back and the signal raised again, so the process
// ends as it would have; after an uncaught C++ exception the process aborts.
// Threads started through _beginthread get an alternate stack of their own.
// Not provided: continuing after a fault (EXCEPTION_CONTINUE_EXECUTION), vectored handlers,
// nested exception records, SetErrorMode (there is no system fault box here).
#include "platform/win32/WinTypes.h"

#include <cstddef>
#include <cstdint>

#define EXCEPTION_CONTINUE_SEARCH 0

#define EXCEPTION_BREAKPOINT 0x80000003u
#define EXCEPTION_SINGLE_STEP 0x80000004u
#define EXCEPTION_DATATYPE_MISALIGNMENT 0x80000002u
#define EXCEPTION_ACCESS_VIOLATION 0xC0000005u
#define EXCEPTION_IN_PAGE_ERROR 0xC0000006u
#define EXCEPTION_ILLEGAL_INSTRUCTION 0xC000001Du
#define EXCEPTION_ARRAY_BOUNDS_EXCEEDED 0xC000008Cu
#define EXCEPTION_FLT_DENORMAL_OPERAND 0xC000008Du
#define EXCEPTION_FLT_DIVIDE_BY_ZERO 0xC000008Eu
#define EXCEPTION_FLT_INEXACT_RESULT 0xC000008Fu
#define EXCEPTION_FLT_INVALID_OPERATION 0xC0000090u
#define EXCEPTION_FLT_OVERFLOW 0xC0000091u
#define EXCEPTION_FLT_UNDERFLOW 0xC0000093u
#define EXCEPTION_INT_DIVIDE_BY_ZERO 0xC0000094u
#define EXCEPTION_INT_OVERFLOW 0xC0000095u
#define EXCEPTION_PRIV_INSTRUCTION 0xC0000096u
#define EXCEPTION_STACK_OVERFLOW 0xC00000FDu
// Our own codes, absent from every name table: abort() and an uncaught C++ exception.
#define EXCEPTION_PROGRAM_ABORT 0xE0000001u
#define EXCEPTION_UNCAUGHT_CPP 0xE0000002u

#define EXCEPTION_MAXIMUM_PARAMETERS 15

typedef struct _EXCEPTION_RECORD {
    DWORD ExceptionCode;
    DWORD ExceptionFlags;
    void* ExceptionAddress;
    DWORD NumberParameters;
    ULONG_PTR ExceptionInformation[EXCEPTION_MAXIMUM_PARAMETERS]; // [1]: the faulting data address
} EXCEPTION_RECORD;

// The x86-64 registers of the faulting thread.
typedef struct _CONTEXT {
    uint64_t Rax, Rbx, Rcx, Rdx, Rsi, Rdi, Rbp, Rsp;
    uint64_t R8, R9, R10, R11, R12, R13, R14, R15;
    uint64_t Rip;
    DWORD EFlags;
    WORD SegCs, SegFs, SegGs;
} CONTEXT;

typedef struct _EXCEPTION_POINTERS {
    EXCEPTION_RECORD* ExceptionRecord;
    CONTEXT* ContextRecord;
} EXCEPTION_POINTERS;

typedef LONG (*LPTOP_LEVEL_EXCEPTION_FILTER)(EXCEPTION_POINTERS* pointers);

// Installs the handlers on the first call; null leaves them in place but calls no filter.
LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter);

namespace platform {

// The exception code of a fault signal (its number and si_code); stackGuardFault marks a
// SIGSEGV in the guard area below a thread's stack.
DWORD ExceptionCodeForSignal(int signalNumber, int signalCode, bool stackGuardFault);

// Gives the calling thread an alternate signal stack and records its stack bounds; the
// platform's thread start calls it. ReleaseThreadFaultStack undoes it at the thread's end.
void PrepareThreadFaultStack();
void ReleaseThreadFaultStack();

// Async-signal-safe helpers for the filter.
// Whether [address, address + size) can be read, without touching it.
bool FaultIsReadable(const void* address, size_t size);
// Creates (or replaces) the file with mode 0600 and writes the bytes; false on any failure.
bool FaultWriteFile(const char* path, const void* bytes, size_t size);
// Starts this program again with the environment plus one "NAME=value" assignment and
// waits for it, ten seconds at most; the child's exit status, or -1 when it could not be
// started, did not exit normally or was still running.
int FaultRunSelfAndWait(const char* assignment);
// Milliseconds of the monotonic clock (the time base of GetTickCount).
uint32_t FaultTickCount();
// The calling thread's id (GetCurrentThreadId).
uint32_t FaultThreadId();
// Bounded copy that always ends the text; the length copied.
size_t FaultCopyText(char* destination, size_t capacity, const char* source, size_t sourceLength);

} // namespace platform
