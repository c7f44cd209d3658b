/*
 * Maps Windows locks, counters and threads onto pthreads and compiler atomics. A new thread gets
 * its start function through a small heap block that changes owner when creation succeeds, and
 * runs it between setting up and releasing its fault stack. Thread priority is only remembered per
 * thread and never reaches the scheduler. A critical section must be initialized before its first
 * use and deleted when no thread holds it.
 */
#include "platform/win32/Threads.h"

#include "platform/symbols/FaultFilter.h"

#include <atomic>
#include <climits>
#include <sys/syscall.h>
#include <unistd.h>

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    pthread_mutexattr_t attr;
    pthread_mutexattr_init(&attr);
    // Windows lets the owning thread enter again, which would deadlock on a normal mutex. Each
    // successful enter, a try included, needs its own leave.
    pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&section->mutex, &attr);
    pthread_mutexattr_destroy(&attr);
}

void DeleteCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_destroy(&section->mutex); }
void EnterCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_lock(&section->mutex); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    return pthread_mutex_trylock(&section->mutex) == 0 ? TRUE : FALSE;
}
void LeaveCriticalSection(LPCRITICAL_SECTION section) { pthread_mutex_unlock(&section->mutex); }

// LONG volatile* as the platform declares it; the counters are only touched through these.
LONG InterlockedIncrement(LONG volatile* value)
{
    // Returns the new value, as the decrement does, so a count going from 1 to 0 reports 0 to
    // exactly one thread. The exchange returns the old value.
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedDecrement(LONG volatile* value)
{
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}
LONG InterlockedExchange(LONG volatile* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

namespace {
thread_local int tThreadPriority = THREAD_PRIORITY_NORMAL;
// A fixed value that means "the calling thread" wherever it is used; passed to another thread, it
// refers to that one.
HANDLE const kCurrentThreadPseudoHandle = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2));
} // namespace

HANDLE GetCurrentThread() { return kCurrentThreadPseudoHandle; }

int GetThreadPriority(HANDLE thread)
{
    return thread == kCurrentThreadPseudoHandle ? tThreadPriority : THREAD_PRIORITY_ERROR_RETURN;
}

BOOL SetThreadPriority(HANDLE thread, int priority)
{
    if (thread != kCurrentThreadPseudoHandle)
        return FALSE;
    tThreadPriority = priority;
    return TRUE;
}

// The kernel's thread id, a different number from the pthread_t value that _beginthread returns.
DWORD GetCurrentThreadId() { return static_cast<DWORD>(syscall(SYS_gettid)); }
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

namespace {
struct ThreadStart {
    void (*start)(void*);
    void* argument;
};

void* RunThread(void* data)
{
    ThreadStart start = *static_cast<ThreadStart*>(data);
    // The block belongs to this thread now. It is copied and freed before the start function runs,
    // so it does not stay allocated for the thread's life.
    delete static_cast<ThreadStart*>(data);
    platform::PrepareThreadFaultStack();
    start.start(start.argument);
    platform::ReleaseThreadFaultStack();
    return nullptr;
}
} // namespace

uintptr_t _beginthread(void (*start)(void*), unsigned stackSize, void* argument)
{
    if (!start)
        return static_cast<uintptr_t>(-1);
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    // Nobody joins these threads, so their resources are released when they end. The returned
    // value must not be used after that.
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // Zero keeps the default size. Smaller requests are raised to the minimum, as
    // pthread_attr_setstacksize would refuse them.
    if (stackSize)
        pthread_attr_setstacksize(&attr, stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize);
    auto* data = new ThreadStart{start, argument};
    pthread_t thread;
    int result = pthread_create(&thread, &attr, RunThread, data);
    pthread_attr_destroy(&attr);
    if (result != 0) {
        // No thread started, so RunThread will not free the block.
        delete data;
        return static_cast<uintptr_t>(-1);
    }
    return static_cast<uintptr_t>(thread);
}
