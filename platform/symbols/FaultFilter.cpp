#include "platform/symbols/FaultFilter.h"

#include "platform/symbols/LoadedModules.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};
constexpr int kSignalCount = sizeof(kFaultSignals) / sizeof(kFaultSignals[0]);
// Room for the filter, the unwinder and the file writes.
constexpr size_t kAltStackSize = 256 * 1024;
// Accesses this far below a thread's stack count as hitting its guard area.
constexpr uint64_t kGuardReach = 64 * 1024;
// How long the failed program waits for its report process at most.
constexpr uint32_t kReportProcessWaitMs = 10000;

std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> gFilter{nullptr};
std::atomic<bool> gInstalled{false};
struct sigaction gPreviousActions[kSignalCount];
std::terminate_handler gPreviousTerminate = nullptr;
// The thread id that owns the one report; 0 while none.
std::atomic<uint32_t> gReportingThread{0};

thread_local void* tAltStack = nullptr;
thread_local uint64_t tStackLow = 0;

void RecordStackBounds()
{
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0)
        return;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0)
        tStackLow = reinterpret_cast<uint64_t>(low);
    pthread_attr_destroy(&attr);
}

bool IsStackGuardFault(uint64_t address, uint64_t stackPointer)
{
    if (tStackLow && address < tStackLow + 4096 && address + kGuardReach >= tStackLow)
        return true;
    // Without known bounds: a push or call that faults lands just below the stack pointer.
    return address <= stackPointer && stackPointer - address <= 256;
}

void ContextFromMachine(const mcontext_t& machine, CONTEXT* context)
{
    const greg_t* r = machine.gregs;
    context->Rax = r[REG_RAX];
    context->Rbx = r[REG_RBX];
    context->Rcx = r[REG_RCX];
    context->Rdx = r[REG_RDX];
    context->Rsi = r[REG_RSI];
    context->Rdi = r[REG_RDI];
    context->Rbp = r[REG_RBP];
    context->Rsp = r[REG_RSP];
    context->R8 = r[REG_R8];
    context->R9 = r[REG_R9];
    context->R10 = r[REG_R10];
    context->R11 = r[REG_R11];
    context->R12 = r[REG_R12];
    context->R13 = r[REG_R13];
    context->R14 = r[REG_R14];
    context->R15 = r[REG_R15];
    context->Rip = r[REG_RIP];
    context->EFlags = static_cast<DWORD>(r[REG_EFL]);
    // CSGSFS packs cs, gs and fs as three 16-bit words.
    const uint64_t segments = static_cast<uint64_t>(r[REG_CSGSFS]);
    context->SegCs = static_cast<WORD>(segments & 0xFFFF);
    context->SegGs = static_cast<WORD>((segments >> 16) & 0xFFFF);
    context->SegFs = static_cast<WORD>((segments >> 32) & 0xFFFF);
}

// Takes the one report for this thread; false when another thread has it (which then
// blocks) or this thread faulted again inside its own report.
bool ClaimReport()
{
    const uint32_t self = platform::FaultThreadId();
    uint32_t expected = 0;
    if (gReportingThread.compare_exchange_strong(expected, self))
        return true;
    if (expected == self)
        return false;
    for (;;)
        pause();
}

void RunFilter(DWORD code, void* address, uint64_t dataAddress, CONTEXT* context)
{
    LPTOP_LEVEL_EXCEPTION_FILTER filter = gFilter.load();
    if (!filter)
        return;
    EXCEPTION_RECORD record{};
    record.ExceptionCode = code;
    record.ExceptionAddress = address;
    record.NumberParameters = 2;
    record.ExceptionInformation[1] = static_cast<ULONG_PTR>(dataAddress);
    EXCEPTION_POINTERS pointers{&record, context};
    filter(&pointers);
}

int SignalIndex(int signalNumber)
{
    for (int i = 0; i < kSignalCount; ++i) {
        if (kFaultSignals[i] == signalNumber)
            return i;
    }
    return -1;
}

void RaiseAgain(int signalNumber)
{
    const int index = SignalIndex(signalNumber);
    if (index >= 0)
        sigaction(signalNumber, &gPreviousActions[index], nullptr);
    else
        signal(signalNumber, SIG_DFL);
    // Pending until the handler returns (the signal is blocked while it runs); a fault
    // signal then also recurs when the faulting instruction runs again.
    raise(signalNumber);
}

void FaultHandler(int signalNumber, siginfo_t* info, void* machineContext)
{
    const int savedErrno = errno;
    if (ClaimReport()) {
        CONTEXT context{};
        ContextFromMachine(static_cast<ucontext_t*>(machineContext)->uc_mcontext, &context);
        const uint64_t dataAddress = reinterpret_cast<uint64_t>(info->si_addr);
        const bool guard = signalNumber == SIGSEGV && IsStackGuardFault(dataAddress, context.Rsp);
        const DWORD code = platform::ExceptionCodeForSignal(signalNumber, info->si_code, guard);
        RunFilter(code, reinterpret_cast<void*>(context.Rip), dataAddress, &context);
    }
    RaiseAgain(signalNumber);
    errno = savedErrno;
}

void TerminateHandler()
{
    if (ClaimReport()) {
        ucontext_t here;
        getcontext(&here);
        CONTEXT context{};
        ContextFromMachine(here.uc_mcontext, &context);
        RunFilter(EXCEPTION_UNCAUGHT_CPP, reinterpret_cast<void*>(context.Rip), 0, &context);
    }
    // The report is made: abort() must not report again.
    const int index = SignalIndex(SIGABRT);
    sigaction(SIGABRT, &gPreviousActions[index], nullptr);
    std::abort();
}

void InstallHandlers()
{
    platform::PrepareThreadFaultStack();
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_sigaction = FaultHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < kSignalCount; ++i)
        sigaction(kFaultSignals[i], &action, &gPreviousActions[i]);
    gPreviousTerminate = std::set_terminate(TerminateHandler);
}

} // namespace

LPTOP_LEVEL_EXCEPTION_FILTER SetUnhandledExceptionFilter(LPTOP_LEVEL_EXCEPTION_FILTER filter)
{
    LPTOP_LEVEL_EXCEPTION_FILTER previous = gFilter.exchange(filter);
    if (filter && !gInstalled.exchange(true))
        InstallHandlers();
    return previous;
}

namespace platform {

DWORD ExceptionCodeForSignal(int signalNumber, int signalCode, bool stackGuardFault)
{
    switch (signalNumber) {
    case SIGSEGV:
        return stackGuardFault ? EXCEPTION_STACK_OVERFLOW : EXCEPTION_ACCESS_VIOLATION;
    case SIGBUS:
        return signalCode == BUS_ADRALN ? EXCEPTION_DATATYPE_MISALIGNMENT : EXCEPTION_IN_PAGE_ERROR;
    case SIGFPE:
        switch (signalCode) {
        case FPE_INTDIV: return EXCEPTION_INT_DIVIDE_BY_ZERO;
        case FPE_INTOVF: return EXCEPTION_INT_OVERFLOW;
        case FPE_FLTDIV: return EXCEPTION_FLT_DIVIDE_BY_ZERO;
        case FPE_FLTOVF: return EXCEPTION_FLT_OVERFLOW;
        case FPE_FLTUND: return EXCEPTION_FLT_UNDERFLOW;
        case FPE_FLTRES: return EXCEPTION_FLT_INEXACT_RESULT;
        case FPE_FLTSUB: return EXCEPTION_ARRAY_BOUNDS_EXCEEDED;
        default: return EXCEPTION_FLT_INVALID_OPERATION;
        }
    case SIGILL:
        return signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG ? EXCEPTION_PRIV_INSTRUCTION
                                                                    : EXCEPTION_ILLEGAL_INSTRUCTION;
    case SIGTRAP:
        return signalCode == TRAP_TRACE ? EXCEPTION_SINGLE_STEP : EXCEPTION_BREAKPOINT;
    default:
        return EXCEPTION_PROGRAM_ABORT;
    }
}

void PrepareThreadFaultStack()
{
    // Only a process with the filter needs the stack; the objects loaded by now are noted.
    if (!gInstalled.load() || tAltStack)
        return;
    RefreshLoadedModules();
    RecordStackBounds();
    void* memory = mmap(nullptr, kAltStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED)
        return;
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = kAltStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        munmap(memory, kAltStackSize);
        return;
    }
    tAltStack = memory;
}

void ReleaseThreadFaultStack()
{
    if (!tAltStack)
        return;
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    munmap(tAltStack, kAltStackSize);
    tAltStack = nullptr;
}

bool FaultIsReadable(const void* address, size_t size)
{
    // Reading our own memory through the kernel reports a bad address instead of faulting.
    char scratch[64];
    while (size > 0) {
        const size_t chunk = size < sizeof(scratch) ? size : sizeof(scratch);
        iovec local{scratch, chunk};
        iovec remote{const_cast<void*>(address), chunk};
        if (process_vm_readv(getpid(), &local, 1, &remote, 1, 0) != static_cast<ssize_t>(chunk))
            return false;
        address = static_cast<const char*>(address) + chunk;
        size -= chunk;
    }
    return true;
}

bool FaultWriteFile(const char* path, const void* bytes, size_t size)
{
    unlink(path);
    const int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const char* at = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t written = write(fd, at, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            close(fd);
            return false;
        }
        at += written;
        size -= static_cast<size_t>(written);
    }
    return close(fd) == 0;
}

int FaultRunSelfAndWait(const char* assignment)
{
    static char* environment[1024];
    const char* equals = std::strchr(assignment, '=');
    const size_t nameLength = equals ? static_cast<size_t>(equals - assignment) + 1 : 0;
    int count = 0;
    for (char** entry = environ; entry && *entry && count < 1022; ++entry) {
        if (nameLength && std::strncmp(*entry, assignment, nameLength) == 0)
            continue;
        environment[count++] = *entry;
    }
    environment[count++] = const_cast<char*>(assignment);
    environment[count] = nullptr;

    static char name[] = "ovelindra-crash";
    char* arguments[] = {name, nullptr};
    const pid_t child = static_cast<pid_t>(syscall(SYS_fork));
    if (child < 0)
        return -1;
    if (child == 0) {
        execve("/proc/self/exe", arguments, environment);
        _exit(127);
    }
    // The report is made in moments, and its window may stay open as long as the user likes;
    // but a report process that hangs must not keep the failed program (its window, its
    // lock) for ever. Past the bound the program goes its way and the report process stays.
    const uint32_t start = FaultTickCount();
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (ended < 0 && errno != EINTR)
            return -1;
        if (FaultTickCount() - start >= kReportProcessWaitMs)
            return -1;
        const timespec step{0, 20 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
}

uint32_t FaultTickCount()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

uint32_t FaultThreadId() { return static_cast<uint32_t>(syscall(SYS_gettid)); }

size_t FaultCopyText(char* destination, size_t capacity, const char* source, size_t sourceLength)
{
    if (capacity == 0)
        return 0;
    const size_t length = sourceLength < capacity - 1 ? sourceLength : capacity - 1;
    if (length)
        std::memcpy(destination, source, length);
    destination[length] = 0;
    return length;
}

} // namespace platform
